/*
 * Builds a modal form for a server's name, channel and timeout, and ties its three edits to public
 * members. The caller fills the members before showing the dialog and reads them back after OK;
 * the document shows the same object again when connecting fails, so the last entries remain.
 */
#include "app/CServerConnectionDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/CDataExchange.h"
#include "qtglue/DialogUnits.h"

namespace {

const char kHelpText[] =
    "Server: type the name or the address of the computer the soccer server runs on "
    "(for example localhost).\n"
    "\n"
    "Channel: should be correct ! Change only, if you changed  the channel of the server.";

}  // namespace

// The layouts size every control to its text in the dialog's font; the edits and the help
// text keep the widths of the dialog's design, in dialog units of that font.
CServerConnectionDlg::CServerConnectionDlg(QWidget* parent) : CDataDialog(parent) {
    setWindowTitle("Server Connection setup");

    m_editServer = new QLineEdit;
    m_editServer->setMaxLength(kMaxServerChars);
    m_editServer->setMinimumWidth(DialogUnitsX(*this, 98));
    m_editChannel = new QLineEdit;
    m_editChannel->setFixedWidth(DialogUnitsX(*this, 40));
    m_editTimeout = new QLineEdit;
    m_editTimeout->setFixedWidth(DialogUnitsX(*this, 40));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Server :"), 0, 0);
    // Spans two columns, because the third is otherwise needed only for the "sec" beside the
    // timeout.
    fields->addWidget(m_editServer, 0, 1, 1, 2);
    fields->addWidget(new QLabel("Channel :"), 1, 0);
    fields->addWidget(m_editChannel, 1, 1);
    fields->addWidget(new QLabel("Timeout :"), 2, 0);
    fields->addWidget(m_editTimeout, 2, 1);
    fields->addWidget(new QLabel("sec"), 2, 2);

    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    // OK goes through OnOK, whereas Cancel rejects the dialog directly.
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(fields);
    top->addSpacing(DialogUnitsX(*this, 26));
    top->addLayout(buttons);

    auto* help = new QLabel(kHelpText);
    help->setWordWrap(true);
    help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A word-wrapped label has no natural width of its own; this minimum sets how wide its lines
    // may run.
    help->setMinimumWidth(DialogUnitsX(*this, 193));

    // Installing the layout on the dialog makes it the parent of the widgets created above without
    // one, so it deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(top);
    layout->addSpacing(fontMetrics().height());
    layout->addWidget(help);

    // Qt needs both widgets in the same window to chain them, so this follows the layout.
    setTabOrder(m_editServer, m_editChannel);
    setTabOrder(m_editChannel, m_editTimeout);
}

// Pairs each edit with its member and limits: the channel takes 0 to 9999, the timeout 2 to 30
// seconds, the server name up to 255 characters.
void CServerConnectionDlg::DoDataExchange(CDataExchange& dx) {
    dx.Text(m_editChannel, m_nChannel, 0, kMaxChannel);
    dx.Text(m_editTimeout, m_nTimeout, kMinTimeout, kMaxTimeout);
    dx.Text(m_editServer, m_strServer, kMaxServerChars);
}
