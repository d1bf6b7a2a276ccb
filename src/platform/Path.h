// Paths that vehicles follow: a smooth curve through control points, read by arc length, and
// the animator that moves an object along one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Behaviour.h"

// A Catmull-Rom curve through world-space control points. The parameter runs 0..1 over the
// curve's length, so equal parameter steps are equal distances.
class Path : public Component {
public:
    void setPoints(std::vector<Vec3> points);
    const std::vector<Vec3>& points() const { return points_; }
    float length() const { return length_; }
    uint64_t version() const { return version_; }  // changes with every setPoints
    Vec3 position(float t) const;
    Vec3 tangent(float t) const;  // unit direction of travel
    // +z along the direction of travel, +y up.
    Quat orientation(float t) const;
    // The same answers, for a reader that moves along the path a little at a time: `hint` keeps
    // its place in the arc-length table from call to call, so the place is found by a step or
    // two from there instead of a search. Any hint value is safe (start with 0).
    Vec3 position(float t, size_t& hint) const;
    Vec3 tangent(float t, size_t& hint) const;
    Quat orientation(float t, size_t& hint) const;
    // position(t, hint) and tangent(t, hint) together (one pass over the checks and the table),
    // the same answers to the bit.
    void placement(float t, size_t& hint, Vec3& at, Vec3& ahead) const;
    // How far position(u) can be from position(from) for any u between `from` and `to` (either
    // order), at most: the curve's own length over that stretch, bounded from above. Infinite
    // when either is not a number.
    float reach(float from, float to) const;
    float reach(float from, float to, size_t& hint) const;  // hint as for position()
    // Evenly spaced samples along the curve, `step` world units apart (ends included).
    std::vector<Vec3> sample(float step) const;

private:
    // The cubic of one segment: 0.5 * (c[0] + c[1] u + c[2] u^2 + c[3] u^3).
    struct Cubic {
        Vec3 c[4];
    };
    Vec3 curve(size_t segment, float u) const;
    // position() of a path of two points or more, for t already within 0..1.
    Vec3 pointAt(float t, size_t& hint) const;
    // tangent()'s difference step on this path.
    float tangentStep() const { return length_ > 0 ? std::min(0.01f, 0.05f / length_ * 10.0f) : 0.01f; }
    Vec3 tangentBetween(float t, size_t& hint) const;  // tangent() of a path of two points or more
    // The first entry of the arc-length table at or past `d` (std::lower_bound's answer),
    // looked for from `hint` first.
    size_t tableIndex(float d, size_t hint) const;
    float parameterAt(float distance, size_t* segment, size_t& hint) const;
    std::vector<Vec3> points_;
    std::vector<Cubic> cubics_;
    // Arc-length table: cumulative length at fixed sub-steps of each segment.
    std::vector<float> cumulative_;
    // Per table entry k, an upper bound of the curve's length from the start to that entry.
    std::vector<double> reachTo_;
    double reachSlack_ = 0;  // added to reach() for the rounding of position()
    static constexpr int kSubsteps = 32;
    float length_ = 0;
    uint64_t version_ = 0;
};

class PathAnimator : public Behaviour {
public:
    enum class WrapMode { Loop, Clamp, PingPong };
    Ref<Path> path;
    float speed = 0;       // path parameter per second
    float passedTime = 0;  // parameter covered so far
    float offset = 0;
    WrapMode wrapMode = WrapMode::Clamp;

    void setPath(Path* p) { path = p; }
    // Places the object on the path for the current passedTime.
    void place();
    void Start() override { place(); }
    void Update() override;
    // Its place in the path's table as of the last placement: a good hint for readers of
    // nearby parameters of the same path.
    size_t hint() const { return hint_; }
    // Runs after the scripts that set its speed in the same frame.
    int executionOrder() const override { return 1000; }

private:
    // The last placement: a vehicle standing in a queue is placed at the same parameter of the
    // same curve frame after frame, and its transform has not moved since.
    const Path* placedPath_ = nullptr;
    uint64_t placedPathVersion_ = 0;
    uint32_t placedAt_ = 0;  // the parameter's bits
    uint64_t placedStamp_ = 0;
    size_t hint_ = 0;  // its place in the path's table, see Path::position
    // A vehicle on a straight stretch keeps its heading: the last turn worked out for it.
    Vec3 lastTangent_{0.0f};
    Quat lastOrientation_{1, 0, 0, 0};
    bool haveOrientation_ = false;
};
