/*
 * Builds the comparison dialog and moves data between its controls and the request and answer
 * structures. The constructor fills the controls from the request, Ask waits for the user, and
 * Answer reads the controls back. During the work ShowProgressUntil runs its own event loop, which
 * keeps the window alive while it polls a future and the shared progress state. The busy flag
 * decides what reject does: it either closes the dialog or only asks the work to stop.
 */
#include "gui/WorkbookCompareDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

#include "gui/BgrColour.h"
#include "gui/ControlDialogParts.h"
#include "gui/GuiText.h"
#include "gui/PercentBar.h"
#include "gui/QtFrontEnd.h"
#include "platform/ProgressState.h"
#include "workbook/WorkbookOutcome.h"

namespace {

const char* const kGroupTitles[] = {"待比较文件1", "待比较文件2"};

// Polls without blocking. A future without shared state counts as ready, because wait_for on it is
// undefined and there is nothing to wait for.
bool IsReady(const std::shared_future<void>& done) {
    return !done.valid() || done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

CWorkbookCompareDialog::CWorkbookCompareDialog(const CCompareDialogRequest& request, CQtFrontEnd& frontEnd,
                                               QWidget* pParent)
    : CRepeatableDialog(pParent),
      m_frontEnd(frontEnd),
      m_openWorkbook(request.openWorkbook),
      m_chooseSavePath(request.chooseSavePath),
      m_sides(request.answer.sides),
      m_iMarkColour(request.answer.iMarkColour) {
    setWindowTitle(Ui("差异对比"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* pLayout = new QVBoxLayout(this);
    for (int i = 0; i < 2; ++i) pLayout->addWidget(MakeGroup(i));
    pLayout->addWidget(MakeSettings());
    QHBoxLayout* pButtons = MakeOkCancelRow(this, m_pOk, m_pCancel);
    m_pOutcome = new QLabel(this);
    m_pOutcome->setWordWrap(true);
    m_pOutcome->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Placed before the buttons with stretch 1, so the outcome text takes the free width and wraps
    // there.
    pButtons->insertWidget(0, m_pOutcome, 1);
    pLayout->addLayout(pButtons);

    // The controls must exist by now: ShowSide and the setters below write through pointers that
    // MakeGroup and MakeSettings have just filled.
    for (int i = 0; i < 2; ++i) ShowSide(i);
    m_pByRows->setChecked(!request.answer.bByColumns);
    m_pByColumns->setChecked(request.answer.bByColumns);
    m_pOpenAfter->setChecked(request.answer.bOpenAfter);
    m_pSavePath->setText(FromPath(request.answer.szSavePath));
    ShowColour();
    m_groups[0].pOpen->setFocus();
    setMinimumWidth(520);
    // The busy look hides most of "设置": the group keeps its height, so that nothing jumps.
    m_pSettings->setMinimumHeight(m_pSettings->sizeHint().height());
}

// Creates the controls of one side and stores them in m_groups. The click handlers capture the
// side number, so both groups share the same methods.
QGroupBox* CWorkbookCompareDialog::MakeGroup(int iSide) {
    CGroupControls& group = m_groups[iSide];
    group.pGroup = new QGroupBox(Ui(kGroupTitles[iSide]), this);
    group.pPath = new QLineEdit(group.pGroup);
    group.pPath->setReadOnly(true);
    group.pOpen = new QPushButton(Ui("打开"), group.pGroup);
    group.pSheet = new QComboBox(group.pGroup);
    group.pFrom = new QLineEdit(group.pGroup);
    group.pTo = new QLineEdit(group.pGroup);
    group.pWholeTable = new QPushButton(Ui("选择"), group.pGroup);
    group.pWholeTable->setToolTip(Ui("范围设为所选工作表的整个表格"));
    connect(group.pOpen, &QPushButton::clicked, this, [this, iSide] { OpenWorkbook(iSide); });
    // A worksheet the user picks brings its table's range; the range's "选择" brings it back.
    connect(group.pSheet, &QComboBox::activated, this, [this, iSide] { ShowSheetTable(iSide); });
    connect(group.pWholeTable, &QPushButton::clicked, this, [this, iSide] { ShowSheetTable(iSide); });

    auto* pGrid = new QGridLayout(group.pGroup);
    pGrid->addWidget(new QLabel(Ui("工作簿"), group.pGroup), 0, 0);
    pGrid->addWidget(group.pPath, 0, 1, 1, 3);
    pGrid->addWidget(group.pOpen, 0, 4);
    pGrid->addWidget(new QLabel(Ui("工作表"), group.pGroup), 1, 0);
    pGrid->addWidget(group.pSheet, 1, 1, 1, 3);
    pGrid->addWidget(new QLabel(Ui("范围"), group.pGroup), 2, 0);
    pGrid->addWidget(group.pFrom, 2, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("-"), group.pGroup), 2, 2);
    pGrid->addWidget(group.pTo, 2, 3);
    pGrid->addWidget(group.pWholeTable, 2, 4);
    pGrid->setColumnStretch(1, 1);
    pGrid->setColumnStretch(3, 1);
    return group.pGroup;
}

QGroupBox* CWorkbookCompareDialog::MakeSettings() {
    m_pSettings = new QGroupBox(Ui("设置"), this);
    m_pByRows = new QRadioButton(Ui("按行比较"), m_pSettings);
    m_pByColumns = new QRadioButton(Ui("按列比较"), m_pSettings);
    m_pOpenAfter = new QCheckBox(Ui("比较结束后打开文件"), m_pSettings);
    m_pColourLabel = new QLabel(Ui("标记颜色"), m_pSettings);
    m_pSwatch = new QLabel(m_pSettings);
    m_pSwatch->setFixedSize(48, 18);
    m_pSwatch->setFrameShape(QFrame::Box);
    // The swatch shows its colour through the palette's Window role, which a label paints only
    // with this set.
    m_pSwatch->setAutoFillBackground(true);
    m_pChooseColour = new QPushButton(Ui("选择"), m_pSettings);
    m_pSavePathLabel = new QLabel(Ui("保存路径"), m_pSettings);
    m_pSavePath = new QLineEdit(m_pSettings);
    m_pSavePath->setReadOnly(true);
    m_pChooseSavePath = new QPushButton(Ui("选择"), m_pSettings);
    m_pBar = new CPercentBar(m_pSettings);
    m_pBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Hidden until SetBusyLook swaps it with the other controls of this group.
    m_pBar->hide();
    connect(m_pChooseColour, &QPushButton::clicked, this, &CWorkbookCompareDialog::ChooseColour);
    connect(m_pChooseSavePath, &QPushButton::clicked, this, &CWorkbookCompareDialog::ChooseSavePath);

    auto* pGrid = new QGridLayout(m_pSettings);
    auto* pModes = new QHBoxLayout;
    pModes->addWidget(m_pByRows);
    pModes->addWidget(m_pByColumns);
    pModes->addStretch(1);
    pModes->addWidget(m_pOpenAfter);
    pGrid->addLayout(pModes, 0, 0, 1, 3);
    pGrid->addWidget(m_pColourLabel, 1, 0);
    pGrid->addWidget(m_pSwatch, 1, 1, Qt::AlignLeft);
    pGrid->addWidget(m_pChooseColour, 1, 2);
    pGrid->addWidget(m_pSavePathLabel, 2, 0);
    pGrid->addWidget(m_pSavePath, 2, 1);
    pGrid->addWidget(m_pChooseSavePath, 2, 2);
    pGrid->addWidget(m_pBar, 3, 0, 1, 3);
    pGrid->setColumnStretch(1, 1);
    pGrid->setRowStretch(4, 1);  // the bar alone keeps to the top
    return m_pSettings;
}

// The text is in place before Asked is emitted, so a directly connected slot already sees the new
// outcome. The signal has to precede WaitForAnswer, which holds this call until the user has
// answered.
bool CWorkbookCompareDialog::Ask(const std::string& szOutcome) {
    m_pOutcome->setText(FromGbk(szOutcome));
    emit Asked();
    return WaitForAnswer();
}

// Starts from each side as last opened, which carries the path and the list of worksheets, and
// overwrites what the user can change in the controls. iSheet is -1 when no worksheet is selected.
CCompareDialogAnswer CWorkbookCompareDialog::Answer() const {
    CCompareDialogAnswer answer;
    for (int i = 0; i < 2; ++i) {
        CCompareDialogSide& side = answer.sides[i];
        side = m_sides[i];
        side.iSheet = m_groups[i].pSheet->currentIndex();
        // Blanks typed around a cell name are no part of it.
        side.szFrom = m_groups[i].pFrom->text().trimmed().toStdString();
        side.szTo = m_groups[i].pTo->text().trimmed().toStdString();
    }
    answer.bByColumns = m_pByColumns->isChecked();
    answer.bOpenAfter = m_pOpenAfter->isChecked();
    // Taken from the member, as the swatch only displays the colour.
    answer.iMarkColour = m_iMarkColour;
    answer.szSavePath = ToPath(m_pSavePath->text());
    return answer;
}

// Whatever the callback returns replaces the whole side, including a range typed by the user. To
// leave a side unchanged, the callback must therefore return the side's previous content.
void CWorkbookCompareDialog::OpenWorkbook(int iSide) {
    if (!m_openWorkbook) return;
    m_sides[iSide] = m_openWorkbook(iSide);
    ShowSide(iSide);
}

void CWorkbookCompareDialog::ShowSide(int iSide) {
    const CCompareDialogSide& side = m_sides[iSide];
    const CGroupControls& group = m_groups[iSide];
    group.pPath->setText(FromPath(side.szPath));
    // Clearing and filling the list from code does not emit activated, so ShowSheetTable does not
    // run and the side's own range, set below, stands.
    group.pSheet->clear();
    for (const CCompareSheetChoice& sheet : side.lstSheets)
        group.pSheet->addItem(QString::fromStdString(sheet.szName));
    // An index past the end selects nothing: with 3 worksheets, iSheet 3 gives -1 and 2 selects
    // the last.
    group.pSheet->setCurrentIndex(side.iSheet < group.pSheet->count() ? side.iSheet : -1);
    group.pFrom->setText(QString::fromStdString(side.szFrom));
    group.pTo->setText(QString::fromStdString(side.szTo));
}

void CWorkbookCompareDialog::ShowSheetTable(int iSide) {
    const int iSheet = m_groups[iSide].pSheet->currentIndex();
    // currentIndex is -1 while nothing is selected; the range fields then stay as they are.
    if (iSheet < 0 || iSheet >= static_cast<int>(m_sides[iSide].lstSheets.size())) return;
    const CCompareSheetChoice& sheet = m_sides[iSide].lstSheets[iSheet];
    m_groups[iSide].pFrom->setText(QString::fromStdString(sheet.szFrom));
    m_groups[iSide].pTo->setText(QString::fromStdString(sheet.szTo));
}

void CWorkbookCompareDialog::ChooseColour() {
    // The chooser takes and returns colours with red and blue swapped against the member: 0xFF8000
    // is passed as 0x0080FF, and the same conversion turns the result back.
    const std::optional<int> chosen =
        m_frontEnd.ChooseColour(RgbOfSettingColour(m_iMarkColour), Ui("标记颜色"));
    if (!chosen) return;
    m_iMarkColour = RgbOfSettingColour(*chosen);  // the swap of red and blue goes both ways
    ShowColour();
}

void CWorkbookCompareDialog::ShowColour() {
    QPalette palette = m_pSwatch->palette();
    // This overload of fromRgb ignores the alpha byte, so a value such as 0xFF8000, whose top byte
    // is 0, still gives an opaque colour.
    palette.setColor(QPalette::Window, QColor::fromRgb(static_cast<QRgb>(m_iMarkColour)));
    m_pSwatch->setPalette(palette);
}

void CWorkbookCompareDialog::ChooseSavePath() {
    if (!m_chooseSavePath) return;
    // Cancelling the save dialog keeps the path chosen before.
    const std::string szPath = m_chooseSavePath();
    if (!szPath.empty()) m_pSavePath->setText(FromPath(szPath));
}

// Switches both ways between the settings and the progress bar. The cancel button is left enabled,
// since it is the way to stop the work.
void CWorkbookCompareDialog::SetBusyLook(bool bBusy) {
    m_bBusy = bBusy;
    m_pSettings->setTitle(Ui(bBusy ? "请稍后……" : "设置"));
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pByRows), static_cast<QWidget*>(m_pByColumns),
                             static_cast<QWidget*>(m_pOpenAfter), static_cast<QWidget*>(m_pColourLabel),
                             static_cast<QWidget*>(m_pSwatch), static_cast<QWidget*>(m_pChooseColour),
                             static_cast<QWidget*>(m_pSavePathLabel), static_cast<QWidget*>(m_pSavePath),
                             static_cast<QWidget*>(m_pChooseSavePath)})
        pWidget->setVisible(!bBusy);
    for (const CGroupControls& group : m_groups) group.pGroup->setEnabled(!bBusy);
    m_pOk->setEnabled(!bBusy);
    // Reset on entering and on leaving, so a new run never starts with the last percentage.
    m_pBar->SetPosition(0);
    m_pBar->setVisible(bBusy);
    // What the last comparison did is no longer what the dialog shows once new work starts.
    if (bBusy) m_pOutcome->clear();
    // Disabled while busy, "确定" lost the focus: Enter compares again, as before.
    if (!bBusy) m_pOk->setFocus();
}

// Returns only when the work has ended, even after a cancel request. The work must run on another
// thread, as this one is occupied by the loop, and an exception stored in the future is not
// fetched here but stays for the caller.
bool CWorkbookCompareDialog::ShowProgressUntil(const std::shared_future<void>& done) {
    SetBusyLook(true);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        // A negative percentage moves nothing; the bar keeps its last position.
        if (const int iPercent = Progress().GetPercent(); iPercent >= 0) m_pBar->SetPosition(iPercent);
        if (IsReady(done)) loop.quit();
    });
    poll.start();
    // Work that is already done skips the loop, which would otherwise run until the first tick
    // after 20 ms.
    if (!IsReady(done)) loop.exec();
    SetBusyLook(false);
    // Tells whether a stop was requested, not whether the work was cut short: a request made just
    // before the end also gives false.
    return !Progress().IsCancelRequested();
}

void CWorkbookCompareDialog::reject() {
    // The base class is not called here, so the dialog stays until ShowProgressUntil sees the work
    // end.
    if (m_bBusy) {
        Progress().RequestCancel();
        return;
    }
    CRepeatableDialog::reject();
}
