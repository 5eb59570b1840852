#pragma once
#include <QRect>

// Dialog layouts are given in dialog units of an 8-point sans-serif font:
// one unit is 1.5 pixels across and 1.625 pixels down.
inline QRect DialogRect(int x, int y, int w, int h) {
    return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}
