/*
 * Shows result rows in a read-only table whose file column comes and goes. The remark is addressed
 * as the last column and the file column through HasFileColumn, which goes by the column count.
 * SetFileColumn should therefore be called before the rows it concerns are added, since AddRow
 * fills only the columns present at that moment.
 */
#include "gui/ResultList.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

#include "gui/GuiText.h"
#include "gui/StatusImages.h"

namespace {

constexpr int kColumnImage = 0;
constexpr int kColumnItem = 1;
constexpr int kColumnStatus = 2;
constexpr int kColumnFile = 3;  // only while shown; "备注" is always the last column
// Keeps the image number beside the icon, because the number cannot be read back from a QIcon;
// RowImage returns it.
constexpr int kImageRole = Qt::UserRole + 1;

QTableWidgetItem* NewCell(const QString& text) {
    auto* pItem = new QTableWidgetItem(text);
    pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return pItem;
}

// A remark's line breaks make sense in the detail box, not in a one-line cell.
QString OneLine(QString text) {
    // The pair goes first so that it becomes one space: "a\r\nb" gives "a b", while replacing the
    // single characters first would give two spaces.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.trimmed();
}

// Whole rows are selected, so a focus frame around one cell says nothing: on the first cell,
// where a list that gets the focus puts its current item, it was an empty box in every list.
class CNoFocusFrameDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* pOption, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(pOption, index);
        pOption->state &= ~QStyle::State_HasFocus;
    }
};

}  // namespace

CResultList::CResultList(QWidget* pParent) : QTableWidget(0, 4, pParent) {
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setWordWrap(false);
    setContextMenuPolicy(Qt::NoContextMenu);  // the window's right-click menu shows over the list
    setItemDelegate(new CNoFocusFrameDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    SetHeader(kColumnImage, "结果", 40);
    SetHeader(kColumnItem, "项目", 80);
    SetHeader(kColumnStatus, "描述", 40);
    // Index 3 holds only while the file column is absent; inserting that column moves this one to
    // 4.
    SetHeader(3, "备注", 418);
}

void CResultList::SetHeader(int iColumn, const char* szTitle, int iWidth) {
    setHorizontalHeaderItem(iColumn, new QTableWidgetItem(Ui(szTitle)));
    setColumnWidth(iColumn, iWidth);
}

void CResultList::ClearRows() {
    setRowCount(0);
}

void CResultList::AddRow(const CResultRow& row) {
    const int iRow = rowCount();
    insertRow(iRow);
    QTableWidgetItem* pImage = NewCell(QString());
    pImage->setIcon(QIcon(StatusImage(row.iImage)));
    pImage->setData(kImageRole, row.iImage);
    setItem(iRow, kColumnImage, pImage);
    setItem(iRow, kColumnItem, NewCell(FromGbk(row.szItem)));
    setItem(iRow, kColumnStatus, NewCell(FromGbk(row.szStatus)));
    if (HasFileColumn()) setItem(iRow, kColumnFile, NewCell(FromGbk(row.szFile)));
    // Column 3 without the file column, 4 with it.
    setItem(iRow, columnCount() - 1, NewCell(OneLine(FromGbk(row.szRemark))));
}

void CResultList::SetFileColumn(bool bShown) {
    // Without this check a repeated call would insert a second file column, or remove the remark
    // column in its place.
    if (bShown == HasFileColumn()) return;
    if (bShown) {
        insertColumn(kColumnFile);
        SetHeader(kColumnFile, "文件名", 105);
    } else {
        removeColumn(kColumnFile);
    }
}

QStringList CResultList::RowTexts(int iRow) const {
    QStringList texts;
    for (int iColumn = 0; iColumn < columnCount(); ++iColumn) {
        // A cell that was never filled has no item, such as the file cell of a row added before
        // the column was inserted; it counts as empty text.
        const QTableWidgetItem* pItem = item(iRow, iColumn);
        texts << (pItem ? pItem->text() : QString());
    }
    return texts;
}

int CResultList::RowImage(int iRow) const {
    const QTableWidgetItem* pItem = item(iRow, kColumnImage);
    return pItem ? pItem->data(kImageRole).toInt() : -1;
}
