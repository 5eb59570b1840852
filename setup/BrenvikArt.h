#pragma once
#include <QPixmap>

class QPainter;
class QPointF;

// The setup program's pictures, drawn at run time: its icon and the dialog's picture.
QPixmap BrenvikIcon(int size);
QPixmap BrenvikPicture();  // 94 x 94

// The pieces both programs' pictures are made of, in a square of the given size: a striped
// pitch seen from above with its lines, and a white ball with a black rim.
void DrawPitch(QPainter& p, int size);
void DrawBall(QPainter& p, const QPointF& centre, double radius);
