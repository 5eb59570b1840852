/*
 * Textures are shared objects that own one raster each, and a single dictionary finds them again
 * by name. TextureRead asks the dictionary first, decodes an image on a miss and adds the result,
 * so repeated reads of one name share one object. Taking a texture out drops just the dictionary's
 * reference.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cctype>

#include "engine/render/Context.h"

namespace engine {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values. Comparing
// the sizes first keeps std::equal from reading past the end of b.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

}  // namespace

std::shared_ptr<Texture> Texture::Create(std::string name, std::unique_ptr<Raster> raster) {
    std::shared_ptr<Texture> t(new Texture());
    t->name_ = std::move(name);
    t->raster_ = std::move(raster);
    return t;
}

void Texture::SetFilterAddressing(std::uint32_t word) {
    filterAddressing_ = word;
    // The default word 0x1105 unpacks to filter 5 and addressing 1 for both U and V.
    if (raster_) raster_->SetSampling(static_cast<int>(word & 0xFF), static_cast<int>((word >> 8) & 0xF),
                                      static_cast<int>((word >> 12) & 0xF));
}

TexDictionary& TexDictionary::Current() {
    static TexDictionary dictionary;
    return dictionary;
}

Texture* TexDictionary::FindNamedTexture(const std::string& name) const {
    for (const auto& t : textures_)
        if (SameIgnoringCase(t->GetName(), name)) return t.get();
    return nullptr;
}

void TexDictionary::Add(std::shared_ptr<Texture> texture) {
    if (texture && std::find(textures_.begin(), textures_.end(), texture) == textures_.end())
        textures_.push_back(std::move(texture));
}

void TexDictionary::Remove(const Texture* texture) {
    textures_.erase(std::remove_if(textures_.begin(), textures_.end(),
                                   [texture](const auto& t) { return t.get() == texture; }),
                    textures_.end());
}

void TexDictionary::Clear() { textures_.clear(); }

// The lookup goes by name alone, so maskName matters on a miss only. A texture already listed is
// found even while the engine is not started.
std::shared_ptr<Texture> TextureRead(const std::string& name, const std::string& maskName) {
    if (Texture* found = TexDictionary::Current().FindNamedTexture(name)) return found->shared_from_this();
    if (!EngineStarted()) return nullptr;
    Image image;
    if (!ReadMaskedImage(ImageGetPath(), name, maskName, image)) return nullptr;
    auto raster = Raster::FromImage(image);
    if (!raster) return nullptr;
    std::shared_ptr<Texture> t(new Texture());
    t->name_ = name;
    t->mask_ = maskName;
    t->raster_ = std::move(raster);
    TexDictionary::Current().Add(t);
    return t;
}

void TextureDestroy(Texture* texture) { TexDictionary::Current().Remove(texture); }

}  // namespace engine
