#pragma once
// The main window without widgets: its state (current and reference path, the current check
// context, remembered paths, result rows) and one method per command. The desktop program,
// the command line and the tests drive the same object through their front ends.

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/FrontEnd.h"
#include "app/SettingsStore.h"
#include "checks/CheckContext.h"
#include "checks/CheckRun.h"

struct CSplitRequest;
struct CImportSource;
class CWorkbook;
struct CWorkbookOutcome;
struct CLanguageFileNote;
struct CFilterMergeRequest;
struct CCompareDialogSide;
struct CCompareDialogAnswer;
struct CTranslationCheckCommand;
struct CTranslationCheckResult;
class CWorkbook;
class CProgressState;
enum class EControlEditResult;

class CMainWindow {
  public:
    CMainWindow(CFrontEnd& frontEnd, CSettingsStore settings);
    ~CMainWindow();
    CMainWindow(const CMainWindow&) = delete;
    CMainWindow& operator=(const CMainWindow&) = delete;

    // Runs the command with that identity; false when this window has no such command.
    bool ExecuteCommand(int iCommandId);
    static bool HasCommand(int iCommandId);
    // Whether the command is a check item's own entry of the check menu.
    static bool IsSingleCheckCommand(int iCommandId);

    // Choosing the file to check.
    void OnChooseFile();  // "..."
    void OnDropFiles(const std::vector<std::string>& lstPaths);
    void OnPathEnter(const std::string& szText);  // Enter in the path field
    // Checking.
    void OnStartCheck();  // "开始检查"
    void OnBatchCheck();
    void OnSingleCheck(int iCommandId);  // one of the per-check commands
    // Rewrites the current file (structure and Chinese captions from the file under check, English
    // captions from its reference) to a path: the results of cfg/ConfigWriter.h; opens the
    // folder afterwards when the settings say so.
    int WriteConfigFile(const std::string& szOutputPath);
    // Closing stores the path field.
    void OnClose();

    // Configuration tools: VGA/CVBS consistency, resource picture usage, merge and split.
    void OnVgaCvbsConsistency();  // "VGA与CVBS一致性"
    void OnPictureUsage();        // "资源图片使用情况"
    void OnMerge();               // "合并配置文件"
    void OnSplit();               // "拆分配置文件"

    // Configuration tools: key and value export and import, add and delete control, reverse,
    // structure tree.
    void OnExportKeys();     // "导出KEY值"
    void OnExportValues();   // "导出Value值"
    void OnImportValues();   // "导入Value值"
    void OnAddControl();     // "增加控件"
    void OnDeleteControl();  // "删除控件"
    void OnReverse();        // "反转配置文件"
    void OnShowTree();       // "显示树状结构"
    // The code page a language file's texts are shown in: the user's choice for that file, else
    // the one its first line names; GBK for a main file.
    int DisplayCodePageOf(const CCheckContext& context) const;
    // The user chose another code page beside the tree: remembered for the file, tree shown again.
    void SetTreeCodePage(int iCodePage);

    // Translation workbooks.
    void OnExcelGenerate();   // "生成EXCEL"
    void OnExcelUpdate();     // "更新EXCEL"
    void OnExcelFilter();     // "过滤重复"
    void OnExcelMerge();      // "合并EXCEL"
    void OnExcelNormalize();  // "规范化EXCEL"
    void OnExcelExport();     // "导出翻译"
    void OnExcelSplit();      // "分解翻译"
    // Keys and values between configuration files, workbooks and plain files.
    void OnExcelExportKeys();    // "导出KEY值": the key column to a key file
    void OnExcelImportKeys();    // "导入KEY值": a main file's window and control names into the key column
    void OnExcelImportValues();  // a configuration file's values into one language column (no menu item)
    void OnExcelExportAll();     // every language column to its language file (no menu item)
    void OnExcelCompare();       // "比较差异"
    void OnExcelCheck();         // "检查EXCEL"
    void OnExcelConflicts();     // "检查冲突"
    void OnExcelMissing();       // "检查遗漏"

    // A run of the command line decides the checks itself instead of the settings file.
    void SetCheckOptionsOverride(std::optional<CCheckOptions> options) {
        m_checkOptionsOverride = std::move(options);
    }
    CCheckOptions ReadCheckOptions() const;

    const CSettingsStore& Settings() const { return m_settings; }
    const std::vector<CResultRow>& GetRows() const { return m_lstRows; }
    bool HasFileColumn() const { return m_bFileColumn; }
    const std::string& GetPathText() const { return m_szPathText; }
    const std::string& GetCurrentPath() const { return m_szCurrentPath; }
    const std::string& GetReferencePath() const { return m_szReferencePath; }
    const std::vector<std::string>& GetRememberedPaths() const { return m_lstRememberedPaths; }
    // The current context once no worker builds or reads it any more; nullptr when none.
    CCheckContext* GetContext();
    // The text of the detail box of row i; "" when its remark is empty (nothing to show).
    std::string DetailTextOfRow(int iRow) const;

  private:
    // Rows and controls, kept here and mirrored on the front end. Clearing the rows also removes
    // the file-name column of a batch.
    void ClearRows();
    void AddRow(CResultRow row);
    void AddRows(const std::vector<CResultRow>& rows, const std::string& szFile = {});
    void SetFileColumn(bool bShown);
    void SetPathText(const std::string& szText);
    void Message(const char* szTextUtf8, const char* szCaptionUtf8, EMessageIcon icon);

    // Waits for the work still running on the context (a load, the workers of a cancelled run).
    void WaitForPendingWork();
    // Starts the loading worker for the current and reference path.
    std::shared_future<void> StartLoading();
    // A chosen or dropped file becomes the current path and is loaded with its reference.
    void LoadChosenPath(const std::string& szPath);
    // Steps 3 and 4 of a file choice: file type and reference; false (with its message) to stop.
    bool AcceptChosenPath();
    // The reference of a language file chosen by the user; "" when none valid.
    std::string AskForReference();
    // Runs the check driver behind the progress dialog and appends the rows; false when cancelled.
    bool RunChecksWithProgress(const CCheckOptions& options);
    // Configuration tools (consistency, picture usage, merge, split): the partner main file chosen
    // by the user ("" when cancelled), and the rows of a tool that ran without a usable context.
    std::string AskForPartnerFile(const std::string& szTitle, const std::string& szProposedName);
    bool HasUsableContext(const char* szItemUtf8);
    // The split: the main file to restore the header the merged file lacks from (the one beside
    // it, else one the user chooses; "" for none), and the user's yes to replacing files.
    std::string ChooseSplitSource(const std::string& szMergedPath);
    bool ConfirmSplitReplaces(const CSplitRequest& request);
    // Configuration tools (add and delete control, value import): rewrites the current file from
    // edited copies of its two loaded files (the writer's result; the folder is opened when the
    // settings say so), and reloads the current file once it changed on disk, so that the context
    // holds what the file holds, line numbers included.
    int WriteEditedConfigFile(const CCfgFile& file, const CCfgFile& reference);
    // The start and end of the add- and delete-control commands: the context to edit (nullptr
    // after the row that says why not), and the outcome of the dialog (none: cancelled) written,
    // told and shown as the list's row.
    CCheckContext* BeginControlEdit(bool bAdd);
    void EndControlEdit(bool bAdd, std::optional<EControlEditResult> result, const CCfgFile& file,
                        const CCfgFile& reference);
    // Both control commands: the start button off, the context checked, runDialog's edit of
    // copies of the two files (none: cancelled) ended as EndControlEdit ends it.
    void RunControlEdit(bool bAdd, const std::function<std::optional<EControlEditResult>(
                                       CCfgFile& file, CCfgFile& reference)>& runDialog);
    void ReloadCurrentFile();
    CLimits ReadLimits() const;
    // Translation workbooks: a main configuration file loaded as the current pair (asked for when
    // there is none; false after telling why), a workbook path asked for ("" when cancelled; a
    // saved name gets ".xlsx" when it has neither extension), the work run behind the progress
    // dialog, the language chosen from a list (-1 after the message and row), and the rows of
    // an outcome (the written file's folder opened when the settings say so).
    bool EnsureMainFileLoaded();
    std::string AskWorkbookFile(const char* szTitleUtf8, const char* szOption, const char* szInitialName,
                                bool bSave, const char* szFilterUtf8);
    // Saves a changed workbook in place, first asking when bAsk; false when not saved (with
    // szMessage set when the save failed).
    bool SaveChangedWorkbook(CWorkbook& book, bool bAsk, std::string& szMessage);
    void RunFilterOrMerge(CFilterMergeRequest request);
    CWorkbookOutcome RunWorkbookWork(const char* szCaptionUtf8,
                                     const std::function<CWorkbookOutcome(CProgressState&)>& work);
    int AskLanguage(const std::vector<std::string>& lstItems, const char* szItemUtf8);
    void AddWorkbookOutcomeRows(const char* szItemUtf8, const CWorkbookOutcome& outcome,
                                const std::string& szWritten);
    // One "警告" row for each warning of reading or saving a workbook (a damaged part skipped,
    // something the saved format could not hold).
    void AddWorkbookWarningRows(const char* szItemUtf8, const std::vector<std::string>& lstWarnings);
    // The key and value transfer: the imports into a workbook first test that changing workbooks
    // is allowed (false after telling the user), take their configuration file from the current
    // pair or ask for one ("" when cancelled), load it with the workbook behind the progress
    // dialog (a stop is told, a failure left to the caller's row), and end by asking whether to
    // save the changed workbook, saving it, and adding the row. Every transfer ends with one
    // row: "完成" (with the remark given), "取消" or "失败".
    bool IsWorkbookChangeAllowed();
    std::string AskImportConfigFile(const char* szTitleUtf8);
    CWorkbookOutcome OpenImportInputs(const std::string& szWorkbookPath, CWorkbook& book,
                                      CImportSource& source);
    void EndWorkbookImport(const char* szItemUtf8, CWorkbookOutcome outcome, CWorkbook& book,
                           const std::string& szWorkbookPath);
    void AddTransferRow(const char* szItemUtf8, const CWorkbookOutcome& outcome,
                        const std::string& szDoneRemark);
    // The rows of the lines of written language files the user is to look at.
    void AddLanguageFileNoteRows(const char* szItemUtf8, const std::vector<CLanguageFileNote>& lstNotes);
    // Opens a workbook on a worker behind the progress dialog; a stop when it lacks the worksheet
    // of the settings.
    CWorkbookOutcome OpenWorkbookBehindProgress(const std::string& szPath, CWorkbook& book);
    // Export and split: the workbook asked for and opened, then the work on it (its failure to
    // open is the row), with the start button off and the busy look meanwhile.
    void RunOnChosenWorkbook(const char* szItemUtf8,
                             const std::function<void(CWorkbook& book, const std::string& szPath)>& work);
    // The code page a language file's texts are read in: the user's choice for it, else its guess.
    int DisplayCodePageOfLanguageFile(const std::string& szPath) const;
    // The compare dialog's "打开" (the workbook chosen and read, as the group shows it; empty when
    // cancelled or unreadable) and "确定" (the comparison; how it ended, GBK, for the dialog).
    CCompareDialogSide OpenCompareWorkbook(int iSide);
    std::string CompareChosenWorkbooks(const CCompareDialogAnswer& answer);
    // The translation checks: the workbook and language asked for, the check run, and its rows
    // (the findings, the marked workbook saved as the settings say, then how it ended).
    void RunTranslationCheck(const CTranslationCheckCommand& command);
    void AddTranslationCheckRows(const CTranslationCheckCommand& command, CWorkbookOutcome outcome,
                                 CTranslationCheckResult& result, CWorkbook& book, const std::string& szPath);
    // The check options, or nothing (after telling the user) when no check is selected.
    std::optional<CCheckOptions> ReadSelectedCheckOptions();

    CFrontEnd& m_frontEnd;
    CSettingsStore m_settings;
    std::string m_szCurrentPath;
    std::string m_szReferencePath;
    std::string m_szPathText;
    std::vector<std::string> m_lstRememberedPaths;
    std::unique_ptr<CCheckContext> m_pContext;
    std::shared_future<void> m_pendingWork;
    std::vector<CResultRow> m_lstRows;
    bool m_bFileColumn = false;
    std::optional<CCheckOptions> m_checkOptionsOverride;
};
