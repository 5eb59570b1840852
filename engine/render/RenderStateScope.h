#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "engine/render/RenderState.h"

namespace engine {

// Remembers the given render states and sets them back when it goes out of scope, so that
// a drawing helper can set what it needs without disturbing its caller.
class RenderStateScope {
public:
    RenderStateScope(std::initializer_list<int> states) {
        for (int state : states) {
            if (count_ == saved_.size()) break;
            std::uintptr_t value = 0;
            if (RenderStateGet(state, value)) saved_[count_++] = {state, value};
        }
    }
    ~RenderStateScope() {
        for (std::size_t i = 0; i < count_; ++i) RenderStateSet(saved_[i].first, saved_[i].second);
    }
    RenderStateScope(const RenderStateScope&) = delete;
    RenderStateScope& operator=(const RenderStateScope&) = delete;

private:
    std::array<std::pair<int, std::uintptr_t>, 16> saved_{};
    std::size_t count_ = 0;
};

// For drawing over the picture: no Z test or Z write, blending by alpha, vertex alpha on,
// no fog. Those states and the texture raster and filter are put back when it goes.
class OverlayStateScope {
public:
    OverlayStateScope() {
        RenderStateSet(RsZTestEnable, 0);
        RenderStateSet(RsZWriteEnable, 0);
        RenderStateSet(RsVertexAlphaEnable, 1);
        RenderStateSet(RsSrcBlend, BlendSrcAlpha);
        RenderStateSet(RsDestBlend, BlendInvSrcAlpha);
        RenderStateSet(RsFogEnable, 0);
    }

private:
    RenderStateScope scope_{RsTextureRaster, RsTextureFilter, RsZTestEnable, RsZWriteEnable,
                            RsVertexAlphaEnable, RsSrcBlend, RsDestBlend, RsFogEnable};
};

}  // namespace engine
