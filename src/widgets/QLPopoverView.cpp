#include "widgets/QLPopoverView.h"

#include "platform/graphics/ImageContext.h"
#include "platform/ui/Screen.h"
#include "widgets/QLBundle.h"

#include <algorithm>

namespace {

bool HasSize(const gfx::Rect& r)
{
    return r.width() > 0 && r.height() > 0;
}

float Area(const gfx::Rect& r)
{
    return std::max(0.0f, r.width()) * std::max(0.0f, r.height());
}

// One axis of the placement. "Along" is the axis the box sits off the anchor
// on (x for the left and right arrows); "across" the other one. The vertical
// placement is the horizontal one with the axes exchanged, so both go
// through this one function on axis-neutral values.
struct Axis {
    float anchorMin, anchorMax, anchorMid;  // along
    float crossMid;                          // the anchor's centre across
    float lo, hi;                            // bounds along (L, R)
    float crossLo, crossHi;                  // bounds across (T, B)
    bool clip;
    float clipLo, clipHi, clipCrossHi;
    float marginNear, marginFar;             // margins at the arrow side for each direction
    float marginCrossLo, marginCrossHi;
};

struct AxisResult {
    float frameAlong, frameCross, sizeAlong, sizeCross;
    float arrowAlong, arrowCross, arrowSizeAlong, arrowSizeCross;
};

// `towardsHigh`: the box lies on the high side of the anchor (to the right, or below).
AxisResult PlaceOnAxis(const Axis& a, bool towardsHigh, float sizeAlong, float sizeCross, float arrowAlong,
                       float arrowCross)
{
    AxisResult r{};
    float w = arrowAlong;
    float ax, fx;
    if (towardsHigh) {
        ax = std::max(a.lo, a.anchorMax);
        if (a.clip && ax + arrowAlong > a.clipHi) w = a.clipHi - ax;
        fx = ax + w - a.marginNear;
        if (a.clip) {
            if (fx + sizeAlong > a.clipHi) sizeAlong = a.clipHi - fx;
            if (w < a.marginNear && a.marginNear - w > sizeAlong) sizeAlong = 0;
        }
    } else {
        const float edge = std::min(a.hi, a.anchorMin);
        ax = edge - arrowAlong;
        if (a.clip && ax < a.clipLo) {
            w = edge - a.clipLo;
            ax = a.clipLo;
        }
        fx = ax + a.marginFar - sizeAlong;
        if (a.clip) {
            if (fx < a.clipLo) {
                sizeAlong -= a.clipLo - fx;
                fx = a.clipLo;
            }
            if (w < a.marginFar && a.marginFar - w > sizeAlong) sizeAlong = 0;
        }
    }
    // Across: centred on the anchor, held within the bounds, cut by the clip frame.
    float fy = a.crossMid - sizeCross / 2;
    if (fy < a.crossLo)
        fy = a.crossLo;
    else if (fy + sizeCross > a.crossHi)
        fy = std::max(a.crossLo, a.crossHi - sizeCross);
    if (fy + sizeCross > a.crossHi && a.clip && fy + sizeCross > a.clipCrossHi) sizeCross = a.clipCrossHi - fy;
    float ay = a.crossMid - arrowCross / 2;
    const float low = std::min(a.crossHi, fy + a.marginCrossLo);
    const float high = std::max(low, fy + sizeCross - a.marginCrossHi - arrowCross);
    if (ay < low)
        ay = low;
    else if (ay > high)
        ay = high;
    float h = arrowCross;
    if (a.clip && ay + arrowCross > a.clipCrossHi) h = a.clipCrossHi - ay;

    // A clip frame can cut a size below nothing; nothing is what shows.
    r.frameAlong = fx;
    r.frameCross = fy;
    r.sizeAlong = std::max(0.0f, sizeAlong);
    r.sizeCross = std::max(0.0f, sizeCross);
    r.arrowAlong = ax;
    r.arrowCross = ay;
    r.arrowSizeAlong = std::max(0.0f, w);
    r.arrowSizeCross = std::max(0.0f, h);
    return r;
}

// Which side along one axis: `lowBit` puts the box on the high side (arrow
// pointing back to the anchor), `highBit` on the low side.
unsigned ChooseDirection(unsigned permitted, unsigned highSideBit, unsigned lowSideBit, float e, float m, float o,
                         float r, bool preferHighSideInBand)
{
    const bool hasHigh = permitted & highSideBit, hasLow = permitted & lowSideBit;
    if (!hasHigh || !hasLow) return hasHigh ? highSideBit : hasLow ? lowSideBit : 0;
    if (m < e - o) return lowSideBit;
    if (e + r < m) return highSideBit;
    const bool nearerLow = m - (e - o) < (e + r) - m;
    if (preferHighSideInBand) return nearerLow ? highSideBit : lowSideBit;
    return nearerLow ? lowSideBit : highSideBit;
}

} // namespace

QLPopoverPlacement PlacePopover(const QLPopoverGeometry& g)
{
    const QLEdgeInsets& m = g.margins;
    const QLEdgeInsets& ci = g.contentInsets;
    const float W = m.left + ci.left + g.contentSize.width + ci.right + m.right;
    const float H = m.top + ci.top + g.contentSize.height + ci.bottom + m.bottom;

    float L = g.displayFrame.x(), R = g.displayFrame.maxX(), T = g.displayFrame.y(), B = g.displayFrame.maxY();
    const bool clip = HasSize(g.clipFrame);
    if (clip) {
        L = std::max(L, g.clipFrame.x());
        T = std::max(T, g.clipFrame.y());
        R = std::min(R, g.clipFrame.maxX());
        B = std::min(B, g.clipFrame.maxY());
    }

    // Horizontal: the left arrow (4) puts the box on the high side (right of the anchor).
    const unsigned horizontal = ChooseDirection(g.permitted, ui::PopoverArrowLeft, ui::PopoverArrowRight,
                                                g.anchor.midX(), g.displayFrame.midX(), g.leftArrow.width,
                                                g.rightArrow.width, false);
    // Vertical: the up arrow (1) puts the box below; in the band round the
    // display centre the choice goes the other way from the horizontal one.
    const unsigned vertical = ChooseDirection(g.permitted, ui::PopoverArrowUp, ui::PopoverArrowDown,
                                              g.anchor.midY(), g.displayFrame.midY(), g.upArrow.height,
                                              g.downArrow.height, true);

    QLPopoverPlacement h, v;
    if (horizontal) {
        const gfx::Size arrow = horizontal == ui::PopoverArrowLeft ? g.leftArrow : g.rightArrow;
        Axis a{g.anchor.x(), g.anchor.maxX(), g.anchor.midX(), g.anchor.midY(), L, R, T, B, clip,
               g.clipFrame.x(), g.clipFrame.maxX(), g.clipFrame.maxY(), m.left, m.right, m.top, m.bottom};
        AxisResult r = PlaceOnAxis(a, horizontal == ui::PopoverArrowLeft, W, H, arrow.width, arrow.height);
        h.frame = {r.frameAlong, r.frameCross, r.sizeAlong, r.sizeCross};
        h.arrowFrame = {r.arrowAlong, r.arrowCross, r.arrowSizeAlong, r.arrowSizeCross};
        h.direction = horizontal;
    }
    if (vertical) {
        const gfx::Size arrow = vertical == ui::PopoverArrowUp ? g.upArrow : g.downArrow;
        Axis a{g.anchor.y(), g.anchor.maxY(), g.anchor.midY(), g.anchor.midX(), T, B, L, R, clip,
               g.clipFrame.y(), g.clipFrame.maxY(), g.clipFrame.maxX(), m.top, m.bottom, m.left, m.right};
        AxisResult r = PlaceOnAxis(a, vertical == ui::PopoverArrowUp, H, W, arrow.height, arrow.width);
        v.frame = {r.frameCross, r.frameAlong, r.sizeCross, r.sizeAlong};
        v.arrowFrame = {r.arrowCross, r.arrowAlong, r.arrowSizeCross, r.arrowSizeAlong};
        v.direction = vertical;
    }
    const float hVisible = Area(h.frame.intersection(g.displayFrame));
    const float vVisible = Area(v.frame.intersection(g.displayFrame));
    return hVisible > vVisible ? h : v;
}

QLPopoverView::QLPopoverView(gfx::Rect frame) : ui::View(frame)
{
    setBackgroundColor(gfx::Color::clear());
    setOpaque(false);
    setUserInteractionEnabled(true);
}

const std::shared_ptr<QLPopoverViewProperties>& QLPopoverView::properties()
{
    if (!mProperties) mProperties = std::make_shared<QLPopoverViewProperties>();
    return mProperties;
}

void QLPopoverView::setProperties(std::shared_ptr<QLPopoverViewProperties> p)
{
    if (p == mProperties) return;
    mProperties = std::move(p);
    setNeedsLayout();
}

void QLPopoverView::setContentView(std::shared_ptr<ui::View> v)
{
    if (v == mContentView) return;
    if (mContentView && mContentView->superview() == mPopoverView.get()) mContentView->removeFromSuperview();
    mContentView = std::move(v);
    setNeedsLayout();
}

gfx::Rect QLPopoverView::popoverFrame() const
{
    if (!mPopoverView) return {};
    gfx::Rect f = mPopoverView->frame();
    return {f.x() + frame().x(), f.y() + frame().y(), f.width(), f.height()};
}

bool QLPopoverView::isPassthroughView(const ui::View* view) const
{
    for (const ui::View* v = view; v; v = v->superview())
        for (const auto& p : mPassthroughViews)
            if (p.lock().get() == v) return true;
    return false;
}

void QLPopoverView::layoutSubviews()
{
    const auto& props = properties();
    auto& bundle = QLBundle::sharedQLBundle();
    auto up = bundle.imageNamed(props->upArrowImageName);
    auto down = bundle.imageNamed(props->downArrowImageName);
    auto left = bundle.imageNamed(props->leftArrowImageName);
    auto right = bundle.imageNamed(props->rightArrowImageName);
    auto sizeOf = [](const std::shared_ptr<const gfx::Image>& i) { return i ? i->size() : gfx::Size{}; };

    QLPopoverGeometry g{mAnchor, mDisplayFrame, mClipFrame, mContentSize, props->margins, props->contentInsets,
                        mPermittedArrowDirections, sizeOf(up), sizeOf(down), sizeOf(left), sizeOf(right)};
    const QLPopoverPlacement place = PlacePopover(g);
    const gfx::Rect P = place.frame.unionWith(place.arrowFrame);

    // The background image of the whole box: the stretched card, then the arrow.
    std::shared_ptr<const gfx::Image> arrow;
    switch (place.direction) {
    case ui::PopoverArrowUp: arrow = up; break;
    case ui::PopoverArrowDown: arrow = down; break;
    case ui::PopoverArrowLeft: arrow = left; break;
    case ui::PopoverArrowRight: arrow = right; break;
    default: break;
    }
    std::shared_ptr<const gfx::Image> background;
    if (HasSize(P)) {
        gfx::ImageContext ic(P.size, ui::Screen::main().scale());
        if (auto bg = bundle.imageNamed(props->bgImageName)) {
            auto stretched = bg->stretchable(props->leftBgCapWidth, props->topBgCapHeight);
            ic.context().drawImage(*stretched, {place.frame.x() - P.x(), place.frame.y() - P.y(), place.frame.width(),
                                                place.frame.height()});
        }
        if (mDisplayArrow && arrow && HasSize(place.arrowFrame)) {
            gfx::Rect at{place.arrowFrame.x() - P.x(), place.arrowFrame.y() - P.y(), place.arrowFrame.width(),
                         place.arrowFrame.height()};
            ic.context().saveGState();
            ic.context().clipToRect(at);  // an arrow cut by the clip frame shows only its part
            ic.context().drawImage(*arrow, {at.x(), at.y(), arrow->size().width, arrow->size().height});
            ic.context().restoreGState();
        }
        background = ic.makeImage();
    }

    const gfx::Rect own = HasSize(mOverlayFrame) ? P.unionWith(mOverlayFrame) : P;
    if (own != frame()) setFrame(own);
    // One background view, kept across layouts: taking the content view out
    // and putting it back would make its controller disappear and appear again.
    if (!mPopoverView) {
        mPopoverView = ui::View::make();
        mPopoverView->setClipsToBounds(true);
        mPopoverView->setOpaque(false);
        addSubview(mPopoverView);
    }
    mPopoverView->setFrame({P.x() - own.x(), P.y() - own.y(), P.width(), P.height()});
    mPopoverView->setBackgroundColor(background ? gfx::Color::pattern(background) : gfx::Color::clear());
    mPopoverView->setNeedsDisplay();
    if (mContentView) {
        const QLEdgeInsets& m = props->margins;
        const QLEdgeInsets& ci = props->contentInsets;
        mContentView->setFrame({m.left + ci.left, m.top + ci.top, P.width() - m.left - ci.left - ci.right - m.right,
                                P.height() - m.top - ci.top - ci.bottom - m.bottom});
        mContentView->setBackgroundColor(gfx::Color::clear());
        mContentView->setClipsToBounds(true);
        if (mContentView->superview() != mPopoverView.get()) mPopoverView->addSubview(mContentView);
    }
}

bool QLPopoverView::handleKey(const ui::KeyEvent& key)
{
    if (key.key != ui::Key::Escape || key.repeat || !mEscape) return false;
    auto keep = shared_from_this();
    mEscape();
    return true;
}

std::shared_ptr<ui::View> QLPopoverView::hitTest(gfx::Point p, const ui::Event* event)
{
    if (mbTestHits) return nullptr;
    auto hit = ui::View::hitTest(p, event);
    if (!HasSize(mOverlayFrame)) return hit;
    if (hit && mContentView && hit->isDescendantOf(mContentView.get())) return hit;
    auto self = shared_from_this();
    const gfx::Point inPresenting{p.x + frame().x(), p.y + frame().y()};
    if (!hit) return hit;  // outside this view altogether
    if (popoverFrame().contains(inPresenting) || !superview()) return self;
    // Outside the box: a passthrough view below takes the touch, else it lands here.
    mbTestHits = true;
    auto below = superview()->hitTest(inPresenting, event);
    mbTestHits = false;
    if (below && isPassthroughView(below.get())) return below;
    return self;
}
