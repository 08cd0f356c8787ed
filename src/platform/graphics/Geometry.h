#pragma once
// Points, sizes, rectangles and affine transforms in points (floats), with the
// conventions the drawing code expects: the origin is the top-left corner and
// y grows downwards, as in a view's coordinate space.

#include <algorithm>
#include <cmath>

namespace gfx {

struct Point {
    float x = 0;
    float y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    float width = 0;
    float height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : origin{x, y}, size{width, height} {}
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}

    float x() const { return origin.x; }
    float y() const { return origin.y; }
    float width() const { return size.width; }
    float height() const { return size.height; }
    float minX() const { return std::min(origin.x, origin.x + size.width); }
    float minY() const { return std::min(origin.y, origin.y + size.height); }
    float maxX() const { return std::max(origin.x, origin.x + size.width); }
    float maxY() const { return std::max(origin.y, origin.y + size.height); }
    float midX() const { return origin.x + size.width / 2; }
    float midY() const { return origin.y + size.height / 2; }
    Point center() const { return {midX(), midY()}; }

    // A rectangle with no area holds no point and draws nothing.
    bool isEmpty() const { return !(size.width != 0 && size.height != 0); }

    // The same rectangle with a non-negative width and height.
    Rect standardized() const { return {minX(), minY(), maxX() - minX(), maxY() - minY()}; }

    // Half-open on the far edges, so that tiled rectangles never both hold a point.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }

    // Grows (negative d) or shrinks (positive d) every edge.
    Rect insetBy(float dx, float dy) const
    {
        Rect r = standardized();
        return {r.origin.x + dx, r.origin.y + dy, std::max(0.0f, r.size.width - 2 * dx),
                std::max(0.0f, r.size.height - 2 * dy)};
    }
    Rect offsetBy(float dx, float dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }

    // The common part; an empty rectangle at the origin when they do not meet.
    Rect intersection(const Rect& o) const
    {
        float x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
        float x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
        if (x1 <= x0 || y1 <= y0) return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    bool intersects(const Rect& o) const { return !intersection(o).isEmpty(); }

    // The smallest rectangle holding both; an empty rectangle adds nothing.
    Rect unionWith(const Rect& o) const
    {
        if (isEmpty()) return o;
        if (o.isEmpty()) return *this;
        float x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
        float x1 = std::max(maxX(), o.maxX()), y1 = std::max(maxY(), o.maxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }

    // The smallest rectangle of whole points holding this one (for dirty regions).
    Rect integral() const
    {
        float x0 = std::floor(minX()), y0 = std::floor(minY());
        return {x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0};
    }
    // The smallest rectangle of whole pixels, at `scale` pixels per point,
    // holding this one (a thousandth of a pixel is taken for float's rounding).
    Rect integral(float scale) const
    {
        constexpr float kRounding = 1e-3f;
        const float x0 = std::floor(minX() * scale + kRounding), y0 = std::floor(minY() * scale + kRounding);
        const float x1 = std::ceil(maxX() * scale - kRounding), y1 = std::ceil(maxY() * scale - kRounding);
        return {x0 / scale, y0 / scale, std::max(0.0f, x1 - x0) / scale, std::max(0.0f, y1 - y0) / scale};
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty (the usual 2-D affine layout).
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(float radians)
    {
        float s = std::sin(radians), co = std::cos(radians);
        return {co, s, -s, co, 0, 0};
    }

    bool isIdentity() const { return *this == AffineTransform{}; }

    // This transform followed by `then`.
    AffineTransform concat(const AffineTransform& t) const
    {
        return {a * t.a + b * t.c,       a * t.b + b * t.d,       c * t.a + d * t.c,
                c * t.b + d * t.d,       tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
    }
    AffineTransform translatedBy(float x, float y) const { return translation(x, y).concat(*this); }
    AffineTransform scaledBy(float sx, float sy) const { return scale(sx, sy).concat(*this); }

    // A singular transform has no inverse and is returned unchanged.
    AffineTransform inverted() const
    {
        float det = a * d - b * c;
        if (det == 0) return *this;
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // The bounding box of the transformed corners.
    Rect apply(const Rect& r) const
    {
        Rect s = r.standardized();
        Point p[4] = {apply(s.origin), apply(Point{s.maxX(), s.minY()}), apply(Point{s.minX(), s.maxY()}),
                      apply(Point{s.maxX(), s.maxY()})};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (auto& q : p) {
            x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

} // namespace gfx
