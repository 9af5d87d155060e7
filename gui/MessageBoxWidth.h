#pragma once
// Qt sizes a message box to its text and buttons and allows its caption only a little room. A
// window manager's title bar also holds an icon and buttons, so the caption of a short message
// ended up cut to "T…". This keeps a box wide enough for its caption and those.

class QMessageBox;

// Call once the box has its caption, before it is shown.
void MakeRoomForCaption(QMessageBox& box);
