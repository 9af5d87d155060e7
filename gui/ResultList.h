#pragma once
// The result list: a report list with grid lines and whole-row selection. Columns "结果" (the
// row's image), "项目", "描述", "文件名" (only while a batch of several files is shown) and
// "备注". It shows the rows the window's commands produce and nothing else.

#include <QTableWidget>

#include "checks/ResultRows.h"

class CResultList : public QTableWidget {
    Q_OBJECT
  public:
    explicit CResultList(QWidget* pParent = nullptr);

    void ClearRows();
    void AddRow(const CResultRow& row);
    void SetFileColumn(bool bShown);
    bool HasFileColumn() const { return columnCount() == 5; }

    // The texts of a row as shown, column by column (the image column is empty).
    QStringList RowTexts(int iRow) const;
    // The image number of a row; -1 when there is no such row.
    int RowImage(int iRow) const;

  private:
    void SetHeader(int iColumn, const char* szTitle, int iWidth);
};
