#pragma once
// The dialog "EXCEL设置": the default worksheet number and the English column, the three cell
// colours with their swatches, and the two switches for changing workbooks. A chosen colour is
// written at once; "确定" writes the switches and the numbers as typed.

#include <QDialog>

#include "app/SettingsStore.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class CColourSwatch;
class CQtFrontEnd;

class CExcelSettingsDialog : public QDialog {
    Q_OBJECT
  public:
    CExcelSettingsDialog(const CSettingsStore& settings, CQtFrontEnd& frontEnd, QWidget* pParent = nullptr);

    QLineEdit* SheetIndexEdit() const { return m_pSheetIndex; }
    QLineEdit* EnglishColumnEdit() const { return m_pEnglishColumn; }
    QCheckBox* AllowModifyBox() const { return m_pAllowModify; }
    QCheckBox* AutoSavedBox() const { return m_pAutoSaved; }
    // The "选择" button of a colour key; nullptr for any other key.
    QPushButton* ChooseButtonOf(ESetting setting) const;
    CColourSwatch* SwatchOf(ESetting setting) const;
    QPushButton* OkButton() const { return m_pOk; }

  private:
    void ChooseColour(ESetting setting, const QString& caption);
    void OnOk();

    struct CColourRow {
        ESetting setting;
        CColourSwatch* pSwatch;
        QPushButton* pChoose;
    };

    const CSettingsStore& m_settings;
    CQtFrontEnd& m_frontEnd;
    QLineEdit* m_pSheetIndex = nullptr;
    QLineEdit* m_pEnglishColumn = nullptr;
    QCheckBox* m_pAllowModify = nullptr;
    QCheckBox* m_pAutoSaved = nullptr;
    QPushButton* m_pOk = nullptr;
    std::vector<CColourRow> m_lstColours;
};
