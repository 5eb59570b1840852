#pragma once

// The monitor's view: copies the store's current cycle into the agents every tick and
// renders the stadium. The document reaches it through the global view pointer.
class CTavrinoxView {
public:
    // Makes the next tick copy the current cycle again and post the first-data start again.
    void ResetCycle();

    int m_bFirstData = 1;    // 1 until the first cycle with data has been copied
    int m_nLastCycle = -1;   // index of the cycle last copied into the agents; -1 = none
};
