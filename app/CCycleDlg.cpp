#include "app/CCycleDlg.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "app/CDataExchange.h"
#include "app/CTavrinoxDoc.h"
#include "qtglue/DialogUnits.h"

// The trackbar spans the dialog; below it the range's ends sit under its ends, with the
// cycle's edit and OK between them. Widths are dialog units of the dialog's font.
CCycleDlg::CCycleDlg(QWidget* parent) : CDataDialog(parent) {
    setWindowTitle("Cycle Selection");

    m_Slider = new QSlider(Qt::Horizontal);
    m_Slider->setTickPosition(QSlider::NoTicks);
    m_Slider->setMinimumWidth(DialogUnitsX(*this, 334));
    m_labelFrom = new QLabel("1");
    m_labelTo = new QLabel("6000");
    m_labelTo->setAlignment(Qt::AlignRight);
    m_editCycle = new QLineEdit;
    // The pattern admits digits or nothing at all, so the field can be emptied while typing.
    m_editCycle->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_editCycle));
    m_editCycle->setAlignment(Qt::AlignRight);
    m_editCycle->setFixedWidth(DialogUnitsX(*this, 35));
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);

    auto* cycle = new QHBoxLayout;
    cycle->addWidget(new QLabel("Cycle :"));
    cycle->addWidget(m_editCycle);
    cycle->addSpacing(DialogUnitsX(*this, 10));
    cycle->addWidget(ok);
    auto* row = new QGridLayout;
    row->addWidget(m_labelFrom, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    row->addLayout(cycle, 0, 1);
    row->addWidget(m_labelTo, 0, 2, Qt::AlignRight | Qt::AlignTop);
    row->setColumnStretch(0, 1);
    row->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_Slider);
    layout->addLayout(row);

    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    // Dragging the thumb is the thumb-track code; every other move of the thumb is not.
    connect(m_Slider, &QSlider::sliderMoved, this, [this](int position) { OnHScroll(kThumbTrack, position); });
    connect(m_Slider, &QSlider::actionTriggered, this, [this](int action) {
        // Qt emits this signal before value() changes, so the new place is read from
        // sliderPosition(). Drags are left out because sliderMoved already reports them.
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
    // This limit is fixed at 20000; the loaded match's own range is tested in OnKillfocusCycle.
    dx.Text(m_editCycle, m_nCycle, 0, kMaxCycle);
}

bool CCycleDlg::OnInitDialog() {
    CDataDialog::OnInitDialog();
    const QSignalBlocker quiet(m_Slider);
    // The range must come before the value, which the slider clips to its current range: with Qt's
    // default of 0 to 99, cycle 3000 would end up as 99.
    m_Slider->setRange(m_nMin, m_nMax);
    m_Slider->setValue(m_nCycle);
    return true;
}

void CCycleDlg::OnHScroll(int code, int position) {
    // Dragging alone changes the cycle and moves the playback; other codes just rewrite the labels
    // and the edit from m_nCycle.
    if (code == kThumbTrack) {
        if (m_pDocument) m_pDocument->GotoCycle(position);
        m_nCycle = std::min(position, m_nMax);
    }
    UpdateData(false);
}

void CCycleDlg::OnKillfocusCycle() {
    if (!UpdateData(true)) return;
    // With a range of 0 to 3000, typing 4000 moves neither the trackbar nor the playback, and
    // neither does the number the trackbar already shows.
    if (m_nCycle != m_Slider->value() && m_nCycle >= m_nMin && m_nCycle <= m_nMax) {
        const QSignalBlocker quiet(m_Slider);
        m_Slider->setValue(m_nCycle);
        if (m_pDocument) m_pDocument->GotoCycle(m_nCycle);
    }
}

bool CCycleDlg::eventFilter(QObject* watched, QEvent* event) {
    // A failed validation's message box takes the focus, whether OK or the edit's own loss
    // of the focus brought it: that loss is not validated again.
    if (watched == m_editCycle && event->type() == QEvent::FocusOut && isVisible() && !IsValidating() && !m_bCancelling)
        OnKillfocusCycle();
    return CDataDialog::eventFilter(watched, event);
}

// Cancel closes without a word: the edit losing the focus as the dialog goes is no move.
void CCycleDlg::reject() {
    m_bCancelling = true;
    CDataDialog::reject();
    m_bCancelling = false;
}
