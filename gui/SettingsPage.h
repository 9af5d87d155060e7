#pragma once
// One page of the dialog "设置参数": a column of edits or checkboxes, each bound to one key of
// the settings file. The page loads its controls from the file whenever it is shown and writes
// them all when it is left; nothing is kept in between.

#include <QWidget>
#include <span>
#include <vector>

#include "app/SettingsStore.h"

class QCheckBox;
class QLineEdit;

struct CPageField {
    const char* szCaption;  // UTF-8
    ESetting setting;
    bool bCheckBox;  // otherwise an edit holding the number as typed
};

class CSettingsPage : public QWidget {
    Q_OBJECT
  public:
    CSettingsPage(const CSettingsStore& settings, std::span<const CPageField> fields,
                  QWidget* pParent = nullptr);

    void LoadFromSettings();
    // Checkboxes as "%d" of their state, edits as their text exactly as typed.
    void WriteToSettings() const;

    // The control of a key; nullptr when the page has none of that kind.
    QCheckBox* CheckBoxOf(ESetting setting) const;
    QLineEdit* EditOf(ESetting setting) const;

  protected:
    void showEvent(QShowEvent* pEvent) override;

  private:
    struct CControl {
        CPageField field;
        QWidget* pWidget;
    };
    // "全部选择" ticks every other box; clearing any other box clears it.
    void ConnectCheckAll();

    const CSettingsStore& m_settings;
    std::vector<CControl> m_lstControls;
};

// The three pages' fields.
std::span<const CPageField> LimitFields();
std::span<const CPageField> CheckOptionFields();
std::span<const CPageField> SystemFields();
