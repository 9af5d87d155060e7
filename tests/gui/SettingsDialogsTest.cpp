// The settings dialogs write their keys: "设置参数" page by page and on "应用", "恢复默认"
// forgets everything, "EXCEL设置" writes colours at once and the rest on "确定"; a skin is
// applied only when it is a style sheet.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <algorithm>

#include "GuiTestSupport.h"
#include "gui/AppSetup.h"
#include "gui/BgrColour.h"
#include "gui/ColourSwatch.h"
#include "gui/ExcelSettingsDialog.h"
#include "gui/OptionsDialog.h"
#include "gui/QtFrontEnd.h"
#include "gui/ResultList.h"
#include "gui/SettingsPage.h"
#include "gui/Skin.h"
#include "platform/Profile.h"

namespace {

// The raw text of a key, or "<absent>".
std::string RawValue(const CTestSettings& settings, const char* szSection, const char* szKey) {
    // The fallback text tells a key that was never written from one that holds its default;
    // reading through CSettingsStore gives 0 for an absent check_type and so cannot show the
    // difference.
    return ReadProfileString(szSection, szKey, "<absent>", settings.Path());
}

// Near the left edge: a checkbox takes clicks on its box and caption only.
void Click(QAbstractButton* pButton) {
    // The click lands at most 8 pixels from the left edge: a widget 200 wide is hit at 8, one 10
    // wide at 5. The middle of a wide checkbox may lie past its caption, where a click would
    // toggle nothing.
    QTest::mouseClick(pButton, Qt::LeftButton, {},
                      QPoint(std::min(8, pButton->width() / 2), pButton->height() / 2));
}

}  // namespace

// Each test makes its own CTestSettings, so keys written by one test are not there for the next.
// The application object is shared, and what a test changes on it has to be put back.
class CSettingsDialogsTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { SetUpApplication(*qApp); }

    void optionsPagesWriteWhenLeftAndOnApply() {
        CTestSettings settings;
        const CSettingsStore store = settings.Store();
        {
            // The inner scope destroys the dialog before the keys are checked again, so those
            // checks also cover anything written while it closes.
            COptionsDialog dialog(store);
            dialog.show();
            QCOMPARE(dialog.Tabs()->currentIndex(), 0);
            QCOMPARE(dialog.Tabs()->tabText(0), QStringLiteral("最大限制"));
            QLineEdit* pMaxWin = dialog.Page(0)->EditOf(ESetting::MaxWin);
            QCOMPARE(pMaxWin->text(), QStringLiteral("256"));
            pMaxWin->setText(QStringLiteral("12a"));
            // Editing alone writes nothing as long as the page is still the current one.
            QCOMPARE(RawValue(settings, "sysinfo", "max_win"), std::string("<absent>"));

            // Leaving the page writes it, letters as typed.
            dialog.Tabs()->setCurrentIndex(1);
            QCOMPARE(RawValue(settings, "sysinfo", "max_win"), std::string("12a"));
            // Leaving a page writes its untouched fields too, so the default of max_ctrl becomes a
            // stored key.
            QCOMPARE(RawValue(settings, "sysinfo", "max_ctrl"), std::string("65536"));
            // Reading as a number takes the leading digits: the stored "12a" gives 12, while the
            // raw text keeps its letter.
            QCOMPARE(store.ReadInt(ESetting::MaxWin), 12);

            CSettingsPage* pChecks = dialog.Page(1);
            QCheckBox* pAll = pChecks->CheckBoxOf(ESetting::CheckAll);
            QCheckBox* pType = pChecks->CheckBoxOf(ESetting::CheckType);
            QVERIFY(!pAll->isChecked());
            QVERIFY(!pType->isChecked());
            Click(pAll);  // ticks every box
            // The boxes come from the dialog's own field list, so a field added there is checked
            // here as well.
            for (const CPageField& field : CheckOptionFields())
                QVERIFY(pChecks->CheckBoxOf(field.setting)->isChecked());
            Click(pType);  // clearing one clears "全部选择" only
            QVERIFY(!pAll->isChecked());
            QVERIFY(pChecks->CheckBoxOf(ESetting::CheckFormat)->isChecked());
            // "全部选择" is clear at this point, so the first click ticks the boxes again, CheckType
            // included, and the second clears "全部选择" alone. If clearing spread to the others,
            // pType would end up clear.
            Click(pAll);
            Click(pAll);  // clearing "全部选择" changes nothing else
            QVERIFY(pType->isChecked());
            // Closed without "应用": the page not left writes nothing.
            dialog.reject();
        }
        // Page 1 was still current with its boxes ticked when the dialog was rejected, so none of
        // that is stored and CheckType reads as its default 0.
        QCOMPARE(RawValue(settings, "check", "check_all"), std::string("<absent>"));
        QCOMPARE(store.ReadInt(ESetting::CheckType), 0);

        // "全部选择" stored as 1 shows every box ticked, whatever the others say.
        store.WriteInt(ESetting::CheckAll, 1);
        {
            COptionsDialog dialog(store);
            dialog.show();
            // Page 0 is left here. It was filled from the stored "12a" read as 12, which is why
            // max_win is expected as plain "12" below.
            dialog.Tabs()->setCurrentIndex(1);
            QVERIFY(dialog.Page(1)->CheckBoxOf(ESetting::CheckType)->isChecked());
            // Clearing a box from code has the same effect as a click: "全部选择" goes off with it, so
            // check_all is expected as 0 although 1 was stored before.
            dialog.Page(1)->CheckBoxOf(ESetting::CheckMiss)->setChecked(false);
            // Page 2 is never made current, yet the table below expects its keys: "应用" writes
            // pages that were not visited, including the untouched samemaincfg with its default 1.
            dialog.Page(2)->CheckBoxOf(ESetting::MonintorChange)->setChecked(false);
            Click(dialog.ApplyButton());
            QVERIFY(!dialog.isVisible());
        }
        // check_type is expected as 1 although it was never stored before: the stored check_all
        // showed it ticked, and clearing CheckMiss left it so.
        const struct {
            const char* szSection;
            const char* szKey;
            const char* szValue;
        } written[] = {{"check", "check_all", "0"},    {"check", "check_type", "1"},
                       {"check", "check_miss", "0"},   {"check", "check_format", "1"},
                       {"set", "monintorchange", "0"}, {"set", "samemaincfg", "1"},
                       {"sysinfo", "max_win", "12"}};
        for (const auto& key : written)
            QCOMPARE(RawValue(settings, key.szSection, key.szKey), std::string(key.szValue));

        // "恢复默认" forgets every key, the other sections' too.
        store.WriteString(EStringSetting::SkinPath, "/skins/blue.qss");
        {
            COptionsDialog dialog(store);
            dialog.show();
            Click(dialog.RestoreButton());
            QVERIFY(!dialog.isVisible());
        }
        // Restoring removes the settings file itself, so the reads that follow fall back to the
        // defaults, 0 and the empty string.
        QVERIFY(!QFileInfo::exists(QString::fromStdString(settings.Path())));
        QCOMPARE(store.ReadInt(ESetting::CheckType), 0);
        QCOMPARE(store.ReadString(EStringSetting::SkinPath), std::string());
    }

    void excelDialogWritesColoursAtOnceAndTheRestOnOk() {
        CTestSettings settings;
        const CSettingsStore store = settings.Store();
        QWidget window;
        CResultList list;
        QLineEdit path;
        QPushButton start;
        // The front end gets bare widgets in place of a main window, and the script answers the
        // colour questions that would otherwise open a dialog and wait for a user.
        CQtFrontEnd frontEnd(CQtFrontEnd::CControls{&window, &list, &path, &start});
        CDialogScript script;
        frontEnd.SetDialogScript(&script);

        {
            CExcelSettingsDialog dialog(store, frontEnd);
            dialog.show();
            // With nothing stored, the dialog shows the defaults: column 3, sheet 1, red for
            // conflicts and yellow for losses.
            QCOMPARE(dialog.EnglishColumnEdit()->text(), QStringLiteral("3"));
            QCOMPARE(dialog.SheetIndexEdit()->text(), QStringLiteral("1"));
            QCOMPARE(dialog.SwatchOf(ESetting::ConflictColor)->ShownColour(), QColor(255, 0, 0));
            QCOMPARE(dialog.SwatchOf(ESetting::LossColor)->ShownColour(), QColor(255, 255, 0));

            // An answer must be queued before the button is clicked. The empty one leaves
            // losscolor absent, although the swatch shows its default yellow.
            script.m_lstColourAnswers.push_back(std::nullopt);  // the colour dialog cancelled
            Click(dialog.ChooseButtonOf(ESetting::LossColor));
            QCOMPARE(RawValue(settings, "excel", "losscolor"), std::string("<absent>"));

            script.m_lstColourAnswers.push_back(BgrOfColour(QColor(0x12, 0x34, 0x56)));
            Click(dialog.ChooseButtonOf(ESetting::ConflictColor));
            // The colour is stored as a decimal number with red in the lowest byte: 0x12, 0x34,
            // 0x56 becomes 0x563412, written as "5649426". The key is there before "确定" is
            // clicked.
            QCOMPARE(RawValue(settings, "excel", "conflictcolor"), std::to_string(0x563412));
            QCOMPARE(dialog.SwatchOf(ESetting::ConflictColor)->ShownColour(), QColor(0x12, 0x34, 0x56));

            dialog.SheetIndexEdit()->setText(QStringLiteral("x2"));
            dialog.AllowModifyBox()->setChecked(false);
            dialog.reject();  // closing otherwise writes nothing, the chosen colour stays
        }
        QCOMPARE(RawValue(settings, "excel", "defaultsheetindex"), std::string("<absent>"));
        QCOMPARE(store.ReadInt(ESetting::ConflictColor), 0x563412);

        {
            CExcelSettingsDialog dialog(store, frontEnd);
            dialog.show();
            dialog.SheetIndexEdit()->setText(QStringLiteral("x2"));
            dialog.EnglishColumnEdit()->setText(QStringLiteral("5"));
            dialog.AllowModifyBox()->setChecked(false);
            Click(dialog.OkButton());
        }
        // The text is stored as typed, with no check that it is a number. The untouched autosaved
        // is written as well, with its default 1.
        QCOMPARE(RawValue(settings, "excel", "defaultsheetindex"), std::string("x2"));
        QCOMPARE(RawValue(settings, "excel", "englishcolumn"), std::string("5"));
        QCOMPARE(RawValue(settings, "excel", "allowmodify"), std::string("0"));
        QCOMPARE(RawValue(settings, "excel", "autosaved"), std::string("1"));
    }

    void skinIsAppliedOnlyWhenItIsAStyleSheet() {
        CTestSettings settings;
        // Both files have the same extension, so only their content can decide which one is a
        // style sheet.
        const std::string szSheet = settings.FolderPath("blue.ssk");
        const std::string szBinary = settings.FolderPath("kit.ssk");
        {
            // The files are closed at the end of this scope, which flushes them before they are
            // read back.
            QFile sheet(QString::fromStdString(szSheet));
            QVERIFY(sheet.open(QIODevice::WriteOnly));
            sheet.write("QPushButton { color: #0000ff; }\n");
            QFile binary(QString::fromStdString(szBinary));
            QVERIFY(binary.open(QIODevice::WriteOnly));
            // The explicit length of 8 keeps the bytes after the NUL, where a plain C string would
            // end at "SSK". The data has braces too, so braces alone do not make a style sheet.
            binary.write(QByteArray("SSK\0\x01{\x02}", 8));
        }
        QCOMPARE(ReadSkinStyleSheet(szSheet), QStringLiteral("QPushButton { color: #0000ff; }\n"));
        QVERIFY(ReadSkinStyleSheet(szBinary).isEmpty());
        QVERIFY(ReadSkinStyleSheet(settings.FolderPath("missing.ssk")).isEmpty());
        // The refused skin is tried first, while the application has no style sheet, so the empty
        // one afterwards proves that nothing was applied.
        QVERIFY(!ApplySkin(*qApp, szBinary));
        QVERIFY(qApp->styleSheet().isEmpty());
        QVERIFY(ApplySkin(*qApp, szSheet));
        QCOMPARE(qApp->styleSheet(), QStringLiteral("QPushButton { color: #0000ff; }\n"));
        // The style sheet belongs to the shared application object and would otherwise outlast
        // this test.
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(CSettingsDialogsTest)
#include "SettingsDialogsTest.moc"
