#include "gui/AddControlDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/ControlDialogParts.h"
#include "gui/GuiText.h"

namespace {

const char* const kAreaLabels[] = {"x:", "y:", "w:", "h:"};

// Wide enough for any screen, narrow enough that x + w and y + h stay within an int.
constexpr int kAreaLimit = 1000000;

QComboBox* MakeList(QWidget* pParent) {
    auto* pList = new QComboBox(pParent);
    pList->setMinimumWidth(220);
    pList->setMaxVisibleItems(20);
    return pList;
}

}  // namespace

CAddControlDialog::CAddControlDialog(const CNewControlRequest& request, QWidget* pParent)
    : CRepeatableDialog(pParent), m_lstWindows(request.lstWindows) {
    setWindowTitle(Ui("增加控件"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const CNewControl& answer = request.answer;

    m_pWindow = MakeList(this);
    for (const CWindowChoice& window : m_lstWindows) m_pWindow->addItem(FromGbk(window.szName));
    m_pName = new QLineEdit(FromGbk(answer.szName), this);
    m_pPosition = MakeList(this);
    m_pType = MakeList(this);
    for (const char* szType : kControlTypes) m_pType->addItem(QString::fromLatin1(szType));
    m_pEnglish = new QLineEdit(FromGbk(answer.szEnglish), this);
    m_pChinese = new QLineEdit(FromGbk(answer.szChinese), this);

    auto* pArea = new QGroupBox(Ui("控件区域"), this);
    auto* pAreaLayout = new QHBoxLayout(pArea);
    for (std::size_t i = 0; i < m_areaFields.size(); ++i) {
        m_areaFields[i] = new QSpinBox(pArea);
        m_areaFields[i]->setRange(-kAreaLimit, kAreaLimit);
        pAreaLayout->addWidget(new QLabel(QString::fromLatin1(kAreaLabels[i]), pArea));
        pAreaLayout->addWidget(m_areaFields[i], 1);
    }

    // The fields start as the answer has them; only the user's later choices change others.
    m_pWindow->setCurrentIndex(answer.iWindow < m_pWindow->count() ? answer.iWindow : -1);
    FillPositions(m_pWindow->currentIndex(), answer.iPosition);
    m_pType->setCurrentIndex(answer.iType < m_pType->count() ? answer.iType : -1);
    OnTypeChosen(m_pType->currentIndex());
    ShowArea(answer.area);
    connect(m_pWindow, &QComboBox::currentIndexChanged, this, &CAddControlDialog::OnWindowChosen);
    connect(m_pPosition, &QComboBox::currentIndexChanged, this, &CAddControlDialog::OnPositionChosen);
    connect(m_pType, &QComboBox::currentIndexChanged, this, &CAddControlDialog::OnTypeChosen);

    QHBoxLayout* pButtons = MakeOkCancelRow(this, m_pOk, m_pCancel);

    auto* pFields = new QGridLayout;
    const struct {
        const char* szLabel;
        QWidget* pField;
    } rows[] = {{"窗口:", m_pWindow}, {"控件名称:", m_pName},       {"位置:", m_pPosition},
                {"类型:", m_pType},   {"英文Value值:", m_pEnglish}, {"中文Value值:", m_pChinese}};
    int iRow = 0;
    for (const auto& row : rows) {
        pFields->addWidget(new QLabel(Ui(row.szLabel), this), iRow, 0);
        pFields->addWidget(row.pField, iRow++, 1);
    }
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pFields);
    pLayout->addWidget(pArea);
    pLayout->addLayout(pButtons);
}

CNewControl CAddControlDialog::Answer() const {
    CNewControl answer;
    answer.iWindow = m_pWindow->currentIndex();
    answer.iPosition = m_pPosition->currentIndex();
    answer.iType = m_pType->currentIndex();
    answer.szName = ToGbk(m_pName->text());
    answer.szEnglish = ToGbk(m_pEnglish->text());
    answer.szChinese = ToGbk(m_pChinese->text());
    answer.area = {m_areaFields[0]->value(), m_areaFields[1]->value(), m_areaFields[2]->value(),
                   m_areaFields[3]->value()};
    return answer;
}

void CAddControlDialog::FillPositions(int iWindow, int iPosition) {
    // Refilling is no choice of the user's: it proposes no area.
    const QSignalBlocker blocker(m_pPosition);
    FillWindowControls(m_pPosition, m_lstWindows, iWindow, iPosition);
}

void CAddControlDialog::OnWindowChosen(int iWindow) {
    FillPositions(iWindow, 0);
}

void CAddControlDialog::OnPositionChosen(int iPosition) {
    const int iWindow = m_pWindow->currentIndex();
    if (iWindow < 0 || iPosition < 0) return;
    ShowArea(ProposeArea(m_lstWindows[iWindow], iPosition));
}

void CAddControlDialog::OnTypeChosen(int iType) {
    // Disabled fields keep what they hold: switching back to an area type brings it back.
    for (QSpinBox* pField : m_areaFields) pField->setEnabled(AreaFieldsEnabled(iType));
}

void CAddControlDialog::ShowArea(const CControlArea& area) {
    const int values[] = {area.iX, area.iY, area.iW, area.iH};
    for (std::size_t i = 0; i < m_areaFields.size(); ++i) m_areaFields[i]->setValue(values[i]);
}
