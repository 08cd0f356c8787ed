#include "platform/ui/Compositor.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cairo.h>
#include <cmath>
#include <cstdio>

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

} // namespace

void Compositor::redrawCache(View& v, float scale)
{
    gfx::Rect b = v.mBounds;
    gfx::Rect dirty = v.mDirty.intersection(b);
    v.mDirty = {};
    if (b.isEmpty()) {
        v.mCache.reset();
        return;
    }
    bool sizeChanged = v.mCache && (v.mCache->size() != b.size || v.mCache->scale() != scale);
    if (!v.mCache || sizeChanged) {
        // First draw to a recording: a view that draws nothing keeps no surface.
        cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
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
        v.mCache = std::make_unique<gfx::ImageContext>(b.size, scale);
        cairo_t* cr = v.mCache->context().cairo();
        cairo_save(cr);
        cairo_set_source_surface(cr, rec, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(rec);
        return;
    }
    if (dirty.isEmpty()) return;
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

static void ComposeView(cairo_t* cr, View& v);

static void ComposeChildren(cairo_t* cr, View& v)
{
    for (auto& s : v.subviews()) ComposeView(cr, *s);
}

// Not a member so that the loop stays small; it reads the view through the friend below.
struct ViewAccess {
    static void compose(cairo_t* cr, View& v)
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
        bool group = shown.alpha < 1 && !v.subviews().empty();
        if (group) cairo_push_group(cr);
        double alpha = group ? 1.0 : shown.alpha;
        if (meets) {
            if (alpha < 1) cairo_push_group(cr);
            FillBackground(cr, v.backgroundColor(), local);
            if (auto& cache = v.mCache) {
                cairo_save(cr);
                cairo_translate(cr, b.x(), b.y());
                if (b.size != shown.size && b.width() > 0 && b.height() > 0)
                    cairo_scale(cr, shown.size.width / b.width(), shown.size.height / b.height());
                // The cache's own device scale maps its pixels to points.
                cairo_set_source_surface(cr, cache->surface(), 0, 0);
                cairo_paint(cr);
                cairo_restore(cr);
            }
            if (alpha < 1) {
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, alpha);
            }
        }
        if (v.clipsToBounds()) {
            cairo_rectangle(cr, local.x(), local.y(), local.width(), local.height());
            cairo_clip(cr);
        }
        ComposeChildren(cr, v);
        if (group) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, shown.alpha);
        }
        cairo_restore(cr);
    }
};

static void ComposeView(cairo_t* cr, View& v) { ViewAccess::compose(cr, v); }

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
        ComposeChildren(cr, w);
        cairo_restore(cr);
    }
}

} // namespace ui
