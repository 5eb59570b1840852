#pragma once
#include <cmath>
#include <memory>

#include "common/Point2D.h"
#include "common/Point3D.h"
#include "matchdata/DisplayRecords.h"

namespace platform {
class Archive;
}
class CLog3DManager;
class CLogDocument;
class TLogPlayerV1;
class TLogPlayerV2;

// A record reader: has a log player parse a whole log, then fills match-store cycles from
// the player's records, with field metres turned into stadium world coordinates.
class CLogFormat {
public:
    CLogFormat(CLogDocument* document, CLog3DManager* manager) : m_pDocument(document), m_pManager(manager) {}
    virtual ~CLogFormat() = default;
    CLogFormat(const CLogFormat&) = delete;
    CLogFormat& operator=(const CLogFormat&) = delete;

    // Parses the log; the number of cycles found.
    virtual int Load(platform::Archive& ar);
    // Fills cycle index of the store; the index, or 0 when nothing was filled.
    virtual int FillCycle(int index, const ShowInfo2* frame);
    // Size of the show record this reader handles, -1 for none.
    virtual int FrameSize() { return -1; }
    // Deletes the log player.
    virtual void Release() {}

    int GetCount() const { return m_nCount; }

protected:
    CLogDocument* m_pDocument;
    CLog3DManager* m_pManager;
    int m_nCount = 0;
};

// Reads version-1 show records: raw version-1 logs, "ULG" version 2 and "LOG" files.
class CLogFormatV1 : public CLogFormat {
public:
    CLogFormatV1(CLogDocument* document, CLog3DManager* manager);
    ~CLogFormatV1() override;

    int Load(platform::Archive& ar) override;
    int FillCycle(int index, const ShowInfo2* frame) override;
    int FrameSize() override { return static_cast<int>(sizeof(ShowInfo)); }
    void Release() override;

    TLogPlayerV1* GetPlayer() const { return m_pPlayer.get(); }

private:
    std::unique_ptr<TLogPlayerV1> m_pPlayer;
};

// Reads "ULG" version-3 logs, and stores a live show record (host order) as a cycle.
class CLogFormatV2 : public CLogFormat {
public:
    CLogFormatV2(CLogDocument* document, CLog3DManager* manager);
    ~CLogFormatV2() override;

    int Load(platform::Archive& ar) override;
    // With a frame (live): positions only; scores, play mode and names are the caller's.
    int FillCycle(int index, const ShowInfo2* frame) override;
    int FrameSize() override { return static_cast<int>(sizeof(ShowInfo2)); }
    void Release() override;

    TLogPlayerV2* GetPlayer() const { return m_pPlayer.get(); }

private:
    std::unique_ptr<TLogPlayerV2> m_pPlayer;
};

// Stadium world coordinates of field metres, and facing directions in world degrees.
constexpr float kWorldScaleX = 3.0441177f;  // 103.5 / 34
constexpr float kWorldScaleZ = 3.047619f;   // 64 / 21
constexpr float kWorldHeight = 128.5f;
inline void FieldToWorld(double x, double y, CPoint3D& world, CPoint2D& field) {
    field = CPoint2D(static_cast<float>(x), static_cast<float>(y));
    world = CPoint3D(static_cast<float>(950.0 + static_cast<double>(kWorldScaleX) * x), kWorldHeight,
                     static_cast<float>(737.0 + static_cast<double>(kWorldScaleZ) * y));
}
// v brought into -half..half by as many whole turns as it lies beyond, taken at once: a
// log's angle can be thousands of turns off. One turn off, the common case, needs no division.
inline double WrapTurns(double v, double half, double turn) {
    if (v > half) v -= v - half <= turn ? turn : turn * std::ceil((v - half) / turn);
    if (v < -half) v += -half - v <= turn ? turn : turn * std::ceil((-half - v) / turn);
    return v;
}
// 90 - angle in degrees, brought into -180..180.
inline double WorldDirection(double serverDegrees) { return WrapTurns(90.0 - serverDegrees, 180.0, 360.0); }
// A version-2 body angle (radians) brought into -pi..pi, in degrees; pi, 2 pi and the degrees
// per radian are taken at single precision.
inline double BodyAngleDegrees(double radians) {
    constexpr double kPi = static_cast<double>(3.1415927f);
    constexpr double kTwoPi = static_cast<double>(6.2831855f);
    return WrapTurns(radians, kPi, kTwoPi) * kDegreesPerRadian;
}
