#include "platform/Path.h"

#include <atomic>
#include <bit>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/World.h"

void Path::setPoints(std::vector<Vec3> points) {
    static std::atomic<uint64_t> versions{0};  // unique over every path, so a new path never passes for an old one
    version_ = ++versions;
    points_ = std::move(points);
    cubics_.clear();
    cumulative_.clear();
    reachTo_.clear();
    length_ = 0;
    if (points_.size() < 2) return;
    const size_t segments = points_.size() - 1;
    // Uniform Catmull-Rom through the control points; the end points are mirrored so the curve
    // starts and ends exactly at the first and last point.
    cubics_.reserve(segments);
    for (size_t s = 0; s < segments; ++s) {
        const Vec3 p1 = points_[s];
        const Vec3 p2 = points_[s + 1];
        const Vec3 p0 = s > 0 ? points_[s - 1] : p1 + (p1 - p2);
        const Vec3 p3 = s + 2 < points_.size() ? points_[s + 2] : p2 + (p2 - p1);
        cubics_.push_back(
            Cubic{{2.0f * p1, -p0 + p2, 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3, -p0 + 3.0f * p1 - 3.0f * p2 + p3}});
    }
    cumulative_.reserve(segments * kSubsteps + 1);
    cumulative_.push_back(0);
    Vec3 prev = points_[0];
    for (size_t s = 0; s < segments; ++s) {
        for (int k = 1; k <= kSubsteps; ++k) {
            const Vec3 p = curve(s, static_cast<float>(k) / kSubsteps);
            length_ += glm::length(p - prev);
            cumulative_.push_back(length_);
            prev = p;
        }
    }
    // Each sub-step's length is at most its parameter width times the largest speed of the cubic
    // over it: the speed at its middle plus half the width times the largest acceleration.
    reachTo_.reserve(cumulative_.size());
    reachTo_.push_back(0);
    reachSlack_ = 0;
    const double h = 1.0 / kSubsteps;
    for (const Cubic& k : cubics_) {
        const glm::dvec3 c1(k.c[1]), c2(k.c[2]), c3(k.c[3]);
        // The float curve's rounding grows with the size of the terms it adds up.
        const double terms = glm::length(glm::dvec3(k.c[0])) + glm::length(c1) + glm::length(c2) + glm::length(c3);
        reachSlack_ = std::max(reachSlack_, 1e-3 + 1e-5 * terms);
        const double accel = glm::length(c2) + 3.0 * glm::length(c3);
        for (int j = 0; j < kSubsteps; ++j) {
            const double m = (j + 0.5) * h;
            const double speed = 0.5 * glm::length(c1 + 2.0 * m * c2 + 3.0 * m * m * c3);
            reachTo_.push_back(reachTo_.back() + h * (speed + accel * h * 0.5));
        }
    }
}

float Path::reach(float from, float to) const {
    size_t hint = cumulative_.size();
    return reach(from, to, hint);
}

float Path::reach(float from, float to, size_t& hint) const {
    if (std::isnan(from) || std::isnan(to) || std::isnan(length_)) return std::numeric_limits<float>::infinity();
    if (points_.size() < 2) return 0.0f;
    const float a = std::clamp(std::min(from, to), 0.0f, 1.0f) * length_;
    const float b = std::clamp(std::max(from, to), 0.0f, 1.0f) * length_;
    const size_t last = cumulative_.size() - 1;
    // position() lands in sub-step idx-1 of the table index idx it finds (kept within 1..last).
    hint = tableIndex(a, hint);
    const size_t ia = std::clamp<size_t>(hint, 1, last);
    const size_t ib = std::clamp<size_t>(tableIndex(b, hint), 1, last);
    const double curve = reachTo_[ib] - reachTo_[ia - 1];
    return static_cast<float>(curve * 1.0001 + reachSlack_);
}

Vec3 Path::curve(size_t s, float u) const {
    const Cubic& k = cubics_[s];
    const float u2 = u * u, u3 = u2 * u;
    return 0.5f * (k.c[0] + k.c[1] * u + k.c[2] * u2 + k.c[3] * u3);
}

size_t Path::tableIndex(float d, size_t hint) const {
    // The table never falls: from the hint, gallop towards the answer until an entry on its far
    // side is met, then search the stretch between, which holds std::lower_bound's answer. A
    // table spoilt by a NaN length, or a NaN distance, is searched whole.
    const size_t n = cumulative_.size();
    const auto first = cumulative_.begin();
    if (hint < n && !std::isnan(length_) && !std::isnan(d)) {
        if (cumulative_[hint] < d) {
            size_t lo = hint, step = 1;  // cumulative_[lo] < d: the answer is past lo
            size_t hi = lo + step;
            while (hi < n && cumulative_[hi] < d) {
                lo = hi;
                step *= 2;
                hi = lo + step;
            }
            hi = std::min(hi, n);
            return static_cast<size_t>(std::lower_bound(first + static_cast<std::ptrdiff_t>(lo + 1),
                                                        first + static_cast<std::ptrdiff_t>(hi), d) -
                                       first);
        }
        size_t hi = hint, step = 1;  // !(cumulative_[hi] < d): the answer is hi or before it
        while (hi > 0) {
            const size_t lo = hi >= step ? hi - step : 0;
            if (cumulative_[lo] < d)
                return static_cast<size_t>(std::lower_bound(first + static_cast<std::ptrdiff_t>(lo + 1),
                                                            first + static_cast<std::ptrdiff_t>(hi), d) -
                                           first);
            hi = lo;
            step *= 2;
        }
        return 0;
    }
    return static_cast<size_t>(std::lower_bound(first, cumulative_.end(), d) - first);
}

float Path::parameterAt(float distance, size_t* segment, size_t& hint) const {
    // Returns the local parameter u within *segment for an arc-length distance.
    const float d = std::clamp(distance, 0.0f, length_);
    size_t idx = tableIndex(d, hint);
    hint = idx;
    if (idx == 0) idx = 1;
    if (idx >= cumulative_.size()) idx = cumulative_.size() - 1;
    const float c0 = cumulative_[idx - 1], c1 = cumulative_[idx];
    const float frac = c1 > c0 ? (d - c0) / (c1 - c0) : 0.0f;
    const size_t sub = idx - 1;  // substep index over the whole curve
    *segment = sub / kSubsteps;
    return (static_cast<float>(sub % kSubsteps) + frac) / kSubsteps;
}

Vec3 Path::position(float t) const {
    size_t hint = cumulative_.size();  // no place known: search
    return position(t, hint);
}

Vec3 Path::position(float t, size_t& hint) const {
    if (points_.empty()) return Vec3(0.0f);
    if (points_.size() == 1) return points_[0];
    return pointAt(std::clamp(t, 0.0f, 1.0f), hint);
}

Vec3 Path::pointAt(float t, size_t& hint) const {
    size_t seg;
    const float u = parameterAt(t * length_, &seg, hint);
    return curve(seg, u);
}

Vec3 Path::tangent(float t) const {
    size_t hint = cumulative_.size();
    return tangent(t, hint);
}

Vec3 Path::tangent(float t, size_t& hint) const {
    if (points_.size() < 2) return Vec3(0, 0, 1);
    return tangentBetween(t, hint);
}

Vec3 Path::tangentBetween(float t, size_t& hint) const {
    const float h = tangentStep();
    // Both ends already lie within 0..1, as position() would clamp them.
    const float a = std::clamp(t - h, 0.0f, 1.0f);
    const float b = std::clamp(t + h, 0.0f, 1.0f);
    const Vec3 pb = pointAt(b, hint);
    const Vec3 pa = pointAt(a, hint);
    Vec3 d = pb - pa;
    if (glm::length(d) < 1e-6f) d = points_.back() - points_.front();
    return glm::normalize(d);
}

void Path::placement(float t, size_t& hint, Vec3& at, Vec3& ahead) const {
    if (points_.size() < 2) {
        at = position(t, hint);
        ahead = tangent(t, hint);
        return;
    }
    at = pointAt(std::clamp(t, 0.0f, 1.0f), hint);
    ahead = tangentBetween(t, hint);
}

Quat Path::orientation(float t) const { return gwmath::lookRotation(tangent(t)); }
Quat Path::orientation(float t, size_t& hint) const { return gwmath::lookRotation(tangent(t, hint)); }

std::vector<Vec3> Path::sample(float step) const {
    std::vector<Vec3> out;
    if (points_.empty()) return out;
    if (length_ <= 0 || step <= 0) return {points_.front()};
    const int n = std::max(1, static_cast<int>(std::ceil(length_ / step)));
    for (int i = 0; i <= n; ++i) out.push_back(position(static_cast<float>(i) / n));
    return out;
}

// ---- PathAnimator ---------------------------------------------------------------------------

void PathAnimator::place() {
    Path* p = path.get();
    if (!p || p->length() <= 0) return;
    float t = passedTime + offset;
    switch (wrapMode) {
        case WrapMode::Loop: t = t - std::floor(t); break;
        case WrapMode::Clamp: t = std::clamp(t, 0.0f, 1.0f); break;
        case WrapMode::PingPong: {
            const float m = std::fmod(std::fabs(t), 2.0f);
            t = m > 1.0f ? 2.0f - m : m;
            break;
        }
    }
    Transform& tr = transform();
    const uint32_t tBits = std::bit_cast<uint32_t>(t);
    if (p == placedPath_ && p->version() == placedPathVersion_ && tBits == placedAt_ &&
        tr.changeStamp() == placedStamp_)
        return;
    Vec3 at, ahead;
    p->placement(t, hint_, at, ahead);
    // lookRotation depends on the direction alone: a vehicle holding its heading (a straight
    // stretch) reuses the last turn.
    if (!haveOrientation_ || std::memcmp(&ahead, &lastTangent_, sizeof ahead) != 0) {
        lastTangent_ = ahead;
        lastOrientation_ = gwmath::lookRotation(ahead);
        haveOrientation_ = true;
    }
    tr.setPositionAndRotation(at, lastOrientation_);
    placedPath_ = p;
    placedPathVersion_ = p->version();
    placedAt_ = tBits;
    placedStamp_ = tr.changeStamp();
}

void PathAnimator::Update() {
    passedTime += speed * deltaTime();
    place();
}
