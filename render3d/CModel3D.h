#pragma once
#include <memory>
#include <string>

#include "common/Box.h"
#include "engine/scene/Clump.h"

// A model read from a DFF file: it owns its clump, places, turns and scales it, swaps its
// textures by name and draws its box and wire mesh for debugging.
class CModel3D {
public:
    CModel3D();
    virtual ~CModel3D();
    CModel3D(const CModel3D&) = delete;
    CModel3D& operator=(const CModel3D&) = delete;

    virtual engine::Clump* Load(const char* fileName);
    virtual void GetPosition(float& x, float& y, float& z) const;
    virtual void SetPosition(float x, float y, float z);
    virtual void SetPlacement(float x, float y, float z, float angle);
    virtual void RotateX(float d);
    virtual void RotateY(float d);
    virtual void RotateZ(float d);
    virtual void SetAngleY(float a);
    virtual void SetAngleZ(float a);
    virtual int SetScale(float s);
    virtual int GetBoundingBox(CBox3D& box);
    virtual void Destroy();
    virtual int ReplaceTexture(const std::string& oldName, const std::string& newName, const std::string& maskName,
                               int matchMode);
    virtual int SetTexture(const std::string& name);
    virtual int DrawBoundingBox(const CBox3D* box);
    virtual int DrawWireframe();
    virtual int SaveDff(const char* fileName);

    engine::Clump* GetClump() const { return m_pClump.get(); }
    const char* GetPath() const { return m_szPath; }
    void GetAngles(float& x, float& y, float& z) const;

private:
    void Rotate(int axis, float d);  // the clump's frame only
    // The angle of the axis grows by d (the Y angle kept in range), the others become 0.
    void Turn(int axis, float d);
    void SetAngle(int axis, float a);
    std::string TextureFolder() const;

    char m_szPath[256];
    std::unique_ptr<engine::Clump> m_pClump;
    float m_position[3] = {0, 0, 0};
    float m_angles[3] = {0, 0, 0};
};
