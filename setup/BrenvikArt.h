#pragma once
#include <QPixmap>

// The setup program's pictures, drawn at run time: its icon and the dialog's picture.
QPixmap BrenvikIcon(int size);
QPixmap BrenvikPicture();  // 94 x 94
