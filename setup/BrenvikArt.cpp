#include "setup/BrenvikArt.h"

#include <QPainter>

#include "qtglue/ProgramArt.h"

// The pitch with the ball on its centre spot.
QPixmap BrenvikIcon(int size) {
    QPixmap pixmap(size, size);
    QPainter p(&pixmap);
    DrawPitch(p, size);
    DrawBall(p, QPointF(size / 2, size / 2), size / 16 + 1);
    return pixmap;
}

QPixmap BrenvikPicture() { return BrenvikIcon(94); }
