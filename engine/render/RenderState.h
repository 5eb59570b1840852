#pragma once
#include <cstdint>

// Render states by the kit's numbers. Pointer-valued states (the texture raster, the fog
// table) pass the pointer as the value; the fog table's 256 bytes are copied when set.
namespace engine {

enum RenderStateId : int {
    RsTextureRaster = 1,
    RsZTestEnable = 6,
    RsShadeMode = 7,
    RsZWriteEnable = 8,
    RsTextureFilter = 9,
    RsSrcBlend = 10,
    RsDestBlend = 11,
    RsVertexAlphaEnable = 12,
    RsFogEnable = 14,
    RsFogColour = 15,
    RsFogTable = 18,
    RsAlphaPrimitiveBuffer = 19,
};

enum BlendFunction : int {
    BlendZero = 1,
    BlendOne = 2,
    BlendSrcColour = 3,
    BlendInvSrcColour = 4,
    BlendSrcAlpha = 5,
    BlendInvSrcAlpha = 6,
    BlendDestAlpha = 7,
    BlendInvDestAlpha = 8,
    BlendDestColour = 9,
    BlendInvDestColour = 10,
    BlendSrcAlphaSat = 11,
};

enum ShadeMode : int { ShadeFlat = 1, ShadeGouraud = 2 };
enum TextureFilter : int { FilterNearest = 1, FilterLinear = 2 };

// Fog colour packing: alpha << 24 | red << 16 | green << 8 | blue.
constexpr std::uint32_t PackColour(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
           static_cast<std::uint32_t>(g) << 8 | b;
}

bool RenderStateSet(int state, std::uintptr_t value);
bool RenderStateGet(int state, std::uintptr_t& value);

}  // namespace engine
