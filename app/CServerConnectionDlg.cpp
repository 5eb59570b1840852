#include "app/CServerConnectionDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/CDataExchange.h"
#include "setup/DialogUnits.h"

namespace {

const char kHelpText[] =
    "Server: type the name or the address of the computer the soccer server runs on "
    "(for example localhost).\n"
    "\n"
    "Channel: should be correct ! Change only, if you changed  the channel of the server.";

QLabel* MakeLabel(QWidget* parent, const char* text, const QRect& rect) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(rect.adjusted(0, -2, 0, 2));
    return label;
}

}  // namespace

CServerConnectionDlg::CServerConnectionDlg(QWidget* parent) : CDataDialog(parent) {
    setWindowTitle("Server Connection setup");
    setFixedSize(DialogRect(0, 0, 234, 137).size());

    MakeLabel(this, "Server :", DialogRect(15, 20, 26, 8));
    MakeLabel(this, "Channel :", DialogRect(15, 38, 31, 8));
    MakeLabel(this, "Timeout :", DialogRect(16, 58, 30, 8));
    m_editServer = new QLineEdit(this);
    m_editServer->setGeometry(DialogRect(53, 18, 98, 14));
    m_editServer->setMaxLength(kMaxServerChars);
    m_editChannel = new QLineEdit(this);
    m_editChannel->setGeometry(DialogRect(53, 36, 40, 14));
    m_editTimeout = new QLineEdit(this);
    m_editTimeout->setGeometry(DialogRect(53, 55, 40, 14));
    MakeLabel(this, "sec", DialogRect(98, 59, 12, 8));

    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    ok->setGeometry(DialogRect(177, 15, 50, 14));
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setGeometry(DialogRect(177, 33, 50, 14));
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* help = new QLabel(kHelpText, this);
    help->setWordWrap(true);
    help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    help->setGeometry(DialogRect(16, 82, 193, 42));
    setTabOrder(m_editServer, m_editChannel);
    setTabOrder(m_editChannel, m_editTimeout);
}

void CServerConnectionDlg::DoDataExchange(CDataExchange& dx) {
    dx.Text(m_editChannel, m_nChannel, 0, kMaxChannel);
    dx.Text(m_editTimeout, m_nTimeout, kMinTimeout, kMaxTimeout);
    dx.Text(m_editServer, m_strServer, kMaxServerChars);
}
