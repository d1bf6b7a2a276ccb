// Vector and rotation types of the engine: glm underneath, with the few helpers scripts need.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;

    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    // The usual engine "yellow": a warm amber-yellow rather than pure (1,1,0).
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

namespace gwmath {

constexpr float kPi = 3.14159265358979323846f;
inline float radians(float deg) { return deg * (kPi / 180.0f); }

// Rotation from Euler angles in degrees, applied z, then x, then y (the usual game-engine order).
Quat fromEuler(const Vec3& degrees);
// The rotation whose +z points along `forward` and whose +y leans to `up`.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
// A rotation of `degrees` about `axis` (need not be unit length).
Quat angleAxis(float degrees, const Vec3& axis);
// A turn of `degrees` about +y, the heading of things standing on the ground.
inline Quat yaw(float degrees) { return angleAxis(degrees, Vec3(0, 1, 0)); }

}  // namespace gwmath
