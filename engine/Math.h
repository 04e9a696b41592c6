// Small value types shared by the engine and everything above it.
#pragma once

#include <cmath>
#include <cstdint>

namespace tamago {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    // Compares floats exactly, with no tolerance, so values that differ only by rounding are
    // unequal.
    friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
};

// Colour channels in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color p, Color q) = default;
    friend Color operator*(Color p, Color q) { return {p.r * q.r, p.g * q.g, p.b * q.b, p.a * q.a}; }
};

struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
    // The left and bottom edges count as inside and the far edges do not, so rectangles sharing an
    // edge never both claim a point on it; zero width or height contains nothing.
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    friend bool operator==(RectF a, RectF b) = default;
};

struct RectI {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(RectI a, RectI b) = default;
};

// t is not clamped: lerp(10, 20, 1.5) gives 25.
inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;

// A 2D affine transform: [a c tx; b d ty]. Maps local points into the parent's space.
struct Affine2 {
    // Defaults form the identity. The brace lists below rely on this column-by-column order.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // Scales first, then rotates, then translates: t (10, 0), 90 degrees and s (2, 1) take (1, 0)
    // to about (10, 2).
    static Affine2 trs(Vec2 t, float rotationDeg, Vec2 s) {
        const float r = rotationDeg * kDegToRad, cs = std::cos(r), sn = std::sin(r);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The product applies o first, then this one, so a parent goes on the left of its child.
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine2 inverse() const {
        const float det = a * d - b * c;
        // A zero scale on either axis cannot be undone; the identity comes back, with no sign of
        // failure.
        if (det == 0) return {};
        const float id = 1.0f / det;
        // The last two terms undo the translation through the inverted matrix: scale 2 with tx 10
        // gives scale 0.5 with tx -5.
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
};

}  // namespace tamago
