#pragma once
#include <cstdint>

class CMAS_Agent;

// An integer parameter of a message that may carry a pointer instead (a sound file name, an
// agent, a record). std::intptr_t holds either without loss; MsgParamOf and MsgPointer convert.
using MsgParam = std::intptr_t;

template <typename T>
MsgParam MsgParamOf(T* pointer) {
    return reinterpret_cast<MsgParam>(pointer);
}

template <typename T>
T* MsgPointer(MsgParam value) {
    return reinterpret_cast<T*>(value);
}

// Message types. 1 to 21 go to an agent's ProcessMessage, 1001 to 1005 to the world's sound
// handler.
enum CMAS_MessageType : int {
    MSG_START = 1,
    MSG_STOP = 2,
    MSG_GET_BALL_POSITION = 3,
    MSG_SET_BALL_POSITION = 4,
    MSG_CAMERA_SCORE = 5,
    MSG_STATS_RECORD = 6,
    MSG_STATS_RESET = 7,
    MSG_STATS_DISPLAY = 8,
    MSG_FORCE_CAMERA = 9,
    MSG_CAMERA_PRESET = 10,
    MSG_RESET_CAMERAS = 11,
    MSG_AUTO_CAMERA = 12,
    MSG_AUTO_ZOOM = 13,
    MSG_CAMERAMAN_REGISTER = 14,
    MSG_PAN_OFFSET = 15,
    MSG_TILT_OFFSET = 16,
    MSG_ZOOM_OFFSET = 17,
    MSG_GOAL_REPLAY = 18,
    MSG_ACTIVATE = 19,
    MSG_SHOW_BOXES = 20,
    MSG_SHOW_WIRES = 21,
    MSG_SOUND_BASE = 1000,
    MSG_SND_PLAY = 1001,
    MSG_SND_LOOP = 1004,
    MSG_SND_STOP = 1005,
};

// A message between agents. The message service owns the record; a handler sees it only for
// the duration of its ProcessMessage call and copies what it needs.
class CMAS_Message {
public:
    static constexpr int kFlagFree = 0x100;
    static constexpr int kFlagCancelled = 0x10;

    CMAS_Agent* m_pReceiver = nullptr;
    CMAS_Agent* m_pSender = nullptr;
    int m_nType = 0;
    MsgParam m_nP1 = 0;
    MsgParam m_nP2 = 0;
    float m_fP3 = 0.0f;
    float m_fP4 = 0.0f;
    int m_nId = 0;
    int m_nFlags = 0;
};
