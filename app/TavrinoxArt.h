#pragma once
#include <QIcon>
#include <QPixmap>

// The monitor's icon, drawn at run time: a ball in the air over a pitch seen as the broadcast
// sees it, on a clear ground.
QPixmap TavrinoxIcon(int size);
// The icon at the sizes a window's frame, task bar and dialogs ask for.
QIcon TavrinoxWindowIcon();
