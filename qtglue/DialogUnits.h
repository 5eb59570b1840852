#pragma once
#include <QFontMetrics>
#include <QWidget>

// Widths given in dialog units, converted with the font the widget really uses: a unit across
// is a quarter of the font's average letter width, measured over the 52 Latin letters.
inline int DialogUnitsX(const QWidget& widget, int units) {
    const int letters = widget.fontMetrics().horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int base = (letters / 26 + 1) / 2;
    return (units * base + 2) / 4;
}

// Heights given in dialog units: a unit down is an eighth of the font's height.
inline int DialogUnitsY(const QWidget& widget, int units) { return (units * widget.fontMetrics().height() + 4) / 8; }
