#include "gui/MenuTip.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <algorithm>

#include "gui/GuiText.h"
#include "gui/MenuTable.h"

namespace {
constexpr int kMaxTipWidth = 300;
}

CMenuTip::CMenuTip(const CSettingsStore& settings, QWidget* pParent)
    : QFrame(pParent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_settings(settings) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("menuTip"));
    setStyleSheet(
        QStringLiteral("#menuTip { background: #ffffe1; border: 1px solid #767676; border-radius: 6px; }"));

    auto* pIcon = new QLabel(this);
    const int iIconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    pIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(iIconSize, iIconSize));
    pIcon->setAlignment(Qt::AlignTop);
    m_pText = new QLabel(this);
    m_pText->setWordWrap(true);
    m_pText->setTextFormat(Qt::PlainText);  // "&" and "%" shown as written
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(8, 6, 8, 6);
    pLayout->addWidget(pIcon);
    pLayout->addWidget(m_pText);
    hide();
}

void CMenuTip::Attach(QMenu* pMenu) {
    connect(pMenu, &QMenu::hovered, this, [this, pMenu](QAction* pAction) { ShowFor(pMenu, pAction); });
    connect(pMenu, &QMenu::aboutToHide, this, &QWidget::hide);
}

QString CMenuTip::ShownText() const {
    return isVisible() ? m_pText->text() : QString();
}

void CMenuTip::ShowFor(QMenu* pMenu, QAction* pAction) {
    // A command that is not available yet carries its own tooltip instead.
    const bool bNoTip = m_settings.ReadInt(ESetting::MonintorChange) == 0 || !pAction || pAction->menu() ||
                        pAction->isSeparator() || !pAction->isEnabled() || !pMenu->isVisible();
    const char* szTip = bNoTip ? nullptr : MenuTipOf(pAction->data().toInt());
    if (!szTip) {
        hide();
        return;
    }
    const QString text = Ui(szTip);
    m_pText->setText(text);
    // A short tip stays on one line; a long one wraps at the tip's greatest width.
    m_pText->setFixedWidth(std::min(kMaxTipWidth, m_pText->fontMetrics().horizontalAdvance(text) + 2));
    adjustSize();
    const QRect item = pMenu->actionGeometry(pAction);
    move(pMenu->mapToGlobal(QPoint(item.right(), item.bottom() + 2)));
    show();
    raise();
}
