// tolvaquist check FILE... and the per-check commands: the main window's check commands run
// through the command line's front end.

#include <algorithm>
#include <ostream>
#include <sstream>

#include "app/MainWindow.h"
#include "checks/CheckItems.h"
#include "cli/CheckCommands.h"
#include "cli/CliCommand.h"
#include "cli/CliFrontEnd.h"
#include "cli/WindowCommandRunner.h"
#include "platform/CodePage.h"
#include "platform/Path.h"

std::string CheckItemWordList() {
    // In the order the settings file lists the keys that select the same groups.
    std::string szList;
    for (const CSettingEntry& entry : kIntegerSettings) {
        if (entry.key.szSection != kCheckSection) continue;
        for (const CCheckItemInfo& info : CheckItems()) {
            if (!info.szSettingKey || entry.key.szKey != info.szSettingKey) continue;
            szList += (szList.empty() ? "" : ",") + std::string(info.szItemsWord);
            break;
        }
    }
    return szList;
}

namespace {

// "format,miss" or "all"; false for an unknown name.
bool ParseItems(const std::string& szList, CCheckOptions& options, std::string& szError) {
    options = CCheckOptions();
    std::stringstream stream(szList);
    std::string szName;
    while (std::getline(stream, szName, ',')) {
        if (szName == "all") {
            for (const CCheckItemInfo& info : CheckItems())
                if (info.szItemsWord) options.SelectWord(info.szItemsWord);
            continue;
        }
        if (!options.SelectWord(szName)) {
            szError =
                "unknown check item '" + szName + "' (--items takes " + CheckItemWordList() + " or all)";
            return false;
        }
    }
    return true;
}

// Runs one check command and prints its rows; the exit status follows the rows.
template <typename Command>
int RunCheckAndPrintRows(const CCliContext& context, const CCliArgs& args, Command command) {
    CCliFrontEnd frontEnd(context.err);
    CWindowCommandRun run;
    run.bDropsFile = false;  // the command chooses its files
    run.command = [&](CMainWindow& window) { return command(window, frontEnd); };
    return RunWindowCommandAndPrintRows(context, args, frontEnd, run);
}

// Chooses the file as a drop on the window does; false when no usable context came of it.
bool ChooseFile(CMainWindow& window, CCliFrontEnd& frontEnd, const std::string& szPath) {
    if (!FileExists(szPath)) {
        frontEnd.ShowMessage(Utf8ToGbk("no such file: " + szPath), "", EMessageIcon::Stop,
                             EMessageButtons::Ok);
        return false;
    }
    window.OnDropFiles({szPath});
    CCheckContext* pContext = window.GetContext();
    return pContext && pContext->IsOk();
}

}  // namespace

int RunCheckCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--items", true}, {"--reference", true}})) return kExitFailed;
    const std::vector<std::string>& files = args.Positionals();
    if (files.empty()) return context.Fail("give one configuration file, or several for a batch check");
    std::optional<CCheckOptions> options;
    if (auto items = args.Value("--items")) {
        std::string szError;
        options.emplace();
        if (!ParseItems(*items, *options, szError)) return context.Fail(szError);
    }
    return RunCheckAndPrintRows(context, args, [&](CMainWindow& window, CCliFrontEnd& frontEnd) {
        window.SetCheckOptionsOverride(options);
        if (files.size() == 1) {
            if (!ChooseFile(window, frontEnd, files.front())) return false;
            window.OnStartCheck();
            return true;
        }
        // The file dialog of a batch gives the last file first; hand them over that way.
        std::vector<std::string> dialogOrder(files.begin(), files.end());
        std::rotate(dialogOrder.rbegin(), dialogOrder.rbegin() + 1, dialogOrder.rend());
        frontEnd.SetFileAnswer("FILE", dialogOrder);
        window.OnBatchCheck();
        return true;
    });
}

int RunSingleCheckCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--reference", true}})) return kExitFailed;
    if (args.Positionals().size() != 1) return context.Fail("give exactly one configuration file");
    int iCommandId = 0;
    for (const CCheckItemInfo& info : CheckItems())
        if (info.szCommand && info.szCommand == context.invocation.szCommand) iCommandId = info.iCommandId;
    const std::string szPath = args.Positionals().front();
    return RunCheckAndPrintRows(context, args, [&](CMainWindow& window, CCliFrontEnd& frontEnd) {
        if (!ChooseFile(window, frontEnd, szPath)) return false;
        window.OnSingleCheck(iCommandId);
        return true;
    });
}
