#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Raster.h"

namespace engine {

// A named image on the GPU. Materials hold it by shared reference; the dictionary it was
// read into holds one more until the texture is destroyed or the engine stops.
class Texture : public std::enable_shared_from_this<Texture> {
public:
    static std::shared_ptr<Texture> Create(std::string name, std::unique_ptr<Raster> raster);
    const std::string& GetName() const { return name_; }
    const std::string& GetMaskName() const { return mask_; }
    Raster* GetRaster() const { return raster_.get(); }
    // The stream's filter and addressing word: filter mode in bits 0-7 (1 nearest, 2 linear,
    // 3-6 mipmapped), U addressing in bits 8-11 and V in 12-15 (1 wrap, 2 mirror, 3 clamp).
    // A texture read from an image file filters linearly within the nearest mipmap (5) and
    // wraps.
    std::uint32_t GetFilterAddressing() const { return filterAddressing_; }
    void SetFilterAddressing(std::uint32_t word);

private:
    friend std::shared_ptr<Texture> TextureRead(const std::string&, const std::string&);
    Texture() = default;
    std::string name_;
    std::string mask_;
    std::unique_ptr<Raster> raster_;
    std::uint32_t filterAddressing_ = 0x1105;
};

// The current set of loaded textures, looked up by name without regard to case.
class TexDictionary {
public:
    static TexDictionary& Current();
    Texture* FindNamedTexture(const std::string& name) const;
    void Add(std::shared_ptr<Texture> texture);
    void Remove(const Texture* texture);
    void Clear();
    std::size_t Size() const { return textures_.size(); }

private:
    std::vector<std::shared_ptr<Texture>> textures_;
};

// The named texture from the current dictionary, or else read from the image search path
// ("name.bmp" or ".png" in any letter case) and added to it. With a mask name, the mask
// image's max(red, green, blue) becomes the alpha; without one the texture is opaque.
std::shared_ptr<Texture> TextureRead(const std::string& name, const std::string& maskName);
// Takes the texture out of the dictionary; materials that hold it keep it.
void TextureDestroy(Texture* texture);

}  // namespace engine
