/*
 * Draws shapes, gradients and images through a cairo context. The path, clip, transform, line
 * settings and blend mode go straight to cairo, while the fill colour, stroke colour and alpha
 * wait in states_, whose last entry is current. Filling or stroking a path hands its colour to
 * paintWith, which sets cairo's single source just before the cairo call runs. A save meant to
 * outlast one method goes through saveGState, which keeps states_ and cairo's own stack in step. A
 * separate stack for each thread records the current contexts.
 */
#include "platform/graphics/Context.h"

#include "platform/graphics/Image.h"

#include <cairo.h>

#include <cmath>
#include <numbers>

namespace gfx {

namespace {

// Returns null for a plain colour, which is how paintWith tells the two kinds apart. Otherwise the
// caller owns the pattern and must destroy it.
cairo_pattern_t* MakePattern(const Color& c)
{
    const auto& image = c.patternImage();
    if (!image) return nullptr;
    cairo_pattern_t* p = cairo_pattern_create_for_surface(image->surface());
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t m;
    // A pattern matrix maps user space to the pattern, not the reverse: at image scale 2, the
    // point x = 10 reads pixel 20.
    cairo_matrix_init_scale(&m, image->scale(), image->scale());  // points to pixels
    cairo_pattern_set_matrix(p, &m);
    return p;
}

// IN and DEST_IN are unbounded in cairo: a fill with them also clears what lies outside its shape,
// as far as the clip reaches.
cairo_operator_t ToCairo(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case BlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
    case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
    case BlendMode::SourceIn: return CAIRO_OPERATOR_IN;
    case BlendMode::DestinationIn: return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    }
    return CAIRO_OPERATOR_OVER;
}

// Holds plain pointers and owns nothing, so a context has to outlive its entry here.
thread_local std::vector<Context*> tCurrentContexts;

} // namespace

Context::Context(cairo_surface_t* surface) : cr_(cairo_create(surface)) {}

// The added reference balances the cairo_destroy in the destructor, which runs for both
// constructors.
Context::Context(cairo_t* cr) : cr_(cairo_reference(cr)) {}

Context::~Context() { cairo_destroy(cr_); }

void Context::saveGState()
{
    cairo_save(cr_);
    states_.push_back(states_.back());
}

void Context::restoreGState()
{
    // The bottom entry must stay, since state() reads back() unchecked. Returning before
    // cairo_restore also matters: an unmatched restore puts the cairo context into a lasting error
    // state.
    if (states_.size() < 2) return;
    cairo_restore(cr_);
    states_.pop_back();
}

void Context::setFillColor(const Color& c) { state().fill = c; }
void Context::setStrokeColor(const Color& c) { state().stroke = c; }
// Only stored here; the paint methods multiply it in, so it does not reach a path until that path
// is painted.
void Context::setAlpha(float a) { state().alpha = std::clamp(a, 0.0f, 1.0f); }
void Context::setBlendMode(BlendMode mode) { cairo_set_operator(cr_, ToCairo(mode)); }
// Cairo applies the width in the user space in force when the stroke runs, so a later scale
// changes the line's thickness.
void Context::setLineWidth(float w) { cairo_set_line_width(cr_, w); }

void Context::setLineJoin(LineJoin j)
{
    cairo_set_line_join(cr_, j == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                             : j == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                    : CAIRO_LINE_JOIN_MITER);
}

void Context::setLineCap(LineCap c)
{
    cairo_set_line_cap(cr_, c == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                            : c == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                   : CAIRO_LINE_CAP_BUTT);
}

void Context::setLineDash(float phase, std::span<const float> lengths)
{
    std::vector<double> d(lengths.begin(), lengths.end());
    cairo_set_dash(cr_, d.data(), int(d.size()), phase);
}

void Context::setShouldAntialias(bool on) { cairo_set_antialias(cr_, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE); }

void Context::translate(float tx, float ty) { cairo_translate(cr_, tx, ty); }
void Context::scale(float sx, float sy) { cairo_scale(cr_, sx, sy); }
void Context::rotate(float radians) { cairo_rotate(cr_, radians); }

void Context::concat(const AffineTransform& t)
{
    cairo_matrix_t m;
    // Cairo takes xx, yx, xy, yy, x0, y0, the same order as a, b, c, d, tx, ty. The new transform
    // acts before the existing one: a translation by 10 after a scale of 2 moves the origin by 20.
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr_, &m);
}

AffineTransform Context::ctm() const
{
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    return {float(m.xx), float(m.yx), float(m.xy), float(m.yy), float(m.x0), float(m.y0)};
}

// Combines the transform with the surface's device scale, which cairo keeps out of its matrix. A
// scale of 2 on a surface with device scale 2 gives 4 pixels per point, so 0.25. A zero factor
// yields 1 instead of a division by zero.
Size Context::devicePixel() const
{
    double sx = 1, sy = 1;
    cairo_surface_get_device_scale(cairo_get_target(cr_), &sx, &sy);
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    const double perX = std::abs(m.xx * sx), perY = std::abs(m.yy * sy);
    return {perX > 0 ? float(1 / perX) : 1.0f, perY > 0 ? float(1 / perY) : 1.0f};
}

void Context::clipToRect(const Rect& r)
{
    // The path under construction survives a clip to a rectangle, as callers expect.
    cairo_path_t* path = cairo_copy_path(cr_);
    // Without this the clip would be the rectangle together with the path being built. cairo_clip
    // then empties the path, so the copy can be appended unchanged under the same transform.
    cairo_new_path(cr_);
    Rect s = r.standardized();
    cairo_rectangle(cr_, s.x(), s.y(), s.width(), s.height());
    cairo_clip(cr_);
    cairo_append_path(cr_, path);
    cairo_path_destroy(path);
}

void Context::clipToPath() { cairo_clip(cr_); }

Rect Context::clipBoundingBox() const
{
    double x0, y0, x1, y1;
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    return {float(x0), float(y0), float(x1 - x0), float(y1 - y0)};
}

void Context::beginPath() { cairo_new_path(cr_); }
void Context::moveTo(float x, float y) { cairo_move_to(cr_, x, y); }

void Context::lineTo(float x, float y)
{
    if (!cairo_has_current_point(cr_)) cairo_move_to(cr_, x, y);
    else cairo_line_to(cr_, x, y);
}

void Context::curveTo(float c1x, float c1y, float c2x, float c2y, float x, float y)
{
    if (!cairo_has_current_point(cr_)) cairo_move_to(cr_, c1x, c1y);
    cairo_curve_to(cr_, c1x, c1y, c2x, c2y, x, y);
}

// From (0, 0) with control point (3, 3) to (6, 0), the cubic's control points come out as (2, 2)
// and (4, 2).
void Context::quadCurveTo(float cx, float cy, float x, float y)
{
    // The control point stands in as the start, because cairo reports (0, 0) when there is no
    // current point.
    if (!cairo_has_current_point(cr_)) cairo_move_to(cr_, cx, cy);
    double x0, y0;
    cairo_get_current_point(cr_, &x0, &y0);
    // The cubic with the same curve: control points two thirds towards the quadratic one.
    cairo_curve_to(cr_, x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0), x + 2.0 / 3 * (cx - x),
                   y + 2.0 / 3 * (cy - y), x, y);
}

void Context::addArc(float cx, float cy, float radius, float startAngle, float endAngle, bool counterClockwise)
{
    // The direction decides which way round the arc goes: from 0 to -pi/2, cairo_arc_negative
    // draws a quarter circle and cairo_arc the other three quarters. Either one first draws a line
    // from the current point, if there is one.
    if (counterClockwise) cairo_arc_negative(cr_, cx, cy, radius, startAngle, endAngle);
    else cairo_arc(cr_, cx, cy, radius, startAngle, endAngle);
}

void Context::closePath() { cairo_close_path(cr_); }

void Context::addRect(const Rect& r)
{
    // Negative sizes are turned round so that rectangles run in one direction and overlapping ones
    // do not cancel under the winding rule: x = 10, width = -4 becomes x = 6, width = 4.
    Rect s = r.standardized();
    cairo_rectangle(cr_, s.x(), s.y(), s.width(), s.height());
}

void Context::addEllipseInRect(const Rect& r)
{
    Rect s = r.standardized();
    // Scaling by zero would make the matrix singular and put the cairo context into an error
    // state.
    if (s.width() <= 0 || s.height() <= 0) return;
    // A unit circle scaled by half the width and height around the centre.
    cairo_matrix_t saved;
    cairo_get_matrix(cr_, &saved);
    cairo_translate(cr_, s.midX(), s.midY());
    cairo_scale(cr_, s.width() / 2, s.height() / 2);
    // Keeps cairo_arc from joining the ellipse to the current point with a line.
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(cr_);
    // The path is already fixed in place, so only the pen is affected: left scaled, a later stroke
    // would be thicker along one axis.
    cairo_set_matrix(cr_, &saved);
}

void Context::addRoundedRect(const Rect& r, float radius)
{
    Rect s = r.standardized();
    // Limited to half the shorter side so that corners never overlap: a 40 by 20 rectangle with
    // radius 15 gets 10.
    float rad = std::clamp(radius, 0.0f, std::min(s.width(), s.height()) / 2);
    if (rad == 0) return addRect(s);
    constexpr double q = std::numbers::pi / 2;
    cairo_new_sub_path(cr_);
    // The corners run clockwise from the top right, and cairo_arc joins each to the last with the
    // straight edge between them.
    cairo_arc(cr_, s.maxX() - rad, s.minY() + rad, rad, -q, 0);
    cairo_arc(cr_, s.maxX() - rad, s.maxY() - rad, rad, 0, q);
    cairo_arc(cr_, s.minX() + rad, s.maxY() - rad, rad, q, 2 * q);
    cairo_arc(cr_, s.minX() + rad, s.minY() + rad, rad, 2 * q, 3 * q);
    cairo_close_path(cr_);
}

bool Context::isPathEmpty() const
{
    double x0, y0, x1, y1;
    cairo_path_extents(cr_, &x0, &y0, &x1, &y1);
    // Both tests are needed: a lone moveTo has no extent but has a current point, while a finished
    // shape followed by a new sub-path has extent but no current point.
    return !cairo_has_current_point(cr_) && x0 == x1 && y0 == y1;
}

template <typename Op> void Context::paintWith(const Color& c, Op op)
{
    float alpha = state().alpha;
    if (cairo_pattern_t* p = MakePattern(c)) {
        if (alpha >= 1) {
            cairo_set_source(cr_, p);
            op();
        } else {
            // A surface pattern has no alpha of its own: paint it through a group.
            cairo_push_group(cr_);
            cairo_set_source(cr_, p);
            op();
            cairo_pop_group_to_source(cr_);
            cairo_paint_with_alpha(cr_, alpha);
        }
        // Cairo holds its own reference while the pattern is the source.
        cairo_pattern_destroy(p);
        return;
    }
    cairo_set_source_rgba(cr_, c.red(), c.green(), c.blue(), c.alpha() * alpha);
    op();
}

void Context::fillPath()
{
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    paintWith(state().fill, [this] { cairo_fill(cr_); });
}

void Context::eoFillPath()
{
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    paintWith(state().fill, [this] { cairo_fill(cr_); });
    // cairo_clip uses the fill rule too, so leaving even-odd set would change a later clipToPath.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

void Context::strokePath() { paintWith(state().stroke, [this] { cairo_stroke(cr_); }); }

void Context::fillRect(const Rect& r)
{
    // Drops any path the caller was building, unlike clipToRect, which puts it back.
    beginPath();
    addRect(r);
    fillPath();
}

void Context::strokeRect(const Rect& r)
{
    beginPath();
    addRect(r);
    strokePath();
}

void Context::clearRect(const Rect& r)
{
    // The saved state brings back the caller's blend mode afterwards. Colours and alpha play no
    // part in clearing.
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(cr_);
    Rect s = r.standardized();
    cairo_rectangle(cr_, s.x(), s.y(), s.width(), s.height());
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void Context::fillEllipseInRect(const Rect& r)
{
    beginPath();
    addEllipseInRect(r);
    fillPath();
}

void Context::strokeEllipseInRect(const Rect& r)
{
    beginPath();
    addEllipseInRect(r);
    strokePath();
}

void Context::drawLinearGradient(std::span<const GradientStop> stops, Point start, Point end, bool extendStart,
                                 bool extendEnd)
{
    if (stops.empty()) return;
    cairo_pattern_t* p = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (const auto& s : stops) {
        float r = 0, g = 0, b = 0, a = 0;
        // A pattern colour leaves the four zeros as they are, so its stop is transparent.
        s.color.getRGBA(&r, &g, &b, &a);
        cairo_pattern_add_color_stop_rgba(p, std::clamp(s.location, 0.0f, 1.0f), r, g, b, a * state().alpha);
    }
    cairo_pattern_set_extend(p, extendStart || extendEnd ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    cairo_save(cr_);
    // Must come before the translate and rotate below: cairo fixes a source to the user space in
    // force when it is set, so the gradient stays where it was while the clip is built.
    cairo_set_source(cr_, p);
    if (extendStart != extendEnd) {
        // Cairo extends both ends or neither: cut away the side that must stay unpainted.
        constexpr double kFar = 1e6;
        // In the turned space the gradient runs along x from 0 to len. From (10, 0) to (10, 50)
        // with only the start extended, the rectangle ends at 50 and nothing below y = 50 is
        // painted.
        double len = std::hypot(end.x - start.x, end.y - start.y);
        cairo_new_path(cr_);
        cairo_translate(cr_, start.x, start.y);
        cairo_rotate(cr_, std::atan2(end.y - start.y, end.x - start.x));
        double x0 = extendStart ? -kFar : 0, x1 = extendEnd ? kFar : len;
        cairo_rectangle(cr_, x0, -kFar, x1 - x0, 2 * kFar);
        cairo_identity_matrix(cr_);
        cairo_clip(cr_);
    }
    cairo_paint(cr_);
    cairo_restore(cr_);
    cairo_pattern_destroy(p);
}

void Context::drawImage(const Image& image, const Rect& dest)
{
    // Splits the image into a 3 by 3 grid. With size 30, caps of 10 and a destination from 0 to
    // 100, the columns 0, 10, 20, 30 land on 0, 10, 90, 100, so only the middle stretches. At
    // width 10 the caps shrink to 5 each and the middle is skipped. Without caps only the centre
    // cell has area.
    Rect d = dest.standardized();
    Size is = image.size();
    if (d.isEmpty() || is.width <= 0 || is.height <= 0) return;
    const CapInsets& c = image.capInsets();
    // The caps keep their size unless the destination is smaller than both together.
    float fx = c.left + c.right > d.width() ? d.width() / (c.left + c.right) : 1;
    float fy = c.top + c.bottom > d.height() ? d.height() / (c.top + c.bottom) : 1;
    float srcX[4] = {0, c.left, is.width - c.right, is.width};
    float srcY[4] = {0, c.top, is.height - c.bottom, is.height};
    float dstX[4] = {d.minX(), d.minX() + c.left * fx, d.maxX() - c.right * fx, d.maxX()};
    float dstY[4] = {d.minY(), d.minY() + c.top * fy, d.maxY() - c.bottom * fy, d.maxY()};
    float scale = image.scale();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            float sw = srcX[col + 1] - srcX[col], sh = srcY[row + 1] - srcY[row];
            float dw = dstX[col + 1] - dstX[col], dh = dstY[row + 1] - dstY[row];
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
            // Each part is its own sub-surface so that filtering never pulls in a neighbouring part.
            cairo_surface_t* part = cairo_surface_create_for_rectangle(image.surface(), srcX[col] * scale,
                                                                       srcY[row] * scale, sw * scale, sh * scale);
            cairo_save(cr_);
            cairo_new_path(cr_);
            cairo_rectangle(cr_, dstX[col], dstY[row], dw, dh);
            // cairo_paint covers the whole clip, and the padded source has no end, so this keeps
            // each part inside its own cell.
            cairo_clip(cr_);
            cairo_translate(cr_, dstX[col], dstY[row]);
            // Source units are pixels: a part 10 points wide at image scale 2 has 20 pixels, so
            // filling 80 points takes a factor of 4.
            cairo_scale(cr_, dw / sw / scale, dh / sh / scale);
            cairo_set_source_surface(cr_, part, 0, 0);
            // Set after the source, which is a new pattern for each part. Padding keeps stretched
            // edges from fading into transparency.
            cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
            cairo_paint_with_alpha(cr_, state().alpha);
            cairo_restore(cr_);
            cairo_surface_destroy(part);
        }
    }
}

void PushContext(Context& cx) { tCurrentContexts.push_back(&cx); }

void PopContext()
{
    // Removes the innermost entry whichever context it is, so pushes and pops must nest.
    if (!tCurrentContexts.empty()) tCurrentContexts.pop_back();
}

Context* CurrentContext() { return tCurrentContexts.empty() ? nullptr : tCurrentContexts.back(); }

} // namespace gfx
