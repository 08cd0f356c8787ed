#pragma once
// A drawing context over a cairo surface, in points with the origin at the
// top left. It keeps the fill and stroke colours apart (cairo has one source)
// and saves them, with the line settings, the transform, the clip, the
// antialiasing, the alpha and the blend mode, in saveGState/restoreGState.
// The current path is not part of the saved state. Fill and stroke consume
// the path.
//
// The current-context stack stands in for the platform's "current drawing
// context": code that measures or draws without being handed a context (the
// lyric layout, view drawing) finds the innermost one pushed.

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <span>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace gfx {

class Image;

enum class LineJoin { Miter, Round, Bevel };
enum class LineCap { Butt, Round, Square };
// Normal paints over; Copy replaces; Clear erases; SourceIn keeps the
// destination's shape in the source colour; DestinationIn keeps the
// destination where the source covers it; Multiply darkens.
enum class BlendMode { Normal, Copy, Clear, SourceIn, DestinationIn, Multiply };

struct GradientStop {
    float location;  // 0..1 along the gradient
    Color color;     // plain colours only; a pattern colour counts as clear
};

class Context {
public:
    // Draws into the surface (any cairo surface: image, recording, ...).
    explicit Context(cairo_surface_t* surface);
    // Draws through an existing cairo context, which is referenced, not taken.
    explicit Context(cairo_t* cr);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    cairo_t* cairo() const { return cr_; }

    void saveGState();
    void restoreGState();  // unbalanced calls are ignored

    void setFillColor(const Color& c);
    void setStrokeColor(const Color& c);
    const Color& fillColor() const { return state().fill; }
    const Color& strokeColor() const { return state().stroke; }
    void setAlpha(float a);  // multiplies everything drawn after it
    float alpha() const { return state().alpha; }
    void setBlendMode(BlendMode mode);
    void setLineWidth(float w);
    void setLineJoin(LineJoin j);
    void setLineCap(LineCap c);
    void setLineDash(float phase, std::span<const float> lengths);  // empty: solid
    void setShouldAntialias(bool on);

    void translate(float tx, float ty);
    void scale(float sx, float sy);
    void rotate(float radians);
    void concat(const AffineTransform& t);
    AffineTransform ctm() const;
    // One pixel of the surface drawn on, in points at the current (upright)
    // transform: what a line one pixel thick is at any scale.
    Size devicePixel() const;

    void clipToRect(const Rect& r);
    void clipToPath();  // the current path becomes (part of) the clip and is consumed
    Rect clipBoundingBox() const;

    void beginPath();
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void curveTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void quadCurveTo(float cx, float cy, float x, float y);
    // Arc around a centre; angles in radians, growing clockwise on screen.
    void addArc(float cx, float cy, float radius, float startAngle, float endAngle, bool counterClockwise);
    void closePath();
    void addRect(const Rect& r);
    void addEllipseInRect(const Rect& r);
    void addRoundedRect(const Rect& r, float radius);
    bool isPathEmpty() const;

    void fillPath();
    void eoFillPath();
    void strokePath();
    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    void clearRect(const Rect& r);  // to transparent, whatever the blend mode
    void fillEllipseInRect(const Rect& r);
    void strokeEllipseInRect(const Rect& r);

    // Paints between the two points; beyond the ends the end colours go on
    // when the extend flags are set, else nothing is painted there.
    void drawLinearGradient(std::span<const GradientStop> stops, Point start, Point end, bool extendStart = true,
                            bool extendEnd = true);
    // The image stretched into the rectangle, by its caps when it has some.
    void drawImage(const Image& image, const Rect& r);

private:
    struct State {
        Color fill = Color::black();
        Color stroke = Color::black();
        float alpha = 1;
    };
    const State& state() const { return states_.back(); }
    State& state() { return states_.back(); }
    // Runs a paint operation with the colour as source at the current alpha.
    template <typename Op> void paintWith(const Color& c, Op op);

    cairo_t* cr_;
    std::vector<State> states_{State{}};
};

// The current-context stack of the calling thread.
void PushContext(Context& cx);
void PopContext();                // an empty stack stays empty
Context* CurrentContext();        // null when none is pushed

// Pushes for its scope.
class ScopedCurrentContext {
public:
    explicit ScopedCurrentContext(Context& cx) { PushContext(cx); }
    ~ScopedCurrentContext() { PopContext(); }
    ScopedCurrentContext(const ScopedCurrentContext&) = delete;
    ScopedCurrentContext& operator=(const ScopedCurrentContext&) = delete;
};

} // namespace gfx
