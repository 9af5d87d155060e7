#pragma once
// The dialog "增加控件": the window, the control the new one follows, its name and type, its
// English and Chinese values and its area. It only shows what the request offers and hands the
// fields back; whether the answer can be added is decided by the caller, which asks the dialog
// again, still on screen as the user left it, when it refuses one.

#include <array>
#include <vector>

#include "gui/RepeatableDialog.h"
#include "tools/ControlEditing.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CAddControlDialog : public CRepeatableDialog {
    Q_OBJECT
  public:
    // The fields start from the request's answer.
    explicit CAddControlDialog(const CNewControlRequest& request, QWidget* pParent = nullptr);

    // The answer as the fields hold it now (texts in GBK).
    CNewControl Answer() const;

    QComboBox* WindowList() const { return m_pWindow; }
    QComboBox* PositionList() const { return m_pPosition; }
    QComboBox* TypeList() const { return m_pType; }
    QLineEdit* NameEdit() const { return m_pName; }
    QLineEdit* EnglishEdit() const { return m_pEnglish; }
    QLineEdit* ChineseEdit() const { return m_pChinese; }
    // x, y, w, h in that order.
    const std::array<QSpinBox*, 4>& AreaFields() const { return m_areaFields; }
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }

  private:
    // Puts the window's controls into the position list and selects iPosition (-1: none).
    void FillPositions(int iWindow, int iPosition);
    void OnWindowChosen(int iWindow);
    void OnPositionChosen(int iPosition);
    void OnTypeChosen(int iType);
    void ShowArea(const CControlArea& area);

    std::vector<CWindowChoice> m_lstWindows;
    QComboBox* m_pWindow = nullptr;
    QComboBox* m_pPosition = nullptr;
    QComboBox* m_pType = nullptr;
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pEnglish = nullptr;
    QLineEdit* m_pChinese = nullptr;
    std::array<QSpinBox*, 4> m_areaFields{};
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};
