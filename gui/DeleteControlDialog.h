#pragma once
// The dialog "删除控件": a window and one of its controls. It only shows what the request offers
// and hands the choice back; the caller deletes, and asks the dialog again when it refuses.

#include <vector>

#include "gui/RepeatableDialog.h"
#include "tools/ControlEditing.h"

class QComboBox;
class QPushButton;

class CDeleteControlDialog : public CRepeatableDialog {
    Q_OBJECT
  public:
    // The lists start at the request's answer.
    explicit CDeleteControlDialog(const CDeleteControlRequest& request, QWidget* pParent = nullptr);

    // The choice as the lists hold it now.
    CControlChoice Answer() const;

    QComboBox* WindowList() const { return m_pWindow; }
    QComboBox* ControlList() const { return m_pControl; }
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }

  private:
    // Puts the window's controls into the control list and selects iControl (-1: none).
    void FillControls(int iWindow, int iControl);

    std::vector<CWindowChoice> m_lstWindows;
    QComboBox* m_pWindow = nullptr;
    QComboBox* m_pControl = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};
