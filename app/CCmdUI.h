#pragma once

// The enabled state and tick mark an update rule gives one menu item or accelerator.
struct CCmdUI {
    bool m_bEnabled = true;
    bool m_bChecked = false;
    void Enable(bool enabled = true) { m_bEnabled = enabled; }
    void SetCheck(bool checked = true) { m_bChecked = checked; }
};
