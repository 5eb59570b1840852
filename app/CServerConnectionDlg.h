#pragma once
#include <string>

#include "app/CDataDialog.h"

class QLineEdit;

// Asks for the soccer server's address and port (its channel) before the document connects.
class CServerConnectionDlg : public CDataDialog {
public:
    static constexpr int kMaxChannel = 9999;
    static constexpr int kMinTimeout = 2;
    static constexpr int kMaxTimeout = 30;
    static constexpr int kMaxServerChars = 255;

    explicit CServerConnectionDlg(QWidget* parent = nullptr);

    int m_nChannel = 0;
    int m_nTimeout = 0;
    std::string m_strServer;

    QLineEdit* m_editServer;
    QLineEdit* m_editChannel;
    QLineEdit* m_editTimeout;

protected:
    void DoDataExchange(CDataExchange& dx) override;
};
