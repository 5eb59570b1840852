#include "setup/CBrenvikDlg.h"

#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <cstdio>
#include <new>

#include "platform/MessageBox.h"
#include "setup/BrenvikArt.h"
#include "setup/CBrenvikAboutDlg.h"
#include "setup/DialogUnits.h"

namespace {

const char kIniFile[] = "Tavrinox.ini";
const char kSection[] = "Settings";
const char kAboutText[] = "&About Brenvik...";

QComboBox* MakeList(QWidget* parent, const QRect& rect) {
    auto* list = new QComboBox(parent);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);  // typing never adds or selects an item
    list->setGeometry(rect.x(), rect.y(), rect.width(), list->sizeHint().height());
    return list;
}

void SelectByData(QComboBox* list, int value) {
    list->setCurrentIndex(list->findData(value));
    if (list->currentIndex() < 0) list->setEditText(QString());
}

}  // namespace

CBrenvikDlg::CBrenvikDlg(QWidget* parent) : QDialog(parent), m_hIcon(BrenvikIcon(32)) {
    setWindowTitle("Brenvik");
    setFixedSize(DialogRect(0, 0, 307, 119).size());

    auto* frame = new QGroupBox(this);
    frame->setGeometry(DialogRect(13, 17, 64, 64));
    auto* picture = new QLabel(this);
    picture->setPixmap(BrenvikPicture());
    picture->setGeometry(DialogRect(14, 22, 63, 58));
    picture->setAlignment(Qt::AlignCenter);

    auto* modes = new QGroupBox("Video modes : ", this);
    modes->setGeometry(DialogRect(83, 17, 208, 64));
    auto* devicesLabel = new QLabel("devices :", this);
    devicesLabel->setGeometry(DialogRect(94, 37, 30, 8).adjusted(0, -2, 10, 2));
    auto* modesLabel = new QLabel("modes :", this);
    modesLabel->setGeometry(DialogRect(94, 58, 26, 8).adjusted(0, -2, 10, 2));
    m_cbDevices = MakeList(this, DialogRect(133, 35, 145, 53));
    m_cbModes = MakeList(this, DialogRect(133, 56, 146, 65));

    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    ok->setGeometry(DialogRect(185, 94, 50, 14));
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setGeometry(DialogRect(241, 94, 50, 14));
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CBrenvikDlg::~CBrenvikDlg() = default;

void CBrenvikDlg::showEvent(QShowEvent* event) {
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

std::unique_ptr<CIniSection> CBrenvikDlg::MakeIni() {
    return std::unique_ptr<CIniSection>(new (std::nothrow) CIniSection(kIniFile, kSection));
}

bool CBrenvikDlg::OnInitDialog() {
    m_bInitialised = true;
    engine::EngineInit();
    if (!engine::EngineOpen(nullptr)) {
        char text[64];
        std::snprintf(text, sizeof text, "Couldn't open engine , Error(%d)", engine::ErrorGet());
        platform::MessageBox(text, "Brenvik", platform::MbOk | platform::MbIconError);
        return false;
    }
    m_pIni = MakeIni();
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
    if (m_cbDevices->currentIndex() < 0) return;
    const int device = m_cbDevices->currentData().toInt();
    if (m_cbModes->currentIndex() < 0) return;
    const int mode = m_cbModes->currentData().toInt();
    if (!m_pIni) m_pIni = MakeIni();
    if (!m_pIni) {
        platform::MessageBox("Error writing configuration !!!", "Brenvik", platform::MbOk);
    } else {
        m_pIni->WriteInt("VideoDevice", device);
        m_pIni->WriteInt("VideoMode", mode);
        m_pIni.reset();
    }
    QDialog::accept();
}

void CBrenvikDlg::OnSysCommand(unsigned id) {
    if ((id & 0xFFF0) == kIdmAboutBox) {
        CBrenvikAboutDlg about(this);
        about.exec();
    }
}

// The window manager owns the system menu here, so the About item lives in the dialog's
// own context menu.
void CBrenvikDlg::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_bAboutItem) return;
    QMenu menu(this);
    menu.addAction(kAboutText, this, [this] { OnSysCommand(kIdmAboutBox); });
    menu.exec(event->globalPos());
}
