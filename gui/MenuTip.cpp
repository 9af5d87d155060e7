#include "gui/MenuTip.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "gui/GuiText.h"
#include "gui/MenuTable.h"

namespace {
constexpr int kMaxTipWidth = 300;
constexpr int kGap = 2;  // between the item and the tip
}  // namespace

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
    connect(pMenu, &QMenu::aboutToHide, this, [this] {
        hide();
        m_pShownFor = nullptr;
    });
    // A disabled item never becomes the highlighted one; only the mouse says it is pointed at.
    pMenu->installEventFilter(this);
}

bool CMenuTip::eventFilter(QObject* pWatched, QEvent* pEvent) {
    auto* pMenu = qobject_cast<QMenu*>(pWatched);
    if (pMenu && pEvent->type() == QEvent::MouseMove) {
        QAction* pAction = pMenu->actionAt(static_cast<QMouseEvent*>(pEvent)->position().toPoint());
        if (pAction != m_pShownFor) ShowFor(pMenu, pAction);
    }
    return QFrame::eventFilter(pWatched, pEvent);
}

QString CMenuTip::ShownText() const {
    return isVisible() ? m_pText->text() : QString();
}

QString CMenuTip::TextFor(const QMenu* pMenu, const QAction* pAction) const {
    if (!pAction || pAction->menu() || pAction->isSeparator() || !pMenu->isVisible()) return {};
    // The note of a command that is not available is its tooltip.
    if (!pAction->isEnabled()) return pAction->toolTip();
    if (m_settings.ReadInt(ESetting::MonintorChange) == 0) return {};
    const char* szTip = MenuTipOf(pAction->data().toInt());
    return szTip ? Ui(szTip) : QString();
}

void CMenuTip::ShowFor(QMenu* pMenu, QAction* pAction) {
    const QString text = TextFor(pMenu, pAction);
    if (text.isEmpty()) {
        hide();
        m_pShownFor = nullptr;
        return;
    }
    m_pText->setText(text);
    // A short tip stays on one line; a long one wraps at the tip's greatest width.
    m_pText->setFixedWidth(std::min(kMaxTipWidth, m_pText->fontMetrics().horizontalAdvance(text) + 2));
    adjustSize();
    PlaceBeside(pMenu, pAction);
    m_pShownFor = pAction;
    show();
    raise();
}

void CMenuTip::PlaceBeside(const QMenu* pMenu, QAction* pAction) {
    const QRect local = pMenu->actionGeometry(pAction);
    const QRect item(pMenu->mapToGlobal(local.topLeft()), local.size());
    const QRect screen = pMenu->screen()->availableGeometry();
    // Below the item, starting at its right end: the item itself stays readable. Where the screen
    // ends, the tip moves left along the item's lower edge, or goes above it.
    int iX = std::min(item.right(), screen.right() + 1 - width());
    iX = std::max(iX, screen.left());
    int iY = item.bottom() + kGap;
    if (iY + height() > screen.bottom() + 1) iY = item.top() - kGap - height();
    move(iX, iY);
}
