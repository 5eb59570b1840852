#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/Point2D.h"
#include "common/Point3D.h"
#include "matchdata/SharedText.h"

// The objects that make up one cycle of the match store. A new object is all zero.

class CCycleInfo {
public:
    // Stores the board and a copy of the text.
    void SetMessage(std::int16_t board, std::string_view text) {
        m_nBoard = board;
        m_strMessage = SharedText(text);
    }
    // Stores the board and a text kept elsewhere (the log player's), without copying it.
    void SetMessage(std::int16_t board, SharedText text) {
        m_nBoard = board;
        m_strMessage = std::move(text);
    }
    // The referee's calls among the cycle's messages (what the heads-up display shows).
    void SetRefereeCalls(SharedText calls) { m_strRefereeCalls = std::move(calls); }
    // Room for a play mode the name table lacks, written as its number.
    using PlayModeNumber = char[12];
    // The name of a play mode; a mode the table lacks is written into number as its number,
    // and the result points there.
    static const char* PlayModeName(int mode, PlayModeNumber& number);
    const char* GetPlayModeName(PlayModeNumber& number) const { return PlayModeName(m_nPlayMode, number); }
    std::string GetMessage() const { return m_strMessage.str(); }

    static constexpr int kPlayModes = 52;

    int m_nPlayMode = 0;      // the server's play-mode number
    std::int16_t m_nBoard = 0;  // message board of the cycle's message
    SharedText m_strMessage;
    SharedText m_strRefereeCalls;
};

class CTeamInfo {
public:
    static constexpr int kNameSize = 32;

    char m_szName[kNameSize] = {};  // NUL-terminated; used in cycle 0 only
    int m_nScore = 0;
};

class CBallState {
public:
    CPoint3D m_WorldPos{0.0f, 0.0f, 0.0f};  // stadium world coordinates
    CPoint2D m_FieldPos;                    // server metres, unmirrored
};

class CPlayerState {
public:
    CPoint3D m_WorldPos{0.0f, 0.0f, 0.0f};
    CPoint2D m_FieldPos;
    float m_fDirection = 0.0f;  // world degrees, -180..180
    int m_nState = 0;           // the server's state word, sign-extended
};
