#include "app/CTavrinoxView.h"

void CTavrinoxView::ResetCycle() {
    m_nLastCycle = -1;
    m_bFirstData = 1;
}
