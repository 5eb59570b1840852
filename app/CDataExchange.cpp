/*
 * Moves values between a dialog's fields and its controls, in the direction fixed at construction.
 * A value is checked before it is stored, so a rejected entry leaves its own field unchanged.
 * Fields read before the failure already hold their new values, while those after it keep the old
 * ones.
 */
#include "app/CDataExchange.h"

#include <QLabel>
#include <QLineEdit>

#include "platform/MessageBox.h"

void CDataExchange::Fail(QWidget* control, const std::string& message) {
    m_bFailed = true;
    platform::MessageBox(message, "Tavrinox", platform::MbOk | platform::MbIconWarning);
    control->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
}

void CDataExchange::Text(QLineEdit* edit, int& value, int min, int max) {
    if (m_bFailed) return;
    if (!m_bSaveAndValidate) {
        edit->setText(QString::number(value));
        return;
    }
    bool ok = false;
    // Empty text, stray letters and numbers too large for an int all clear ok. With limits 0 to
    // 9999, " 6000 " is stored as 6000, "60a" gets the first message and "10000" the second.
    const int typed = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        Fail(edit, "Please enter an integer.");
        return;
    }
    if (typed < min || typed > max) {
        Fail(edit, "Please enter an integer between " + std::to_string(min) + " and " + std::to_string(max) + ".");
        return;
    }
    value = typed;
}

void CDataExchange::Text(QLineEdit* edit, std::string& value, int maxChars) { TextOf(edit, value, maxChars); }

void CDataExchange::Text(QLabel* label, std::string& value, int maxChars) { TextOf(label, value, maxChars); }

template <typename Control>
void CDataExchange::TextOf(Control* control, std::string& value, int maxChars) {
    if (m_bFailed) return;
    if (!m_bSaveAndValidate) {
        control->setText(QString::fromStdString(value));
        return;
    }
    const QString text = control->text();
    // The length is counted in UTF-16 units, so a character outside the basic plane counts as two.
    if (text.size() > maxChars) {
        Fail(control, "Please enter no more than " + std::to_string(maxChars) + " characters.");
        return;
    }
    value = text.toStdString();
}
