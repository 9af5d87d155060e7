/*
 * Builds a settings form from a table of fields and moves values between its controls and the
 * settings store. Each field becomes a check box or a line edit and is remembered in
 * m_lstControls, which loading, writing and the lookups all walk through. Values are loaded at
 * construction and again at each show; they reach the store only when WriteToSettings is called.
 */
#include "gui/SettingsPage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "gui/GuiText.h"

namespace {

constexpr bool kCheckBox = true;
constexpr bool kEdit = false;

const CPageField kLimitFields[] = {
    {"窗口数量", ESetting::MaxWin, kEdit},           {"控件数量", ESetting::MaxCtrl, kEdit},
    {"图片数量", ESetting::MaxBmps, kEdit},          {"段名长度", ESetting::MaxSectionName, kEdit},
    {"文件名长度", ESetting::MaxFilenameCfg, kEdit},
};

// The CheckAll entry is what turns on the select-all behaviour; ConnectCheckAll does nothing for a
// table without it.
const CPageField kCheckOptionFields[] = {
    {"全部选择", ESetting::CheckAll, kCheckBox},  {"字符格式", ESetting::CheckFormat, kCheckBox},
    {"遗漏翻译", ESetting::CheckMiss, kCheckBox}, {"最大信息", ESetting::CheckMaxinfo, kCheckBox},
    {"控件类型", ESetting::CheckType, kCheckBox}, {"检查数量", ESetting::CheckNum, kCheckBox},
    {"相同控件", ESetting::CheckSamk, kCheckBox},
};

const CPageField kSystemFields[] = {
    {"是否显示菜单提示信息", ESetting::MonintorChange, kCheckBox},
    {"自动检测主辅口配置文件", ESetting::AutoVga2Cvbs, kCheckBox},
    {"自动检测图片资源文件夹", ESetting::AutoBmpFolder, kCheckBox},
    {"批量检查时参考文件相同", ESetting::SameMainCfg, kCheckBox},
    {"执行完后是否打开文件夹", ESetting::AutoOpenFolder, kCheckBox},
};

// An edit keeps at most this many characters, as the settings file's buffer does.
constexpr int kMaxTypedText = 259;

}  // namespace

std::span<const CPageField> LimitFields() {
    return kLimitFields;
}
std::span<const CPageField> CheckOptionFields() {
    return kCheckOptionFields;
}
std::span<const CPageField> SystemFields() {
    return kSystemFields;
}

// Edits are placed above the check boxes whatever their order in the table; within each kind the
// table's order holds.
CSettingsPage::CSettingsPage(const CSettingsStore& settings, std::span<const CPageField> fields,
                             QWidget* pParent)
    : QWidget(pParent), m_settings(settings) {
    auto* pForm = new QFormLayout;
    auto* pBoxes = new QVBoxLayout;
    for (const CPageField& field : fields) {
        if (field.bCheckBox) {
            auto* pBox = new QCheckBox(Ui(field.szCaption), this);
            pBoxes->addWidget(pBox);
            m_lstControls.push_back({field, pBox});
        } else {
            auto* pEdit = new QLineEdit(this);
            pEdit->setMaxLength(kMaxTypedText);
            pForm->addRow(new QLabel(Ui(field.szCaption), this), pEdit);
            m_lstControls.push_back({field, pEdit});
        }
    }
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm);
    pLayout->addLayout(pBoxes);
    pLayout->addStretch();
    ConnectCheckAll();
    LoadFromSettings();
}

// Listens to clicked on the select-all box but to toggled on the others. If all are ticked and the
// user clears one, setChecked(false) clears select-all, which emits toggled but not clicked, so
// the remaining boxes keep their ticks.
void CSettingsPage::ConnectCheckAll() {
    QCheckBox* pAll = CheckBoxOf(ESetting::CheckAll);
    if (!pAll) return;
    for (const CControl& control : m_lstControls) {
        auto* pBox = qobject_cast<QCheckBox*>(control.pWidget);
        if (!pBox || pBox == pAll) continue;
        // Only the user's click on "全部选择" ticks the others; clearing it changes nothing else.
        connect(pAll, &QCheckBox::clicked, pBox, [pBox](bool bChecked) {
            if (bChecked) pBox->setChecked(true);
        });
        connect(pBox, &QCheckBox::toggled, pAll, [pAll](bool bChecked) {
            if (!bChecked) pAll->setChecked(false);
        });
    }
}

void CSettingsPage::LoadFromSettings() {
    // A stored 1 for CheckAll ticks every box on the page, even one stored as 0. With any other
    // value each box follows its own setting, where anything but 0 means ticked.
    const bool bAllChecked = CheckBoxOf(ESetting::CheckAll) && m_settings.ReadInt(ESetting::CheckAll) == 1;
    for (const CControl& control : m_lstControls) {
        const int iValue = m_settings.ReadInt(control.field.setting);
        if (auto* pBox = qobject_cast<QCheckBox*>(control.pWidget)) {
            const QSignalBlocker quiet(pBox);  // loading is not the user clearing a box
            pBox->setChecked(bAllChecked || iValue != 0);
        } else if (auto* pEdit = qobject_cast<QLineEdit*>(control.pWidget)) {
            pEdit->setText(QString::number(iValue));
        }
    }
}

// Edits are stored as the text typed, without a check that it is a number; boxes are stored as 1
// or 0.
void CSettingsPage::WriteToSettings() const {
    for (const CControl& control : m_lstControls) {
        if (auto* pBox = qobject_cast<QCheckBox*>(control.pWidget))
            m_settings.WriteInt(control.field.setting, pBox->isChecked() ? 1 : 0);
        else if (auto* pEdit = qobject_cast<QLineEdit*>(control.pWidget))
            m_settings.WriteText(control.field.setting, ToGbk(pEdit->text()));
    }
}

// Null when the page lacks the setting or shows it as an edit, so callers have to test the result.
QCheckBox* CSettingsPage::CheckBoxOf(ESetting setting) const {
    for (const CControl& control : m_lstControls)
        if (control.field.setting == setting) return qobject_cast<QCheckBox*>(control.pWidget);
    return nullptr;
}

QLineEdit* CSettingsPage::EditOf(ESetting setting) const {
    for (const CControl& control : m_lstControls)
        if (control.field.setting == setting) return qobject_cast<QLineEdit*>(control.pWidget);
    return nullptr;
}

void CSettingsPage::showEvent(QShowEvent* pEvent) {
    // Puts back the stored values, so changes not yet passed to WriteToSettings are lost when the
    // page is shown again.
    LoadFromSettings();
    QWidget::showEvent(pEvent);
}
