/*
 * Lets the user pick a rendering device and a video mode and stores both as engine indices. The
 * constructor only builds empty lists; the first show event runs OnInitDialog, which opens the
 * engine, reads the stored choice and fills them. The list items carry the engine's index as their
 * data, and that is what OnOK writes back.
 */
#include "setup/CBrenvikDlg.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <new>

#include "platform/MessageBox.h"
#include "setup/BrenvikArt.h"
#include "setup/CBrenvikAboutDlg.h"
#include "qtglue/DialogUnits.h"

namespace {

const char kIniFile[] = "Tavrinox.ini";
const char kSection[] = "Settings";
const char kAboutText[] = "&About Brenvik...";

// A drop-down list that cannot be typed in, at least as wide as the design's and as wide as
// its longest item.
QComboBox* MakeList(const QWidget& dialog, int widthUnits) {
    auto* list = new QComboBox;
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    list->setMinimumWidth(DialogUnitsX(dialog, widthUnits));
    return list;
}

// findData gives -1 for a value not in the list, which leaves nothing selected; OnOK then refuses
// to close until the user picks an item.
void SelectByData(QComboBox* list, int value) { list->setCurrentIndex(list->findData(value)); }

}  // namespace

// The picture in its frame beside the group of the two lists, the buttons under them at the
// right; the layouts size every control to its text in the dialog's font.
CBrenvikDlg::CBrenvikDlg(QWidget* parent) : QDialog(parent), m_hIcon(BrenvikIcon(32)) {
    setWindowTitle("Brenvik");

    auto* picture = new QLabel;
    picture->setPixmap(BrenvikPicture());
    picture->setAlignment(Qt::AlignCenter);
    auto* frame = new QGroupBox;
    (new QVBoxLayout(frame))->addWidget(picture);

    m_cbDevices = MakeList(*this, 145);
    m_cbModes = MakeList(*this, 146);
    auto* modes = new QGroupBox("Video modes : ");
    auto* lists = new QGridLayout(modes);
    lists->addWidget(new QLabel("devices :"), 0, 0);
    lists->addWidget(m_cbDevices, 0, 1);
    lists->addWidget(new QLabel("modes :"), 1, 0);
    lists->addWidget(m_cbModes, 1, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(frame);
    top->addWidget(modes, 1);

    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    for (QPushButton* button : {ok, cancel}) button->setMinimumWidth(DialogUnitsX(*this, 50));
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

CBrenvikDlg::~CBrenvikDlg() = default;

void CBrenvikDlg::showEvent(QShowEvent* event) {
    // A dialog can be shown more than once, and a second run would add every item again. The flag
    // is set before the call, so a failed start is not retried either.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

std::unique_ptr<CIniSection> CBrenvikDlg::MakeIni() {
    // The nothrow form gives null when memory runs out, and the callers test for that.
    return std::unique_ptr<CIniSection>(new (std::nothrow) CIniSection(kIniFile, kSection));
}

bool CBrenvikDlg::OnInitDialog() {
    // Set here too, so that a direct call before the first show is not repeated by showEvent.
    m_bInitialised = true;
    engine::EngineInit();
    if (!engine::EngineOpen(nullptr)) {
        char text[64];
        std::snprintf(text, sizeof text, "Couldn't open engine , Error(%d)", engine::ErrorGet());
        platform::MessageBox(text, "Brenvik", platform::MbOk | platform::MbIconError);
        // The dialog still appears after this, with empty lists and no About item; OK does nothing
        // then, and Cancel closes it.
        return false;
    }
    m_pIni = MakeIni();
    // Here -1 stands for no stored choice, and FillVideoLists then selects the engine's current
    // device or mode.
    const int device = m_pIni ? m_pIni->ReadInt("VideoDevice", -1) : -1;
    const int mode = m_pIni ? m_pIni->ReadInt("VideoMode", -1) : -1;
    FillVideoLists(device, mode);
    m_bAboutItem = true;
    setWindowIcon(m_hIcon);
    return true;
}

std::string CBrenvikDlg::FormatVideoMode(const engine::VideoMode& mode) {
    char text[128];
    std::snprintf(text, sizeof text, "%lu x %lu x %lu %s", static_cast<unsigned long>(mode.width),
                  static_cast<unsigned long>(mode.height), static_cast<unsigned long>(mode.depth),
                  (mode.flags & engine::VideoModeExclusive) ? "(Fullscreen)" : "");
    return text;
}

int CBrenvikDlg::FillVideoLists(int device, int mode) {
    const int devices = engine::GetNumSubSystems();
    for (int i = 0; i < devices; ++i) {
        engine::SubSystemInfo info{};
        engine::GetSubSystemInfo(info, i);
        // Ends the name inside its array even if the engine filled it to the last byte.
        info.name[sizeof info.name - 1] = '\0';
        m_cbDevices->addItem(QString::fromLocal8Bit(info.name), i);
    }
    const int modes = engine::GetNumVideoModes();
    for (int j = 0; j < modes; ++j) {
        engine::VideoMode info;
        engine::GetVideoModeInfo(info, j);
        m_cbModes->addItem(QString::fromStdString(FormatVideoMode(info)), j);
    }
    SelectByData(m_cbDevices, device == -1 ? engine::GetCurrentSubSystem() : device);
    SelectByData(m_cbModes, mode == -1 ? engine::GetCurrentVideoMode() : mode);
    return 1;
}

void CBrenvikDlg::OnOK() {
    // Both lists are checked before anything is written, so a device is never stored without a
    // mode.
    if (m_cbDevices->currentIndex() < 0) return;
    const int device = m_cbDevices->currentData().toInt();
    if (m_cbModes->currentIndex() < 0) return;
    const int mode = m_cbModes->currentData().toInt();
    // Tries once more if the accessor could not be made at start. If that fails too, the user is
    // told and the dialog closes without saving.
    if (!m_pIni) m_pIni = MakeIni();
    if (!m_pIni) {
        platform::MessageBox("Error writing configuration !!!", "Brenvik", platform::MbOk);
    } else {
        m_pIni->WriteInt("VideoDevice", device);
        m_pIni->WriteInt("VideoMode", mode);
        m_pIni.reset();
    }
    // The base version is named on purpose: this class's accept calls OnOK, so a plain accept()
    // would recurse without end.
    QDialog::accept();
}

void CBrenvikDlg::OnSysCommand(unsigned id) {
    // The mask drops the low four bits, so 0x0010 to 0x001F all open the About box.
    if ((id & 0xFFF0) == kIdmAboutBox) {
        CBrenvikAboutDlg about(this);
        about.exec();
    }
}

// The window manager owns the system menu here, so the About item lives in the dialog's
// own context menu.
void CBrenvikDlg::contextMenuEvent(QContextMenuEvent* event) {
    // Set only once OnInitDialog has succeeded; until then a right click shows no menu.
    if (!m_bAboutItem) return;
    QMenu menu(this);
    menu.addAction(kAboutText, this, [this] { OnSysCommand(kIdmAboutBox); });
    menu.exec(event->globalPos());
}
