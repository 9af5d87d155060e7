/*
 * Paints small pixmaps on a transparent ground with QPainter, so no picture has to be loaded.
 * StatusImage picks a drawing function from a table by image number and lets it paint on a blank
 * 16 x 16 pixmap, while ProgramIcon draws one picture at three sizes into a QIcon. Strokes get
 * their dark rim by drawing the same path twice, first wide and dark, then narrower and bright.
 * Results are built anew on each call; callers that need one often have to keep it.
 */
#include "gui/StatusImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "checks/ResultRows.h"

namespace {

constexpr int kImageSize = 16;

// The fill is needed because a new QPixmap starts with undefined pixels. A QPixmap also requires
// an existing QGuiApplication, so nothing here may run before that.
QPixmap BlankImage(int iSize) {
    QPixmap pixmap(iSize, iSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void DrawCheckMark(QPainter& painter) {
    QPainterPath tick;
    tick.moveTo(2.5, 8.5);
    tick.lineTo(6.5, 12.5);
    tick.lineTo(13.5, 3.5);
    painter.setPen(QPen(QColor(0, 90, 0), 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tick);
    // 2.4 over 4.0 leaves a rim of (4.0 - 2.4) / 2 = 0.8 pixels on either side.
    painter.setPen(QPen(QColor(40, 200, 40), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tick);
}

void DrawCross(QPainter& painter) {
    QPainterPath cross;
    cross.moveTo(3.5, 3.5);
    cross.lineTo(12.5, 12.5);
    cross.moveTo(12.5, 3.5);
    cross.lineTo(3.5, 12.5);
    painter.setPen(QPen(QColor(150, 60, 0), 4.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(cross);
    painter.setPen(QPen(QColor(255, 140, 0), 2.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(cross);
}

void DrawQuestionMark(QPainter& painter) {
    QPainterPath hook;
    hook.moveTo(4.5, 5.5);
    hook.cubicTo(4.5, 1.0, 11.5, 1.0, 11.5, 5.0);
    hook.cubicTo(11.5, 7.5, 8.0, 7.5, 8.0, 10.0);
    painter.setPen(QPen(QColor(120, 90, 0), 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(hook);
    painter.setPen(QPen(QColor(255, 215, 0), 2.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(hook);
    painter.setPen(QPen(QColor(120, 90, 0), 1.0));
    // Set only after the hook is drawn, since drawPath with a brush would also fill the open
    // curve.
    painter.setBrush(QColor(255, 215, 0));
    painter.drawEllipse(QRectF(6.0, 11.5, 4.0, 4.0));
}

void DrawWarningLamp(QPainter& painter) {
    // A lamp: a red glass dome with a highlight on a grey socket.
    painter.setPen(QPen(QColor(90, 90, 90), 1.0));
    painter.setBrush(QColor(170, 170, 170));
    painter.drawRect(QRectF(4.5, 12.5, 7.0, 3.0));
    QRadialGradient glass(QPointF(6.5, 5.0), 7.0);
    glass.setColorAt(0.0, QColor(255, 190, 190));
    glass.setColorAt(0.35, QColor(240, 30, 30));
    glass.setColorAt(1.0, QColor(150, 0, 0));
    painter.setPen(QPen(QColor(110, 0, 0), 1.0));
    painter.setBrush(glass);
    QPainterPath dome;
    dome.moveTo(3.0, 12.5);
    dome.lineTo(3.0, 7.5);
    // Angle 180 is the left end of the box, and the negative sweep runs clockwise over the top,
    // from (3, 6.5) to (13, 6.5).
    dome.arcTo(QRectF(3.0, 1.0, 10.0, 11.0), 180.0, -180.0);
    dome.lineTo(13.0, 12.5);
    dome.closeSubpath();
    painter.drawPath(dome);
}

using DrawImage = void (*)(QPainter&);
// In the order of the image numbers.
const DrawImage kStatusImages[] = {DrawCheckMark, DrawCross, DrawQuestionMark, DrawWarningLamp};
// Checks the length of the table only; a new image must also stand at the index equal to its
// number.
static_assert(std::size(kStatusImages) == kImageWarning + 1);

}  // namespace

QPixmap StatusImage(int iImage) {
    if (iImage < 0 || iImage >= static_cast<int>(std::size(kStatusImages))) return {};
    QPixmap pixmap = BlankImage(kImageSize);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    kStatusImages[iImage](painter);
    return pixmap;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int iSize : {16, 32, 48}) {
        QPixmap pixmap = BlankImage(iSize);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // All coordinates and pen widths below are on a 32 x 32 grid: the 6.0 pen becomes 3 pixels
        // at size 16 and 9 at size 48.
        painter.scale(iSize / 32.0, iSize / 32.0);
        // A configuration sheet with a folded corner, its lines, and a check mark over it.
        QPainterPath sheet;
        sheet.moveTo(5, 2);
        sheet.lineTo(20, 2);
        sheet.lineTo(27, 9);
        sheet.lineTo(27, 30);
        sheet.lineTo(5, 30);
        sheet.closeSubpath();
        painter.setPen(QPen(QColor(30, 60, 120), 1.5));
        painter.setBrush(QColor(235, 242, 255));
        painter.drawPath(sheet);
        painter.setBrush(QColor(180, 200, 235));
        painter.drawPolygon(QPolygonF({QPointF(20, 2), QPointF(20, 9), QPointF(27, 9)}));
        painter.setPen(QPen(QColor(90, 120, 180), 1.5));
        for (int y = 13; y <= 25; y += 4) painter.drawLine(QPointF(9, y), QPointF(23, y));
        QPainterPath tick;
        tick.moveTo(11, 20);
        tick.lineTo(16, 26);
        tick.lineTo(30, 10);
        painter.setPen(QPen(QColor(0, 100, 0), 6.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
        painter.setPen(QPen(QColor(50, 205, 50), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
        // Ends painting first, so that the icon takes a finished pixmap with no painter active on
        // it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
