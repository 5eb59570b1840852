#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Raster.h"

namespace engine {

// A named image on the GPU. Materials hold it by shared reference; the dictionary it was
// read into holds one more until the texture is destroyed or the engine stops.
class Texture : public std::enable_shared_from_this<Texture> {
public:
    static std::shared_ptr<Texture> Create(std::string name, std::unique_ptr<Raster> raster);
    const std::string& GetName() const { return name_; }
    const std::string& GetMaskName() const { return mask_; }
    Raster* GetRaster() const { return raster_.get(); }
    // The stream's filter and addressing word (filter mode in bits 0-7, U and V addressing).
    std::uint32_t filterAddressing = 0x1102;

private:
    friend std::shared_ptr<Texture> TextureRead(const std::string&, const std::string&);
    Texture() = default;
    std::string name_;
    std::string mask_;
    std::unique_ptr<Raster> raster_;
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
