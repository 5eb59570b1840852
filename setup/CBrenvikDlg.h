#pragma once
#include <QComboBox>
#include <QDialog>
#include <QPixmap>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "setup/CIniSection.h"

// The setup dialog: lists the engine's rendering devices and video modes with the stored
// choice preselected, and writes the choice to "Tavrinox.ini" on OK.
class CBrenvikDlg : public QDialog {
public:
    static constexpr unsigned kIdmAboutBox = 0x0010;

    explicit CBrenvikDlg(QWidget* parent = nullptr);
    ~CBrenvikDlg() override;

    // Opens the engine far enough to enumerate, reads the settings and fills the lists.
    bool OnInitDialog();
    int FillVideoLists(int device, int mode);
    void OnOK();
    void OnSysCommand(unsigned id);

    // "800 x 600 x 32 " for a windowed mode, "... (Fullscreen)" for an exclusive one.
    static std::string FormatVideoMode(const engine::VideoMode& mode);

    QComboBox* m_cbDevices;
    QComboBox* m_cbModes;
    std::unique_ptr<CIniSection> m_pIni;

protected:
    void accept() override { OnOK(); }
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The settings accessor for "Tavrinox.ini", section "Settings"; none when it cannot be made.
    virtual std::unique_ptr<CIniSection> MakeIni();

private:

    QPixmap m_hIcon;
    bool m_bAboutItem = false;
    bool m_bInitialised = false;
};
