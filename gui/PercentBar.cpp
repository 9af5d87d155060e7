/*
 * Paints a clamped percentage as a two-coloured bar, asking for a repaint only when the value
 * changes.
 */
#include "gui/PercentBar.h"

#include <QPainter>
#include <algorithm>

CPercentBar::CPercentBar(QWidget* pParent) : QWidget(pParent) {
    setMinimumHeight(18);
}

void CPercentBar::SetPosition(int iPercent) {
    iPercent = std::clamp(iPercent, 0, 100);
    if (iPercent == m_iPosition) return;
    m_iPosition = iPercent;
    update();
}

QSize CPercentBar::sizeHint() const {
    return QSize(300, 20);
}

void CPercentBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle given,
    // hence the -1.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // Multiplying before dividing keeps the fraction: 298 pixels at 33 give 98, and 100 fills the
    // whole width.
    const int iDone = inner.width() * m_iPosition / 100;
    painter.fillRect(QRect(inner.left(), inner.top(), iDone, inner.height()), QColor(0, 0, 255));
    painter.fillRect(QRect(inner.left() + iDone, inner.top(), inner.width() - iDone, inner.height()),
                     Qt::white);
    painter.setPen(QColor(0, 255, 0));
    painter.drawText(inner, Qt::AlignCenter, QStringLiteral("%1%").arg(m_iPosition));
}
