#pragma once
// The pictures of the program, drawn in code: the four 16 x 16 result images (0 green check
// mark, 1 orange cross, 2 yellow question mark, 3 red warning lamp) and the program icon.

#include <QIcon>
#include <QPixmap>

QPixmap StatusImage(int iImage);  // an empty pixmap for an unknown image number
QIcon ProgramIcon();
