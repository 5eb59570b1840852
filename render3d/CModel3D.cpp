/*
 * Loads a clump from a file and moves, turns, scales, retextures, outlines and saves it. The
 * clump's frame holds the real transformation, while position and angles are kept beside it as
 * plain numbers, which the getters return and SetAngle uses to work out its turn. Load comes
 * first: the placing methods do nothing without a clump. The path it stores also tells the texture
 * methods which folder to use.
 */
#include "render3d/CModel3D.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/stream/Stream.h"
#include "render3d/EngineUtility.h"

using namespace engine;

namespace {

const glm::vec3 kAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

}  // namespace

CModel3D::CModel3D() { m_szPath[0] = '\0'; }

CModel3D::~CModel3D() { CModel3D::Destroy(); }

Clump* CModel3D::Load(const char* fileName) {
    // A name that does not fit the path is refused before anything changes.
    if (!fileName || std::strlen(fileName) >= sizeof m_szPath) return nullptr;
    // The previous clump is released even when the new one cannot be loaded; the stored path then
    // stays that of the last successful load.
    m_pClump = LoadClump(fileName);
    if (m_pClump) std::snprintf(m_szPath, sizeof m_szPath, "%s", fileName);
    return m_pClump.get();
}

void CModel3D::GetPosition(float& x, float& y, float& z) const {
    x = m_position[0];
    y = m_position[1];
    z = m_position[2];
}

void CModel3D::GetAngles(float& x, float& y, float& z) const {
    x = m_angles[0];
    y = m_angles[1];
    z = m_angles[2];
}

void CModel3D::SetPosition(float x, float y, float z) {
    if (!m_pClump) return;
    m_position[0] = x;
    m_position[1] = y;
    m_position[2] = z;
    // Replace discards what the frame held before, so repeated calls do not add up.
    m_pClump->GetFrame()->Translate({x, y, z}, Combine::Replace)->UpdateObjects();
}

void CModel3D::SetPlacement(float x, float y, float z, float angle) {
    if (!m_pClump) return;
    // The qualified name skips any override in a derived class. The position has to be set first,
    // because its Replace would wipe out a rotation applied earlier.
    CModel3D::SetPosition(x, y, z);
    m_angles[0] = 0;
    m_angles[1] = 0;
    m_angles[2] = angle;
    // X and Y angles are 0 at this point, so the matrix amounts to a turn about Z by the given
    // angle.
    glm::mat4 m = RotationMatrix(kAxes[1], m_angles[1]);
    MatrixRotate(m, kAxes[0], m_angles[0], Combine::Postcat);
    MatrixRotate(m, kAxes[2], m_angles[2], Combine::Postcat);
    // Precat puts the rotation ahead of the translation, so the model turns about its own origin
    // and stays at x, y, z.
    m_pClump->GetFrame()->Transform(m, Combine::Precat);
}

// Does not test the clump; the public methods do so before they get here. The recorded angles are
// left to Turn and SetAngle.
void CModel3D::Rotate(int axis, float d) {
    m_pClump->GetFrame()->Rotate(kAxes[axis], d, Combine::Precat)->UpdateObjects();
}

void CModel3D::Turn(int axis, float d) {
    for (int i = 0; i < 3; ++i) m_angles[i] = i == axis ? m_angles[i] + d : 0.0f;
    // Just the Y angle is wrapped, and by one turn at most: 350 + 20 becomes 10, but a step of 800
    // would stay above 360. The frame receives d unchanged.
    if (axis == 1) {
        if (m_angles[1] >= 360.0f)
            m_angles[1] -= 360.0f;
        else if (m_angles[1] < 0.0f)
            m_angles[1] += 360.0f;
    }
    Rotate(axis, d);
}

void CModel3D::RotateX(float d) {
    if (m_pClump) Turn(0, d);
}

void CModel3D::RotateY(float d) {
    if (m_pClump) Turn(1, d);
}

void CModel3D::RotateZ(float d) {
    if (m_pClump) Turn(2, d);
}

void CModel3D::SetAngle(int axis, float a) {
    // The frame is turned by the difference: from a recorded 30 to 90 it turns by 60. This must
    // precede the loop, which overwrites the recorded angle.
    Rotate(axis, a - m_angles[axis]);
    for (int i = 0; i < 3; ++i) m_angles[i] = i == axis ? a : 0.0f;
}

void CModel3D::SetAngleY(float a) {
    if (m_pClump) SetAngle(1, a);
}

void CModel3D::SetAngleZ(float a) {
    if (m_pClump) SetAngle(2, a);
}

// The scale multiplies what the frame already has: 2 followed by 3 gives 6, and 1 changes nothing.
int CModel3D::SetScale(float s) {
    if (!m_pClump) return 0;
    m_pClump->GetFrame()->Transform(ScaleMatrix({s, s, s}), Combine::Postcat);
    return 1;
}

// The result 1 means that a clump exists, not that it could be measured; when measuring fails the
// box stays all zero.
int CModel3D::GetBoundingBox(CBox3D& box) {
    if (!m_pClump) return 0;
    box.min = CPoint3D(0, 0, 0);
    box.max = CPoint3D(0, 0, 0);
    BBox measured{glm::vec3(0.0f), glm::vec3(0.0f)};
    if (ClumpGetBoundingBox(m_pClump.get(), &measured)) {
        box.min = CPoint3D(measured.inf.x, measured.inf.y, measured.inf.z);
        box.max = CPoint3D(measured.sup.x, measured.sup.y, measured.sup.z);
    }
    return 1;
}

// May be called repeatedly. Path, position and angles keep their values.
void CModel3D::Destroy() { m_pClump.reset(); }

std::string CModel3D::TextureFolder() const {
    char folder[256];
    GetTextureFolder(m_szPath, folder);
    return folder;
}

// Returns 1 whatever happens, so the caller cannot learn from it whether a texture was replaced.
int CModel3D::ReplaceTexture(const std::string& oldName, const std::string& newName, const std::string& maskName,
                             int matchMode) {
    ClumpReplaceTexture(m_pClump.get(), TextureFolder().c_str(), oldName.c_str(), newName.c_str(), maskName.c_str(),
                        matchMode);
    return 1;
}

int CModel3D::SetTexture(const std::string& name) {
    ClumpSetTexture(m_pClump.get(), TextureFolder(), name);
    return 1;
}

// Works on the clump's first atomic alone. A given box is drawn as it stands; with null the atomic
// is measured, and one without geometry counts as success with nothing drawn.
int CModel3D::DrawBoundingBox(const CBox3D* box) {
    Atomic* atomic = ClumpGetFirstAtomic(m_pClump.get());
    if (!atomic) return 0;
    BBox drawn;
    if (box) {
        drawn.sup = {box->max.x, box->max.y, box->max.z};
        drawn.inf = {box->min.x, box->min.y, box->min.z};
    } else {
        if (!atomic->geometry) return 1;
        AtomicGetBoundingBox(atomic, &drawn);
    }
    AtomicDrawBoundingBox(atomic, &drawn);
    return 1;
}

int CModel3D::DrawWireframe() {
    Atomic* atomic = ClumpGetFirstAtomic(m_pClump.get());
    if (!atomic) return 0;
    AtomicDrawWireframe(atomic);
    return 1;
}

int CModel3D::SaveDff(const char* fileName) {
    if (!m_pClump || !fileName) return 0;
    const std::size_t length = std::strlen(fileName);
    if (length < 3) return 0;
    // Compares the last three characters in either case and does not look for a dot: "goal.DFF"
    // and "goaldff" both pass. The test comes before the file is opened for writing, so a refused
    // name leaves no file behind.
    const char* ext = fileName + length - 3;
    if (std::tolower(static_cast<unsigned char>(ext[0])) != 'd' || std::tolower(static_cast<unsigned char>(ext[1])) != 'f' ||
        std::tolower(static_cast<unsigned char>(ext[2])) != 'f')
        return 0;
    auto stream = Stream::Open(fileName, Stream::Mode::Write);
    if (!stream) return 0;
    const bool written = m_pClump->StreamWrite(*stream);
    // Closed in a statement of its own so that it also happens after a failed write; success needs
    // both.
    const bool closed = stream->Close();
    return written && closed ? 1 : 0;
}
