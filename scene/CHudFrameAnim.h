#pragma once
#include <cstdint>

class CGraphics;
class CRwCamera;

// A rectangle in raster pixels.
struct HudRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const HudRect&) const = default;
};

// The transition frame over the picture when a goal replay starts or ends: a rectangle
// outline that closes from an outer to an inner rectangle (mode 1) or opens from the inner
// to the outer one (any other mode), one step per interval.
class CHudFrameAnim {
public:
    explicit CHudFrameAnim(CGraphics* graphics);

    void Set(const HudRect& outer, const HudRect& inner, int mode, int step, std::uint32_t interval);
    // Advances when the interval has passed and draws; nothing while idle. colour: 0xRRGGBB.
    void StepAndDraw(CRwCamera* camera, unsigned colour);

    CGraphics* m_pGraphics;
    HudRect m_rcCurrent;
    HudRect m_rcOuter;
    HudRect m_rcInner;
    int m_nStep = 1;
    std::uint32_t m_dwInterval = 15;
    int m_nFrame = -1;
    int m_nMode = 1;
    std::uint32_t m_dwTick = 0;

private:
    void Advance();
};
