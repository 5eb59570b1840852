#include "app/CCycleDlg.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <algorithm>

#include "app/CDataExchange.h"
#include "app/CTavrinoxDoc.h"
#include "setup/DialogUnits.h"

CCycleDlg::CCycleDlg(QWidget* parent) : CDataDialog(parent) {
    setWindowTitle("Cycle Selection");
    setFixedSize(DialogRect(0, 0, 348, 42).size());

    m_Slider = new QSlider(Qt::Horizontal, this);
    m_Slider->setTickPosition(QSlider::NoTicks);
    m_Slider->setGeometry(DialogRect(7, 4, 334, 15));
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    ok->setGeometry(DialogRect(193, 26, 26, 13));
    auto* cycleLabel = new QLabel("Cycle :", this);
    cycleLabel->setGeometry(DialogRect(121, 27, 22, 8).adjusted(0, -2, 0, 2));
    m_editCycle = new QLineEdit(this);
    m_editCycle->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_editCycle));
    m_editCycle->setAlignment(Qt::AlignRight);
    m_editCycle->setGeometry(DialogRect(148, 25, 35, 13));
    m_labelFrom = new QLabel("1", this);
    m_labelFrom->setGeometry(DialogRect(13, 21, 8, 8).adjusted(0, -2, 12, 2));
    m_labelTo = new QLabel("6000", this);
    m_labelTo->setGeometry(DialogRect(317, 21, 17, 8).adjusted(-8, -2, 0, 2));
    m_labelTo->setAlignment(Qt::AlignRight);

    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    // Dragging the thumb is the thumb-track code; every other move of the thumb is not.
    connect(m_Slider, &QSlider::sliderMoved, this, [this](int position) { OnHScroll(kThumbTrack, position); });
    connect(m_Slider, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove) OnHScroll(kOtherScroll, m_Slider->sliderPosition());
    });
    connect(m_Slider, &QSlider::sliderReleased, this, [this] {
        OnHScroll(kThumbPosition, m_Slider->sliderPosition());
        OnHScroll(kEndScroll, m_Slider->sliderPosition());
    });
    m_editCycle->installEventFilter(this);
}

void CCycleDlg::DoDataExchange(CDataExchange& dx) {
    dx.Text(m_labelFrom, m_strFrom, kMaxLabelChars);
    dx.Text(m_labelTo, m_strTo, kMaxLabelChars);
    dx.Text(m_editCycle, m_nCycle, 0, kMaxCycle);
}

bool CCycleDlg::OnInitDialog() {
    CDataDialog::OnInitDialog();
    const QSignalBlocker quiet(m_Slider);
    m_Slider->setRange(m_nMin, m_nMax);
    m_Slider->setValue(m_nCycle);
    return true;
}

void CCycleDlg::OnHScroll(int code, int position) {
    if (code == kThumbTrack) {
        if (m_pDocument) m_pDocument->GotoCycle(position);
        m_nCycle = std::min(position, m_nMax);
    }
    UpdateData(false);
}

void CCycleDlg::OnKillfocusCycle() {
    if (!UpdateData(true)) return;
    if (m_nCycle != m_Slider->value() && m_nCycle >= m_nMin && m_nCycle <= m_nMax) {
        const QSignalBlocker quiet(m_Slider);
        m_Slider->setValue(m_nCycle);
        if (m_pDocument) m_pDocument->GotoCycle(m_nCycle);
    }
}

bool CCycleDlg::eventFilter(QObject* watched, QEvent* event) {
    // A failed validation's message box takes the focus too: that loss is not reported again.
    if (watched == m_editCycle && event->type() == QEvent::FocusOut && isVisible() && !m_bInKillFocus) {
        m_bInKillFocus = true;
        OnKillfocusCycle();
        m_bInKillFocus = false;
    }
    return CDataDialog::eventFilter(watched, event);
}
