// Small value types of the engine: 2D/3D vectors, colours and the 2D affine transform.
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Exact comparison of the components, with no tolerance for rounding.
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when only comparing lengths; compare it with a squared limit.
    constexpr float lengthSquared() const { return x * x + y * y; }
    /// Unit vector in the same direction; the zero vector stays zero.
    Vec2 normalized() const {
        float l = length();
        // The test avoids 0/0, which would give NaN components.
        return l > 0 ? Vec2{x / l, y / l} : Vec2{};
    }
};

inline constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }
inline constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
// The z component of the 3D cross product: positive when b lies counter-clockwise from a, so (1,
// 0) and (0, 1) give 1, and 0 when they are parallel.
inline constexpr float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
/// Mirror of `v` about the line whose unit normal is `n`.
inline constexpr Vec2 reflect(Vec2 v, Vec2 n) { return v - n * (2.0f * dot(v, n)); }
/// The unit vector at `degrees` counter-clockwise from +x.
inline Vec2 directionFromDegrees(float degrees) {
    return {std::cos(degrees * kDegToRad), std::sin(degrees * kDegToRad)};
}
// Turns counter-clockwise about the origin: (1, 0) by 90 degrees gives about (0, 1).
inline Vec2 rotate(Vec2 v, float degrees) {
    float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Explicit, so a Vec2 never turns into a Vec3 with depth 0 unnoticed.
    constexpr explicit Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
    constexpr Vec2 xy() const { return {x, y}; }
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr bool operator==(const Vec3&) const = default;
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    Vec3 normalized() const {
        float l = length();
        return l > 0 ? *this / l : Vec3{};
    }
};

inline constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
inline float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
// t is not clamped, so values outside 0..1 extrapolate: from 10 to 20 at 1.5 gives 25.
inline constexpr float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
// NaN fails both comparisons and is returned as it came.
inline constexpr float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

/// Colour with components 0..1, straight (not premultiplied) alpha.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    /// From 0xRRGGBB or 0xRRGGBBAA written as "#rrggbb" / "#rrggbbaa" by the content loader.
    static constexpr Color rgb(uint32_t hex, float alpha = 1) {
        // Shifts the wanted byte down, masks off the rest and scales 0..255 to 0..1. For 0xFF8000
        // red is 1, green 128/255 or about 0.502, and blue 0.
        auto channel = [hex](int shift) { return static_cast<float>((hex >> shift) & 0xff) / 255.0f; };
        // Alpha comes from the parameter alone; bits above the low 24 of hex are not read.
        return {channel(16), channel(8), channel(0), alpha};
    }
    constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
};

/// 2D affine transform: p' = (a*x + c*y + tx, b*x + d*y + ty); columns are the images of x and y.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    // Scales first, then rotates, then translates. With t (5, 0), 90 degrees and s (2, 1), the
    // point (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
    static Affine2 fromTRS(Vec2 t, float degrees, Vec2 s) {
        float co = std::cos(degrees * kDegToRad), si = std::sin(degrees * kDegToRad);
        return {co * s.x, si * s.x, -si * s.y, co * s.y, t.x, t.y};
    }
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Leaves out the translation, as a direction has no place; scale still applies, so the length
    // may change.
    constexpr Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // The product applies o first and this second, which is why a parent's matrix stands on the
    // left of the local one.
    constexpr Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // The signed factor by which areas grow: negative when the transform mirrors, 0 when it
    // flattens the plane, as a scale of 0 on one axis does.
    constexpr float determinant() const { return a * d - b * c; }
    Affine2 inverse() const {
        float det = determinant();
        // A flattened transform cannot be undone, so the identity is returned instead of dividing
        // by zero. Only an exact 0 is caught; a tiny determinant gives very large entries.
        if (det == 0) return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The new translation is the old one sent through the inverted matrix and negated, so that
        // (tx, ty) maps back to the origin. With scale 2 and tx 6, ia is 0.5 and the new tx is -3,
        // so x = 8 returns to 1.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

}  // namespace engine
