#pragma once
// A choice of one item from a drop-down list, confirmed with "确定" (a language, for one).

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;

class CItemChoiceDialog : public QDialog {
    Q_OBJECT
  public:
    CItemChoiceDialog(const QString& title, const QStringList& items, QWidget* pParent = nullptr);

    // The chosen item's index once confirmed; -1 when the dialog was closed otherwise.
    int ChosenIndex() const;
    QComboBox* List() const { return m_pList; }
    QPushButton* OkButton() const { return m_pOk; }

  private:
    QComboBox* m_pList = nullptr;
    QPushButton* m_pOk = nullptr;
};
