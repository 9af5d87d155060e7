#include "gui/FileDialogLayout.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
#include <algorithm>

namespace {
constexpr int kWidth = 860;
constexpr int kHeight = 520;
}  // namespace

void FitFileDialog(QFileDialog& dialog) {
    const QRect area = dialog.screen()->availableGeometry();
    dialog.resize(std::min(kWidth, area.width()), std::min(kHeight, area.height()));
    // The detail view is the dialog's one tree view: the name takes the room the size, type and
    // date leave, and those follow their contents as the folder fills in.
    auto* pDetails = dialog.findChild<QTreeView*>();
    if (!pDetails) return;
    QHeaderView* pHeader = pDetails->header();
    pHeader->setStretchLastSection(false);
    pHeader->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int iColumn = 1; iColumn < pHeader->count(); ++iColumn)
        pHeader->setSectionResizeMode(iColumn, QHeaderView::ResizeToContents);
}
