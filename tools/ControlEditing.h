#pragma once
// Adding a control to a window of a main configuration file and deleting one from it. The file
// under check (Chinese captions) and its reference (English captions) are changed alike, so
// that the writer, which takes "_cap0" from the reference's control at the same index, keeps
// pairing the right captions.
//
// The dialogs' models live here too: what the add and delete dialogs offer, which area fields
// a type enables and which area the add dialog proposes, so that every front end behaves alike.

#include <iterator>
#include <string>
#include <vector>

class CCfgFile;

// The control types the add dialog offers, in its order (the index decides the area fields).
inline constexpr const char* kControlTypes[] = {"hint",   "hint_i", "hint_e",   "hint_q", "static",
                                                "combox", "item",   "listview", "button", "window"};
inline constexpr int kControlTypeCount = static_cast<int>(std::size(kControlTypes));

// "static" and the types after it take an area: the dialog enables its four area fields.
bool AreaFieldsEnabled(int iTypeIndex);

struct CControlArea {
    int iX = 0;
    int iY = 0;
    int iW = 0;
    int iH = 0;
    bool operator==(const CControlArea&) const = default;
};

// One window as the dialogs offer it: its name, its controls' names and their areas.
struct CWindowChoice {
    std::string szName;  // GBK, brackets included
    std::vector<std::string> lstControls;
    std::vector<CControlArea> lstAreas;
};

// The windows of a file in file order.
std::vector<CWindowChoice> ListWindowChoices(const CCfgFile& file);

// The area proposed when a position is chosen: a copy of that control's area, to be edited.
// Zero for a position outside the window.
CControlArea ProposeArea(const CWindowChoice& window, int iPosition);

// The add dialog's answers.
struct CNewControl {
    int iWindow = 0;
    int iPosition = 0;  // the new control follows this one; -1: none chosen
    int iType = 0;      // index into kControlTypes
    std::string szName;
    std::string szEnglish;
    std::string szChinese;
    CControlArea area;
};

struct CNewControlRequest {
    std::vector<CWindowChoice> lstWindows;
    // Answers: preset to the first window, its first control, "hint" and a zero area; after a
    // refusal the dialog is shown again with the answers given before.
    CNewControl answer;
};

// The delete dialog's answers.
struct CControlChoice {
    int iWindow = 0;
    int iControl = 0;  // -1: none chosen
};

struct CDeleteControlRequest {
    std::vector<CWindowChoice> lstWindows;
    CControlChoice answer;
};

enum class EControlEditResult {
    Done,
    EmptyName,     // add: no name given
    NotSelected,   // no window, position or type (add), or no control (delete) chosen
    InvalidText,   // add: a name or caption the file cannot hold on one line as that control's
    NameUsed,      // add: the window already has a control of that name (letter case counts)
    WindowFull,    // add: the window holds the most controls a window can hold
    NoControl,     // delete: the window has no control to delete, or none was chosen
    LanguageFile,  // a language file: its windows follow the main file's
    Failed,        // the window could not be stored back
};

// Inserts the control after its position in the chosen window of both files. Nothing changes
// unless the result is Done.
EControlEditResult AddControl(CCfgFile& file, CCfgFile& reference, const CNewControl& request);

// Removes the chosen control from both files. Nothing changes unless the result is Done.
EControlEditResult DeleteControl(CCfgFile& file, CCfgFile& reference, const CControlChoice& choice);

// The message a result shows (GBK); szName is the new control's name (GBK).
std::string ControlEditMessage(EControlEditResult result, bool bAdd, const std::string& szName = {});

// A refusal the user can correct in the dialog: it stays open (is shown again).
bool KeepsDialogOpen(EControlEditResult result);
