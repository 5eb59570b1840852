#pragma once
#include <QDialog>

class CDataExchange;

// A modal dialog whose controls exchange data with its fields: filled when the dialog
// opens, read back and validated on OK, which closes the dialog only when all fields pass.
class CDataDialog : public QDialog {
public:
    explicit CDataDialog(QWidget* parent = nullptr) : QDialog(parent) {}

    // Shows the dialog modally: platform::IdOk or platform::IdCancel.
    int DoModal();
    // Fills the controls from the fields, or (save) reads them back; false when a field
    // failed its validation.
    bool UpdateData(bool saveAndValidate);
    // Whether the controls are being read back, a failed validation's box perhaps open.
    bool IsValidating() const { return m_bValidating; }
    // Runs when the dialog opens: fills the controls.
    virtual bool OnInitDialog();
    virtual void OnOK();

    void setVisible(bool visible) override;

protected:
    virtual void DoDataExchange(CDataExchange& dx) = 0;
    void accept() override { OnOK(); }

private:
    bool m_bValidating = false;
};
