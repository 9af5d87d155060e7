#pragma once
// The language choice of the workbook commands: a label, a drop-down list shown in the order
// given, and "确定"; the window has no title of its own.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;

class CSelectLanguageDlg : public QDialog {
    Q_OBJECT
  public:
    CSelectLanguageDlg(const QString& label, const QStringList& items, QWidget* pParent = nullptr);

    // The chosen item's index once confirmed; -1 when the dialog was closed otherwise.
    int ChosenIndex() const;
    QComboBox* List() const { return m_pList; }
    QPushButton* OkButton() const { return m_pOk; }

  private:
    QComboBox* m_pList = nullptr;
    QPushButton* m_pOk = nullptr;
};
