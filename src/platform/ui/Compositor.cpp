#include "platform/ui/Compositor.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <optional>

namespace ui {

namespace {

// Below this alpha a view is not drawn at all.
constexpr float kInvisibleAlpha = 0.002f;

// False when the view's drawing left the context in cairo's (sticky) error
// state, which is reported once per drawing.
bool CallDrawRect(View& v, gfx::Context& cx, gfx::Rect dirty)
{
    gfx::ScopedCurrentContext current(cx);
    cx.saveGState();
    cx.clipToRect(dirty);
    v.drawRect(cx, dirty);
    cx.restoreGState();
    cairo_status_t st = cairo_status(cx.cairo());
    if (st == CAIRO_STATUS_SUCCESS) return true;
    std::printf("View::drawRect()  %s: %s\n", v.className().c_str(), cairo_status_to_string(st));
    return false;
}

void FillBackground(cairo_t* cr, const gfx::Color& c, const gfx::Rect& r)
{
    float red, g, b, a;
    if (c.getRGBA(&red, &g, &b, &a)) {
        if (a <= 0) return;
        cairo_set_source_rgba(cr, red, g, b, a);
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        cairo_fill(cr);
        return;
    }
    gfx::Context cx(cr);
    cx.setFillColor(c);
    cx.fillRect(r);
}

// Where a rectangle of the window's points lies on its pixels: each edge at
// the pixel edge nearest it, so that views meeting in points meet in pixels,
// with no pixel half covered by each (which would show the colour beneath as
// a hairline), and every edge is sharp. A rectangle thinner than a pixel
// keeps one: a hairline is not rounded away. In the window's points.
gfx::Rect OnPixels(gfx::Rect r, float scale)
{
    const auto snap = [scale](float v) { return std::round(v * scale) / scale; };
    const float x0 = snap(r.minX()), y0 = snap(r.minY());
    const float x1 = std::max(snap(r.maxX()), r.width() > 0 ? x0 + 1 / scale : x0);
    const float y1 = std::max(snap(r.maxY()), r.height() > 0 ? y0 + 1 / scale : y0);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The pixels a view's cached drawing has: those its bounds cover where it
// stands upright at its own size (in the window as laid out; the composing
// draws it again where an animation puts it elsewhere), else its size at the scale.
gfx::Size CachePixels(const View& v, float scale)
{
    const gfx::Rect b = v.bounds();
    const gfx::AffineTransform t = v.transformToRoot();
    if (t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1) {
        const gfx::Rect placed = OnPixels(t.apply(b), scale);
        return {std::round(placed.width() * scale), std::round(placed.height() * scale)};
    }
    return {std::ceil(b.width() * scale), std::ceil(b.height() * scale)};
}

bool Fits(const gfx::ImageContext& cache, gfx::Size bounds, float scale, gfx::Size pixels)
{
    return cache.size() == bounds && cache.scale() == scale && float(cache.pixelWidth()) == std::max(1.0f, pixels.width) &&
           float(cache.pixelHeight()) == std::max(1.0f, pixels.height);
}

} // namespace

void Compositor::redrawCache(View& v, float scale) { redrawCache(v, scale, CachePixels(v, scale)); }

gfx::Rect Compositor::composedRect(const View& v, gfx::Rect local, float scale)
{
    const gfx::Rect b = v.bounds();
    const gfx::AffineTransform t = v.transformToRoot();
    if (t.a != 1 || t.b != 0 || t.c != 0 || t.d != 1 || b.isEmpty()) return t.apply(local);
    const gfx::Rect placed = OnPixels(t.apply(b), scale);
    const float fx = placed.width() / b.width(), fy = placed.height() / b.height();
    return {placed.x() + (local.x() - b.x()) * fx, placed.y() + (local.y() - b.y()) * fy, local.width() * fx,
            local.height() * fy};
}

void Compositor::redrawCache(View& v, float scale, gfx::Size pixels)
{
    gfx::Rect b = v.mBounds;
    gfx::Rect dirty = v.mDirty.intersection(b);
    v.mDirty = {};
    if (b.isEmpty()) {
        v.mCache.reset();
        return;
    }
    if (!v.mCache || !Fits(*v.mCache, b.size, scale, pixels)) {
        drawWhole(v, scale, pixels);
        return;
    }
    if (dirty.isEmpty()) return;
    // Whole pixels of the cache: a pixel cleared and drawn again in part would keep part of its alpha.
    const float perX = float(v.mCache->pixelWidth()) / b.width(), perY = float(v.mCache->pixelHeight()) / b.height();
    const gfx::Rect inPixels = gfx::Rect{(dirty.x() - b.x()) * perX, (dirty.y() - b.y()) * perY, dirty.width() * perX,
                                         dirty.height() * perY}
                                   .integral();
    dirty = gfx::Rect{b.x() + inPixels.x() / perX, b.y() + inPixels.y() / perY, inPixels.width() / perX,
                      inPixels.height() / perY};
    gfx::Context& cx = v.mCache->context();
    cx.saveGState();
    cx.translate(-b.x(), -b.y());
    cx.clearRect(dirty);
    ++v.mDrawCount;
    bool ok = CallDrawRect(v, cx, dirty);
    cx.restoreGState();
    // A broken context never draws again: start the next drawing on a fresh one.
    if (!ok) v.mCache.reset();
}

void Compositor::drawWhole(View& v, float scale, gfx::Size pixels)
{
    const gfx::Rect b = v.mBounds;
    // First draw to a recording: a view that draws nothing keeps no surface.
    // It records at the cache's pixels, so that the edges it draws there are
    // not moved by the rounding of a recording in points.
    cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_surface_set_device_scale(rec, std::max(1.0f, pixels.width) / b.width(), std::max(1.0f, pixels.height) / b.height());
    bool ok;
    {
        gfx::Context cx(rec);
        cx.translate(-b.x(), -b.y());
        ++v.mDrawCount;
        ok = CallDrawRect(v, cx, b);
    }
    double x = 0, y = 0, w = 0, h = 0;
    if (ok) cairo_recording_surface_ink_extents(rec, &x, &y, &w, &h);
    if (!ok || w <= 0 || h <= 0) {
        v.mCache.reset();
        cairo_surface_destroy(rec);
        return;
    }
    v.mCache = std::make_unique<gfx::ImageContext>(b.size, scale, int(pixels.width), int(pixels.height));
    cairo_t* cr = v.mCache->context().cairo();
    cairo_save(cr);
    cairo_set_source_surface(cr, rec, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(rec);
}

static void ComposeView(cairo_t* cr, View& v, float scale);

static void ComposeChildren(cairo_t* cr, View& v, float scale)
{
    for (auto& s : v.subviews()) ComposeView(cr, *s, scale);
}

// Not a member so that the loop stays small; it reads the view through the friend below.
struct ViewAccess {
    static void compose(cairo_t* cr, View& v, float scale)
    {
        const auto& shown = v.presentation();
        if (v.isHidden() || shown.alpha < kInvisibleAlpha) return;
        gfx::Rect b = v.bounds();
        gfx::AffineTransform m =
            gfx::AffineTransform::translation(-(b.x() + shown.size.width / 2), -(b.y() + shown.size.height / 2))
                .concat(shown.transform)
                .concat(gfx::AffineTransform::translation(shown.center.x, shown.center.y));
        // A view scaled to nothing (or to a non-number) covers no pixel; handing
        // cairo its singular matrix would put the window's context in an error
        // state that stops every later drawing.
        double det = double(m.a) * m.d - double(m.b) * m.c;
        if (!std::isfinite(det) || !std::isfinite(m.tx) || !std::isfinite(m.ty) || std::fabs(det) < 1e-12) return;
        cairo_save(cr);
        cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
        cairo_transform(cr, &cm);
        gfx::Rect local{b.origin, shown.size};
        double cx0, cy0, cx1, cy1;
        cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
        gfx::Rect clip{float(cx0), float(cy0), float(cx1 - cx0), float(cy1 - cy0)};
        bool meets = clip.intersects(local);
        if (!meets && (v.clipsToBounds() || v.subviews().empty())) {
            cairo_restore(cr);
            return;
        }
        // An upright view lies on whole pixels; a turned one where it falls.
        cairo_matrix_t ctm;
        cairo_get_matrix(cr, &ctm);
        std::optional<gfx::Rect> placed;
        if (ctm.xy == 0 && ctm.yx == 0 && ctm.xx > 0 && ctm.yy > 0)
            placed = OnPixels({float(ctm.xx * local.x() + ctm.x0), float(ctm.yy * local.y() + ctm.y0),
                               float(ctm.xx * local.width()), float(ctm.yy * local.height())},
                              scale);
        bool group = shown.alpha < 1 && !v.subviews().empty();
        if (group) cairo_push_group(cr);
        double alpha = group ? 1.0 : shown.alpha;
        if (meets) {
            if (alpha < 1) cairo_push_group(cr);
            if (placed) composeOnPixels(cr, v, *placed, ctm, b.size == shown.size, scale);
            else composeWhereItFalls(cr, v, local);
            if (alpha < 1) {
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, alpha);
            }
        }
        if (v.clipsToBounds()) {
            if (placed) cairo_identity_matrix(cr);
            const gfx::Rect r = placed ? *placed : local;
            cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
            cairo_clip(cr);
            cairo_set_matrix(cr, &ctm);
        }
        ComposeChildren(cr, v, scale);
        if (group) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, shown.alpha);
        }
        cairo_restore(cr);
    }

    // `placed` in the window's points, `ctm` the view's bounds coordinates
    // to them. A view at its own size has its cache drawn for exactly those
    // pixels (again, where a move changed how many they are), copied pixel
    // for pixel; a scaled one is stretched onto them.
    static void composeOnPixels(cairo_t* cr, View& v, const gfx::Rect& placed, const cairo_matrix_t& ctm,
                                bool shownAtItsSize, float scale)
    {
        const gfx::Rect b = v.bounds();
        const bool ownSize = shownAtItsSize && ctm.xx == 1 && ctm.yy == 1;
        cairo_save(cr);
        cairo_identity_matrix(cr);
        if (v.backgroundColor().isPattern()) {
            // The pattern keeps to the view's own coordinates, as where it falls.
            cairo_save(cr);
            cairo_translate(cr, placed.x(), placed.y());
            cairo_scale(cr, ctm.xx, ctm.yy);
            cairo_translate(cr, -b.x(), -b.y());
            FillBackground(cr, v.backgroundColor(),
                           {b.x(), b.y(), placed.width() / float(ctm.xx), placed.height() / float(ctm.yy)});
            cairo_restore(cr);
        } else {
            FillBackground(cr, v.backgroundColor(), placed);
        }
        const gfx::Size pixels{std::round(placed.width() * scale), std::round(placed.height() * scale)};
        if (ownSize && v.mCache && !Fits(*v.mCache, b.size, scale, pixels)) Compositor::drawWhole(v, scale, pixels);
        if (auto& cache = v.mCache) {
            cairo_rectangle(cr, placed.x(), placed.y(), placed.width(), placed.height());
            cairo_clip(cr);
            cairo_translate(cr, placed.x(), placed.y());
            // Scaled from the size it was drawn at: the bounds may have none
            // left (a view animated to no height), the drawing always has.
            const gfx::Size drawn = cache->size();
            cairo_scale(cr, placed.width() / drawn.width, placed.height() / drawn.height);
            cairo_set_source_surface(cr, cache->surface(), 0, 0);
            if (ownSize) cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
        }
        cairo_restore(cr);
    }

    static void composeWhereItFalls(cairo_t* cr, View& v, const gfx::Rect& local)
    {
        const gfx::Rect b = v.bounds();
        FillBackground(cr, v.backgroundColor(), local);
        if (auto& cache = v.mCache) {
            cairo_save(cr);
            cairo_translate(cr, b.x(), b.y());
            if (const gfx::Size drawn = cache->size(); drawn != local.size)
                cairo_scale(cr, local.width() / drawn.width, local.height() / drawn.height);
            // The cache's own device scale maps its pixels to points.
            cairo_set_source_surface(cr, cache->surface(), 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    }
};

static void ComposeView(cairo_t* cr, View& v, float scale) { ViewAccess::compose(cr, v, scale); }

void Compositor::compose(Window& w, gfx::ImageContext& target, const std::vector<gfx::Rect>& damage)
{
    cairo_t* cr = target.context().cairo();
    for (const gfx::Rect& r : damage) {
        cairo_save(cr);
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        // The window itself is opaque: a clear background shows as black.
        const gfx::Color& bg = w.backgroundColor();
        cairo_set_source_rgba(cr, bg.red(), bg.green(), bg.blue(), 1);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        if (bg.isPattern()) FillBackground(cr, bg, w.bounds());
        ComposeChildren(cr, w, target.scale());
        cairo_restore(cr);
    }
}

} // namespace ui
