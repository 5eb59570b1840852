#pragma once
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestPaths.h"

// The texts of a shown window that its widgets cut off. A label's text, laid out by the
// label's own font and wrapping, must fit inside the label; a button, a group box or a list
// must be at least the size its text needs; and every such widget must lie inside the window.
inline std::vector<std::string> ClippedTexts(const QWidget& window) {
    std::vector<std::string> clipped;
    const auto check = [&](const QWidget* widget, const QString& text, QSize needed, QSize room) {
        const QRect inWindow(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        if (needed.width() <= room.width() && needed.height() <= room.height() && window.rect().contains(inWindow))
            return;
        clipped.push_back(QString("\"%1\" needs %2 x %3, has %4 x %5 at (%6, %7) of %8 x %9")
                              .arg(text)
                              .arg(needed.width())
                              .arg(needed.height())
                              .arg(room.width())
                              .arg(room.height())
                              .arg(inWindow.x())
                              .arg(inWindow.y())
                              .arg(window.width())
                              .arg(window.height())
                              .toStdString());
    };
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&window) || label->text().isEmpty()) continue;
        const int margin = label->margin();
        const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        const int flags = static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        check(label, label->text(), label->fontMetrics().boundingRect(room, flags, label->text()).size(), room.size());
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(&window)) check(button, button->text(), button->sizeHint(), button->size());
    }
    for (const QGroupBox* box : window.findChildren<QGroupBox*>()) {
        if (box->isVisibleTo(&window)) check(box, box->title(), box->minimumSizeHint(), box->size());
    }
    for (const QComboBox* list : window.findChildren<QComboBox*>()) {
        if (list->isVisibleTo(&window)) check(list, list->currentText(), list->sizeHint(), list->size());
    }
    return clipped;
}

// The fonts a window's texts are checked in: the application's own and a large one.
struct TextFont {
    const char* name;
    int pointSize;  // 0: the application's font as it is
};
inline constexpr TextFont kTextFonts[] = {{"default", 0}, {"large", 16}};

// Sets the application's font for as long as it lives.
class ScopedAppFont {
public:
    explicit ScopedAppFont(const TextFont& font) : former_(QApplication::font()) {
        if (font.pointSize == 0) return;
        QFont large = former_;
        large.setPointSize(font.pointSize);
        QApplication::setFont(large);
    }
    ~ScopedAppFont() { QApplication::setFont(former_); }
    ScopedAppFont(const ScopedAppFont&) = delete;
    ScopedAppFont& operator=(const ScopedAppFont&) = delete;

private:
    QFont former_;
};

// Saves a picture of the window beside the test's other output.
inline void SaveWindowPicture(QWidget& window, const std::string& name) {
    window.grab().save(QString::fromStdString((TestOutputDir() / (name + ".png")).string()));
}
