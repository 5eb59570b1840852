#pragma once
#include <string>

#include "app/CDataDialog.h"

class CTavrinoxDoc;
class QLabel;
class QLineEdit;
class QSlider;

// Lets the user jump to any cycle of the loaded match with a trackbar or by typing its
// number; the playback follows while the thumb is dragged and when the edit loses the focus.
// Cycles are numbered by their index in the store throughout: the edit, the labels and the
// trackbar all show indices.
class CCycleDlg : public CDataDialog {
public:
    // Scroll codes of a trackbar notification.
    static constexpr int kThumbPosition = 4;
    static constexpr int kThumbTrack = 5;
    static constexpr int kEndScroll = 8;
    static constexpr int kOtherScroll = 0;
    static constexpr int kMaxCycle = 20000;
    static constexpr int kMaxLabelChars = 5;

    explicit CCycleDlg(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnHScroll(int code, int position);
    void OnKillfocusCycle();

    CTavrinoxDoc* m_pDocument = nullptr;
    int m_nMin = 0;
    int m_nMax = 0;
    QSlider* m_Slider;
    std::string m_strFrom;
    std::string m_strTo;
    int m_nCycle = 0;

    QLineEdit* m_editCycle;
    QLabel* m_labelFrom;
    QLabel* m_labelTo;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    bool m_bCancelling = false;
};
