/*
 * Edits the Excel keys of the settings store with two kinds of saving. The constructor builds the
 * widgets and then loads the stored values into them. A colour goes through ChooseColour, which
 * writes it to the store and has the swatches repaint from there; the switches and numbers stay in
 * their widgets until OnOk writes them. Closing the dialog without OK therefore drops the switches
 * and numbers but keeps the colours already chosen. The store and the front end are held by
 * reference and must outlive the dialog.
 */
#include "gui/ExcelSettingsDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/ColourSwatch.h"
#include "gui/GuiText.h"
#include "gui/QtFrontEnd.h"

namespace {

// The fixed description of one colour row; the constructor turns each into a CColourRow with live
// widgets.
struct CColourField {
    const char* szCaption;
    ESetting setting;
};
// The order here is the order of the rows on screen. A further entry gets its swatch, button and
// lookup without other changes.
const CColourField kColourFields[] = {
    {"翻译冲突时单元格颜色", ESetting::ConflictColor},
    {"未翻译单元格颜色值", ESetting::LossColor},
    {"确认发布用单元格颜色", ESetting::ReleaseColor},
};

constexpr int kMaxTypedText = 259;

}  // namespace

CExcelSettingsDialog::CExcelSettingsDialog(const CSettingsStore& settings, CQtFrontEnd& frontEnd,
                                           QWidget* pParent)
    : QDialog(pParent), m_settings(settings), m_frontEnd(frontEnd) {
    setWindowTitle(Ui("EXCEL设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* pNumbers = new QGroupBox(Ui("编号默认值"), this);
    auto* pNumberGrid = new QGridLayout(pNumbers);
    m_pSheetIndex = new QLineEdit(pNumbers);
    m_pEnglishColumn = new QLineEdit(pNumbers);
    m_pSheetIndex->setMaxLength(kMaxTypedText);
    m_pEnglishColumn->setMaxLength(kMaxTypedText);
    pNumberGrid->addWidget(new QLabel(Ui("默认工作表序号"), pNumbers), 0, 0);
    pNumberGrid->addWidget(m_pSheetIndex, 0, 1);
    pNumberGrid->addWidget(new QLabel(Ui("英文在工作表中的列号"), pNumbers), 1, 0);
    pNumberGrid->addWidget(m_pEnglishColumn, 1, 1);

    auto* pColours = new QGroupBox(Ui("单元格颜色"), this);
    auto* pColourGrid = new QGridLayout(pColours);
    int iRow = 0;
    for (const CColourField& field : kColourFields) {
        auto* pSwatch = new CColourSwatch(m_settings, field.setting, pColours);
        auto* pChoose = new QPushButton(Ui("选择"), pColours);
        pColourGrid->addWidget(new QLabel(Ui(field.szCaption), pColours), iRow, 0);
        pColourGrid->addWidget(pSwatch, iRow, 1);
        pColourGrid->addWidget(pChoose, iRow, 2);
        const QString caption = Ui(field.szCaption);
        // Key and caption are captured by value because the click comes long after this loop pass
        // has ended.
        connect(pChoose, &QPushButton::clicked, this,
                [this, setting = field.setting, caption] { ChooseColour(setting, caption); });
        // The group box owns the widgets; the row keeps plain pointers for the lookups and for
        // repainting.
        m_lstColours.push_back({field.setting, pSwatch, pChoose});
        ++iRow;
    }

    m_pAllowModify = new QCheckBox(Ui("是否允许修改EXCEL文档"), this);
    m_pAutoSaved = new QCheckBox(Ui("文件修改后自动保存"), this);
    m_pOk = new QPushButton(Ui("确定"), this);
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, &CExcelSettingsDialog::OnOk);

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(m_pOk);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pNumbers);
    pLayout->addWidget(pColours);
    pLayout->addWidget(m_pAllowModify);
    pLayout->addWidget(m_pAutoSaved);
    pLayout->addLayout(pButtons);

    m_pEnglishColumn->setText(QString::number(m_settings.ReadInt(ESetting::EnglishColumn)));
    m_pSheetIndex->setText(QString::number(m_settings.ReadInt(ESetting::DefaultSheetIndex)));
    // Any value but 0 ticks the box, and OnOk writes back 1 or 0: a stored 5 loads as ticked and
    // is saved as 1.
    m_pAutoSaved->setChecked(m_settings.ReadInt(ESetting::AutoSaved) != 0);
    m_pAllowModify->setChecked(m_settings.ReadInt(ESetting::AllowModify) != 0);
}

QPushButton* CExcelSettingsDialog::ChooseButtonOf(ESetting setting) const {
    for (const CColourRow& row : m_lstColours)
        if (row.setting == setting) return row.pChoose;
    return nullptr;
}

CColourSwatch* CExcelSettingsDialog::SwatchOf(ESetting setting) const {
    for (const CColourRow& row : m_lstColours)
        if (row.setting == setting) return row.pSwatch;
    return nullptr;
}

void CExcelSettingsDialog::ChooseColour(ESetting setting, const QString& caption) {
    const std::optional<int> chosen = m_frontEnd.ChooseColour(m_settings.ReadInt(setting), caption);
    // This tests whether there is an answer, not its value, so black, which is 0, is still
    // written.
    if (!chosen) return;
    m_settings.WriteInt(setting, *chosen);
    update();
    // Must follow the write, since a swatch reads its colour from the store when it paints.
    for (const CColourRow& row : m_lstColours) row.pSwatch->update();
}

void CExcelSettingsDialog::OnOk() {
    m_settings.WriteInt(ESetting::AutoSaved, m_pAutoSaved->isChecked() ? 1 : 0);
    m_settings.WriteInt(ESetting::AllowModify, m_pAllowModify->isChecked() ? 1 : 0);
    // The number fields are stored as text, without a conversion to int here, although the
    // constructor reads the same keys with ReadInt.
    m_settings.WriteText(ESetting::DefaultSheetIndex, ToGbk(m_pSheetIndex->text()));
    m_settings.WriteText(ESetting::EnglishColumn, ToGbk(m_pEnglishColumn->text()));
    accept();
}
