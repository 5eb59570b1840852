#pragma once
#include <memory>
#include <string>

#include "engine/scene/Camera.h"
#include "engine/scene/Clump.h"
#include "engine/scene/World.h"

// Engine helpers shared by the models and the graphics frame. None shows a message: a
// failure comes back as a null or 0 result.

// The folder of a model's textures: the name up to its last dot (never the first
// character), followed by "/". folder holds 256 bytes; longer names are cut. Always 1.
int GetTextureFolder(const char* fileName, char* folder);
// Makes the texture folder of the file the engine's image search path. Always 1.
int SetImagePathFromFile(const char* fileName);

// The clump of the model file; the model read last is kept, and a load of the same file,
// its bytes and time unchanged, while its textures are still current copies it instead of
// reading the model again.
std::unique_ptr<engine::Clump> LoadClump(const char* fileName);
// Drops the model kept by LoadClump, before the engine stops.
void ForgetLoadedClump();
std::unique_ptr<engine::World> LoadWorld(const char* fileName);

int CameraAddToWorld(engine::World* world, engine::Camera* camera);
int CameraRemoveFromWorld(engine::World* world, engine::Camera* camera);
int ClumpOffsetByWorldOrigin(engine::World* world, engine::Clump* clump);

// The texture from the current dictionary, or read from the folder with the mask (none
// when empty). The image search path becomes folder followed by "\".
engine::Texture* TextureFindOrRead(const std::string& folder, const std::string& name, const std::string& maskName);

// Match mode 0: the texture's name equals oldName with case; else its first characters
// equal oldName without regard to case.
void ClumpReplaceTexture(engine::Clump* clump, const char* folder, const char* oldName, const char* newName,
                         const char* maskName, int matchMode);
void WorldReplaceTexture(engine::World* world, const char* folder, const char* oldName, const char* newName,
                         int matchMode);
void ClumpSetTexture(engine::Clump* clump, const std::string& folder, const std::string& name);

engine::Atomic* ClumpGetFirstAtomic(engine::Clump* clump);
int AtomicGetBoundingBox(engine::Atomic* atomic, engine::BBox* box);
int ClumpGetBoundingBox(engine::Clump* clump, engine::BBox* box);
// Yellow box lines and cyan triangle edges, through the atomic's world matrix, into the
// camera in update. Both share one static buffer of 10,000 vertices.
void AtomicDrawBoundingBox(engine::Atomic* atomic, const engine::BBox* box);
void AtomicDrawWireframe(engine::Atomic* atomic);
