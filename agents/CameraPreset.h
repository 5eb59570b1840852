#pragma once

// One camera position of the director's table, sent to the cameraman of that number.
struct CameraPreset {
    int nCamera;
    float x;
    float y;
    float z;
    float pan;
    float tilt;
    float zoom;
};
