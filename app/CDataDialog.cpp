/*
 * Showing the dialog and pressing OK both run the subclass's DoDataExchange through UpdateData, in
 * opposite directions.
 */
#include "app/CDataDialog.h"

#include "app/CDataExchange.h"
#include "platform/MessageBox.h"

int CDataDialog::DoModal() { return exec() == QDialog::Accepted ? platform::IdOk : platform::IdCancel; }

bool CDataDialog::UpdateData(bool saveAndValidate) {
    CDataExchange dx(saveAndValidate);
    const bool validating = m_bValidating;
    // A fill nested inside a save leaves the flag set.
    m_bValidating = validating || saveAndValidate;
    DoDataExchange(dx);
    m_bValidating = validating;
    return !dx.Failed();
}

bool CDataDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDataDialog::OnOK() {
    if (UpdateData(true)) QDialog::accept();
}

void CDataDialog::setVisible(bool visible) {
    // Showing an already visible dialog again keeps what was typed.
    if (visible && !isVisible()) OnInitDialog();
    QDialog::setVisible(visible);
}
