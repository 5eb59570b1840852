/*
 * Paints the pitch picture at any requested size, with all measures taken as fractions of that
 * size.
 */
#include "setup/BrenvikArt.h"

#include <QPainter>

namespace {

// A pitch seen from above with its lines and a ball on the centre spot.
void DrawPitch(QPainter& p, int size) {
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(0, 0, size, size, QColor(38, 120, 48));
    // Every second sixth is lightened: at size 94 the stripes are 15 high and start at 0, 31 and
    // 62.
    for (int band = 0; band < 6; band += 2) {
        p.fillRect(0, band * size / 6, size, size / 6, QColor(46, 136, 56));
    }
    QPen line(Qt::white, size >= 64 ? 2 : 1);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    const int m = size / 10;
    // An outline ends one pixel beyond its given width, so the extra 1 keeps both margins equal.
    p.drawRect(m, m, size - 2 * m - 1, size - 2 * m - 1);
    p.drawLine(size / 2, m, size / 2, size - m);
    p.drawEllipse(QPoint(size / 2, size / 2), size / 7, size / 7);
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawEllipse(QPoint(size / 2, size / 2), size / 16 + 1, size / 16 + 1);
}

}  // namespace

QPixmap BrenvikIcon(int size) {
    QPixmap pixmap(size, size);
    QPainter p(&pixmap);
    DrawPitch(p, size);
    return pixmap;
}

QPixmap BrenvikPicture() { return BrenvikIcon(94); }
