#include "gui/MessageBoxWidth.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <algorithm>

namespace {
constexpr int kMinWidth = 280;
// A title bar's icon, its minimise, maximise and close buttons, and the margins between them.
constexpr int kTitleBarExtras = 160;
}  // namespace

void MakeRoomForCaption(QMessageBox& box) {
    // Title bars mostly draw the caption in bold.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int iWidth =
        std::max(kMinWidth, QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarExtras);
    // The box fixes its size from its layout's minimum when it shows, so the room goes into the
    // layout: an empty row as wide as the caption needs.
    auto* pGrid = qobject_cast<QGridLayout*>(box.layout());
    if (!pGrid) return;
    pGrid->addItem(new QSpacerItem(iWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), pGrid->rowCount(), 0,
                   1, pGrid->columnCount());
}
