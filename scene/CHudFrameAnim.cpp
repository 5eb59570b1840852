/*
 * Moves a rectangle between two others and draws its outline while the run lasts. Set starts a run
 * at frame 0, StepAndDraw calls Advance when the interval has passed, and Advance ends the run by
 * setting the frame to -1, after which nothing is drawn until the next Set.
 */
#include "scene/CHudFrameAnim.h"

#include "platform/TickCount.h"
#include "render3d/CGraphics.h"
#include "render3d/CRwCamera.h"

CHudFrameAnim::CHudFrameAnim(CGraphics* graphics) : m_pGraphics(graphics) {}

void CHudFrameAnim::Set(const HudRect& outer, const HudRect& inner, int mode, int step, std::uint32_t interval) {
    m_rcOuter = outer;
    m_rcInner = inner;
    m_nMode = mode;
    m_nStep = step;
    m_dwInterval = interval;
    m_nFrame = 0;
    m_dwTick = 0;
    m_rcCurrent = mode == 1 ? outer : inner;
}

void CHudFrameAnim::Advance() {
    // The offset comes from the frame number, not from the last rectangle: step 20 at frame 3
    // moves each edge by 60.
    const int d = m_nStep * m_nFrame;
    if (m_nMode == 1) {
        m_rcCurrent = {m_rcOuter.left + d, m_rcOuter.top + d, m_rcOuter.right - d, m_rcOuter.bottom - d};
        if (m_rcCurrent.left > m_rcInner.left || m_rcCurrent.top > m_rcInner.top) {
            m_rcCurrent = m_rcInner;
            m_nFrame = -1;
            return;
        }
    } else {
        m_rcCurrent = {m_rcInner.left - d, m_rcInner.top - d, m_rcInner.right + d, m_rcInner.bottom + d};
        if (m_rcCurrent.left < m_rcOuter.left || m_rcCurrent.top < m_rcOuter.top) {
            m_rcCurrent = m_rcOuter;
            m_nFrame = -1;
            return;
        }
    }
    ++m_nFrame;
}

void CHudFrameAnim::StepAndDraw(CRwCamera* camera, unsigned colour) {
    if (m_nFrame < 0) return;
    const std::uint32_t now = platform::GetTickCount();
    // Unsigned subtraction stays right when the tick counter wraps. Drawing follows Advance, so
    // the final rectangle is still shown once.
    if (now - m_dwTick >= m_dwInterval) {
        m_dwTick = now;
        Advance();
    }
    if (m_pGraphics && camera)
        m_pGraphics->DrawRect(camera->GetCamera(), m_rcCurrent.left, m_rcCurrent.top, m_rcCurrent.right,
                              m_rcCurrent.bottom, colour);
}
