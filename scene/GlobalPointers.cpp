/*
 * Holds three plain pointers behind accessor pairs; a setter only replaces the address and never
 * deletes the former object, so ownership stays with the callers.
 */
#include "scene/GlobalPointers.h"

namespace {

CStadiumScene* g_pScene = nullptr;
CMAS_World* g_pWorld = nullptr;
CTavrinoxView* g_pView = nullptr;

}  // namespace

CStadiumScene* GetScene() { return g_pScene; }
void SetScene(CStadiumScene* scene) { g_pScene = scene; }
CMAS_World* GetWorld() { return g_pWorld; }
void SetWorld(CMAS_World* world) { g_pWorld = world; }
CTavrinoxView* GetView() { return g_pView; }
void SetView(CTavrinoxView* view) { g_pView = view; }
