/*
 * Paints a football pitch and a ball with plain QPainter calls, and leaves the painter's pen,
 * brush and antialiasing hint changed for whatever is drawn next.
 */
#include "qtglue/ProgramArt.h"

#include <QPainter>
#include <QPolygonF>
#include <cmath>
#include <numbers>

void DrawPitch(QPainter& p, int size) {
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(0, 0, size, size, QColor(38, 120, 48));
    // Bands 0, 2 and 4 of six are lightened: at size 64 they start at 0, 21 and 42 and are 10
    // high.
    for (int band = 0; band < 6; band += 2) {
        p.fillRect(0, band * size / 6, size, size / 6, QColor(46, 136, 56));
    }
    QPen line(Qt::white, size >= 64 ? 2 : 1);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    const int m = size / 10;
    p.drawRect(m, m, size - 2 * m - 1, size - 2 * m - 1);
    p.drawLine(size / 2, m, size / 2, size - m);
    p.drawEllipse(QPoint(size / 2, size / 2), size / 7, size / 7);
}

// A ball big enough to show it gets a black patch in its middle.
void DrawBall(QPainter& p, const QPointF& centre, double radius) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawEllipse(centre, radius, radius);
    if (radius < 5) return;
    QPolygonF patch;
    for (int corner = 0; corner < 5; ++corner) {
        // Five corners 72 degrees apart, the first at -90, which points up because y grows
        // downwards.
        const double angle = (corner * 72.0 - 90.0) * std::numbers::pi / 180.0;
        patch << centre + QPointF(std::cos(angle), std::sin(angle)) * radius * 0.38;
    }
    p.setBrush(Qt::black);
    p.drawPolygon(patch);
}
