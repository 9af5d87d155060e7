/*
 * Paints a stored colour as a band inside a sunken frame. The swatch keeps a reference to the
 * settings and no colour of its own, so the store must outlive it and a changed key shows at the
 * next repaint.
 */
#include "gui/ColourSwatch.h"

#include <QPainter>

#include "gui/BgrColour.h"

CColourSwatch::CColourSwatch(const CSettingsStore& settings, ESetting setting, QWidget* pParent)
    : QFrame(pParent), m_settings(settings), m_setting(setting) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

QColor CColourSwatch::ShownColour() const {
    return ColourOfBgr(m_settings.ReadInt(m_setting));
}

QSize CColourSwatch::sizeHint() const {
    return QSize(60, fontMetrics().height() + 8);
}

void CColourSwatch::paintEvent(QPaintEvent* pEvent) {
    QPainter painter(this);
    const QRect inside = contentsRect();
    painter.fillRect(inside, QColor(192, 192, 192));
    const int iBand = fontMetrics().height();
    painter.fillRect(QRect(inside.left() + 2, inside.center().y() - iBand / 2, inside.width() - 4, iBand),
                     ShownColour());
    // The base class opens its own painter on this widget to draw the frame, so this one must be
    // finished first.
    painter.end();
    QFrame::paintEvent(pEvent);
}
