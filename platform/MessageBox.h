#pragma once
// The message box the lower layers use. The front end installs a handler; until then the
// text goes to standard error and the default answer is given.

#include <functional>
#include <string>

enum class EMessageIcon { None, Information, Question, Exclamation, Stop };
enum class EMessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class EMessageAnswer { Ok, Cancel, Yes, No };

// Text and caption are GBK, as every text of the program's core.
using MessageBoxHandler = std::function<EMessageAnswer(
    const std::string& szText, const std::string& szCaption, EMessageIcon icon, EMessageButtons buttons)>;

// Installs the handler (an empty one restores the standard-error default). Thread-safe.
void SetMessageBoxHandler(MessageBoxHandler handler);

EMessageAnswer ShowMessageBox(const std::string& szText, const std::string& szCaption, EMessageIcon icon,
                              EMessageButtons buttons = EMessageButtons::Ok);
