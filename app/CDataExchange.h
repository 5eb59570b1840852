#pragma once
#include <string>

class QLabel;
class QLineEdit;
class QWidget;

// A dialog's data exchange: fills the controls from the dialog's fields, or reads them back
// into the fields with validation. The first failed validation shows the class library's
// message, puts the focus on the control and ends the exchange; later calls do nothing.
class CDataExchange {
public:
    explicit CDataExchange(bool saveAndValidate) : m_bSaveAndValidate(saveAndValidate) {}

    // An integer edit within min..max.
    void Text(QLineEdit* edit, int& value, int min, int max);
    // A text edit of at most maxChars characters.
    void Text(QLineEdit* edit, std::string& value, int maxChars);
    // A label's text, of at most maxChars characters.
    void Text(QLabel* label, std::string& value, int maxChars);

    bool Failed() const { return m_bFailed; }

    const bool m_bSaveAndValidate;

private:
    void Fail(QWidget* control, const std::string& message);
    template <typename Control>
    void TextOf(Control* control, std::string& value, int maxChars);

    bool m_bFailed = false;
};
