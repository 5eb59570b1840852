#pragma once

class CMAS_World;
class CStadiumScene;
class CTavrinoxView;

// The process-wide pointers to the stadium scene, the agent world and the view. Each getter
// answers null until its setter has run. User-interface thread only.
CStadiumScene* GetScene();
void SetScene(CStadiumScene* scene);
CMAS_World* GetWorld();
void SetWorld(CMAS_World* world);
CTavrinoxView* GetView();
void SetView(CTavrinoxView* view);
