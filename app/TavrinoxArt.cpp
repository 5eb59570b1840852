#include "app/TavrinoxArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include "qtglue/ProgramArt.h"

QPixmap TavrinoxIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // A rounded screen of the evening sky, the pitch tilted away into its lower half.
    QPainterPath screen;
    screen.addRoundedRect(QRectF(0, 0, s, s), 0.16 * s, 0.16 * s);
    p.setClipPath(screen);
    p.fillRect(QRectF(0, 0, s, s), QColor(24, 48, 104));
    const QPolygonF above({{0, 0}, {s, 0}, {s, s}, {0, s}});
    const QPolygonF tilted({{0.14 * s, 0.5 * s}, {0.86 * s, 0.5 * s}, {1.1 * s, 0.96 * s}, {-0.1 * s, 0.96 * s}});
    QTransform view;
    if (QTransform::quadToQuad(above, tilted, view)) {
        p.save();
        p.setTransform(view);
        DrawPitch(p, size);
        p.restore();
    }
    // The ball in the air over the centre spot, its shadow on the grass.
    const QPointF spot = view.map(QPointF(s / 2, s / 2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawEllipse(spot, 0.14 * s, 0.045 * s);
    DrawBall(p, QPointF(s / 2, 0.28 * s), 0.17 * s);
    return pixmap;
}

QIcon TavrinoxWindowIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64}) icon.addPixmap(TavrinoxIcon(size));
    return icon;
}
