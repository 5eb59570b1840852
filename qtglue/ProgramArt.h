#pragma once

class QPainter;
class QPointF;

// The pieces both programs' pictures are made of, in a square of the given size: a striped
// pitch seen from above with its lines, and a white ball with a black rim.
void DrawPitch(QPainter& p, int size);
void DrawBall(QPainter& p, const QPointF& centre, double radius);
