/*
 * Prints the view's current frame as an image scaled onto a single page; the picture is grabbed
 * before the printer is opened, so a failed grab starts no print job.
 */
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "app/CTavrinoxView.h"
#include "platform/MessageBox.h"

void CTavrinoxView::OnFilePrint(QPrinter& printer) {
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) OnPrint(printer);
}

bool CTavrinoxView::OnPrint(QPrinter& printer) {
    // Grabbing renders the frame through the view's own paint, into an image.
    const QImage frame = grabFramebuffer();
    if (frame.isNull()) {
        platform::MessageBox("The frame could not be printed: the view could not draw it.", "Tavrinox",
                             platform::MbOk | platform::MbIconWarning);
        return false;
    }
    QPainter page;
    if (!page.begin(&printer)) {
        platform::MessageBox("The frame could not be printed: no printer could be opened.", "Tavrinox",
                             platform::MbOk | platform::MbIconWarning);
        return false;
    }
    const QRect paper = page.viewport();
    // The tighter side decides the size: an 800 by 600 frame on a 2000 by 3000 viewport becomes
    // 2000 by 1500, leaving the lower half blank.
    const QSize size = frame.size().scaled(paper.size(), Qt::KeepAspectRatio);
    page.setRenderHint(QPainter::SmoothPixmapTransform);
    page.drawImage(QRect(paper.topLeft(), size), frame);
    return page.end();
}
