#pragma once
// The tip beside the highlighted menu item: the command's tip text in a small balloon with the
// information icon, at the right edge of the item, 2 pixels below it. The setting
// "monintorchange" switches it on and off, read at every highlight.

#include <QFrame>

#include "app/SettingsStore.h"

class QAction;
class QLabel;
class QMenu;

class CMenuTip : public QFrame {
    Q_OBJECT
  public:
    explicit CMenuTip(const CSettingsStore& settings, QWidget* pParent = nullptr);

    // Follows the highlighted item of the menu (and of its submenus once attached too).
    void Attach(QMenu* pMenu);
    // The text on show; empty while hidden.
    QString ShownText() const;

    void ShowFor(QMenu* pMenu, QAction* pAction);

  private:
    const CSettingsStore& m_settings;
    QLabel* m_pText = nullptr;
};
