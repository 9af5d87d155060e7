#pragma once
// Qt's own file chooser opens small, with fixed column widths that cut off the size and the
// modification date in its detail view. This gives it room and columns that fit what they show.

class QFileDialog;

// Call before the dialog is shown; a native dialog of the desktop is left as it is.
void FitFileDialog(QFileDialog& dialog);
