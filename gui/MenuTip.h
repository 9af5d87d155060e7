#pragma once
// The tip beside the highlighted menu item: the command's tip text in a small balloon with the
// information icon, from the right end of the item, 2 pixels below it; above the item where the
// screen has no room below, and moved left where it has none on the right, never on the item.
// The setting "monintorchange" switches the commands' tips on and off, read at every highlight.
// An item that is not available shows its note ("该功能尚未实现") there too, whatever the setting.

#include <QFrame>
#include <QPointer>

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

  protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

  private:
    // The text for the item, empty for none.
    QString TextFor(const QMenu* pMenu, const QAction* pAction) const;
    void PlaceBeside(const QMenu* pMenu, QAction* pAction);

    const CSettingsStore& m_settings;
    QLabel* m_pText = nullptr;
    QPointer<QAction> m_pShownFor;  // the item the tip is on show for
};
