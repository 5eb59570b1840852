// A lens-flare file as the stadium scene loads it, with the default data set's flare images,
// then drawn for a camera that looks at the sun, past it, and away from it.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/scene/Camera.h"
#include "engine/render/Texture.h"
#include "fuzz/FuzzTarget.h"
#include "render3d/LensFlare.h"
#include "tools/Overlays.h"

namespace {

using namespace engine;

struct View {
    std::unique_ptr<Raster> imageParent, image, zParent, z;
    std::unique_ptr<Frame> frame;
    std::unique_ptr<Camera> camera;
};

// A small camera raster keeps each draw cheap; the flare scales with its size.
std::unique_ptr<View> MakeView() {
    auto v = std::make_unique<View>();
    v->imageParent = Raster::Create(160, 120, 0, RasterType::Camera);
    v->image = Raster::Create(0, 0, 0, RasterType::Camera);
    v->zParent = Raster::Create(160, 120, 0, RasterType::ZBuffer);
    v->z = Raster::Create(0, 0, 0, RasterType::ZBuffer);
    if (!v->imageParent || !v->image || !v->zParent || !v->z) return nullptr;
    v->image->SubRaster(*v->imageParent, {0, 0, 160, 120});
    v->z->SubRaster(*v->zParent, {0, 0, 160, 120});
    v->frame = Frame::Create();
    v->camera = Camera::Create();
    v->camera->SetFrame(v->frame.get());
    v->camera->SetRaster(v->image.get());
    v->camera->SetZRaster(v->z.get());
    v->camera->SetViewWindow({0.5f, 0.375f});
    return v;
}

// The camera's view direction becomes at, its up as near the world's y as it can be.
void Aim(Frame& frame, glm::vec3 at) {
    at = glm::normalize(at);
    const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), at));
    glm::mat4& m = frame.GetMatrix();
    m[0] = glm::vec4(right, 0);
    m[1] = glm::vec4(glm::cross(at, right), 0);
    m[2] = glm::vec4(at, 0);
    m[3] = glm::vec4(0, 0, 0, 1);
}

View* Setup() {
    fuzz::QuietMessageBoxes();
    if (!fuzz::StartEngine() || !tools::WriteOverlays(fuzz::ScratchDir())) return nullptr;
    std::error_code ec;
    std::filesystem::create_directories(fuzz::ScratchDir() + "/misc", ec);
    if (ec) return nullptr;
    static std::unique_ptr<View> view = MakeView();
    return view.get();
}

// The flare reads its file and images below the working directory: the scratch folder, for
// one input only, so that the next input's path means what it meant.
class InScratchDir {
public:
    InScratchDir() : former_(std::filesystem::current_path(ec_)) {
        if (!ec_) std::filesystem::current_path(fuzz::ScratchDir(), ec_);
    }
    ~InScratchDir() {
        std::error_code ignored;
        std::filesystem::current_path(former_, ignored);
    }
    bool Entered() const { return !ec_; }

private:
    std::error_code ec_;
    std::filesystem::path former_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static View* view = Setup();
    // Textures stay read between inputs, so that each input costs only its own file.
    static std::vector<std::shared_ptr<Texture>> read;
    if (!view || !fuzz::WriteFile(fuzz::ScratchDir() + "/misc/flares.dat", data, size)) return 0;
    const InScratchDir inScratch;
    if (!inScratch.Entered()) return 0;
    LensFlare flare;
    if (LensFlareLoad(&flare, "misc\\flares.dat") && flare.enabled) {
        flare.sunPosition = glm::vec3(500, 100, 300);
        flare.sunDirection = glm::normalize(flare.sunPosition);
        const glm::vec3 looks[] = {flare.sunDirection, flare.sunDirection + glm::vec3(0.3f, -0.2f, 0),
                                   -flare.sunDirection};
        for (const glm::vec3& at : looks) {
            Aim(*view->frame, at);
            view->camera->Clear({0, 0, 0, 255}, ClearImage | ClearZ);
            view->camera->BeginUpdate();
            for (int i = 0; i < 3; ++i) LensFlareUpdate(&flare, view->camera.get(), 10);
            LensFlareGlare(&flare);
            LensFlareRender(&flare, view->camera.get());
            view->camera->EndUpdate();
        }
        for (int i = 0; i < flare.count; ++i)
            if (std::find(read.begin(), read.end(), flare.elements[i].texture) == read.end())
                read.push_back(flare.elements[i].texture);
    }
    LensFlareRelease(&flare);
    for (const auto& texture : read) TexDictionary::Current().Add(texture);
    return 0;
}
