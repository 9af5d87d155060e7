#pragma once
// The dialog "差异对比": two groups "待比较文件1" and "待比较文件2" (workbook, worksheet, range)
// and the group "设置" (by rows or by columns, open the file afterwards, mark colour, save
// path). "打开" and the save path's "选择" are the command's questions (see
// CCompareDialogRequest); "确定" hands the fields to the command and leaves the dialog on screen,
// which shows the comparison's progress in its own percentage bar and then how it ended.

#include <array>
#include <future>

#include "app/CompareDialogRequest.h"
#include "gui/RepeatableDialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class CPercentBar;
class CQtFrontEnd;

class CWorkbookCompareDialog : public CRepeatableDialog {
    Q_OBJECT
  public:
    // The fields start from the request's answer.
    CWorkbookCompareDialog(const CCompareDialogRequest& request, CQtFrontEnd& frontEnd,
                           QWidget* pParent = nullptr);

    // Shows how the last comparison ended ("" for nothing) and waits for the user, as
    // WaitForAnswer does.
    bool Ask(const std::string& szOutcome);
    // The fields as they are now.
    CCompareDialogAnswer Answer() const;

    // The busy look: "请稍后……" over the percentage bar, which follows the shared progress until
    // the work has ended; "取消" or closing meanwhile asks the work to stop. False when cancelled.
    bool ShowProgressUntil(const std::shared_future<void>& done);
    bool IsBusy() const { return m_bBusy; }

    // The controls of one group "待比较文件" (0 or 1).
    struct CGroupControls {
        QGroupBox* pGroup = nullptr;
        QLineEdit* pPath = nullptr;
        QPushButton* pOpen = nullptr;
        QComboBox* pSheet = nullptr;
        QLineEdit* pFrom = nullptr;
        QLineEdit* pTo = nullptr;
        QPushButton* pWholeTable = nullptr;  // the range's "选择": the worksheet's table
    };
    const CGroupControls& Group(int iSide) const { return m_groups[iSide]; }
    QGroupBox* SettingsGroup() const { return m_pSettings; }
    QRadioButton* ByRowsButton() const { return m_pByRows; }
    QRadioButton* ByColumnsButton() const { return m_pByColumns; }
    QCheckBox* OpenAfterBox() const { return m_pOpenAfter; }
    QLabel* ColourSwatch() const { return m_pSwatch; }
    QPushButton* ColourButton() const { return m_pChooseColour; }
    QLineEdit* SavePathEdit() const { return m_pSavePath; }
    QPushButton* SavePathButton() const { return m_pChooseSavePath; }
    CPercentBar* Bar() const { return m_pBar; }
    QLabel* OutcomeLabel() const { return m_pOutcome; }
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }

  signals:
    // The dialog waits for the user again (after showing, and after each comparison).
    void Asked();

  public slots:
    // While busy: asks the work to stop, and the dialog stays.
    void reject() override;

  private:
    QGroupBox* MakeGroup(int iSide);
    QGroupBox* MakeSettings();
    void OpenWorkbook(int iSide);
    void ShowSide(int iSide);
    void ShowSheetTable(int iSide);
    void ChooseColour();
    void ChooseSavePath();
    void ShowColour();
    void SetBusyLook(bool bBusy);

    CQtFrontEnd& m_frontEnd;
    std::function<CCompareDialogSide(int)> m_openWorkbook;
    std::function<std::string()> m_chooseSavePath;
    std::array<CCompareDialogSide, 2> m_sides;  // the workbooks as opened
    int m_iMarkColour = 0;                      // 0xRRGGBB
    bool m_bBusy = false;

    std::array<CGroupControls, 2> m_groups;
    QGroupBox* m_pSettings = nullptr;
    QRadioButton* m_pByRows = nullptr;
    QRadioButton* m_pByColumns = nullptr;
    QCheckBox* m_pOpenAfter = nullptr;
    QLabel* m_pColourLabel = nullptr;
    QLabel* m_pSwatch = nullptr;
    QPushButton* m_pChooseColour = nullptr;
    QLabel* m_pSavePathLabel = nullptr;
    QLineEdit* m_pSavePath = nullptr;
    QPushButton* m_pChooseSavePath = nullptr;
    CPercentBar* m_pBar = nullptr;
    QLabel* m_pOutcome = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};
