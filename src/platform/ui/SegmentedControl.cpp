/*
 * Keeps a row of segments, divides the bounds among them and tracks a touch to pick one. Drawing
 * and hit testing both take their geometry from segmentRect, so a segment is touched where it is
 * drawn. A touch sets mPressed in beginTracking, and endTracking turns it into a selection and a
 * value change only when the release is on the same segment. Selection changes made from code send
 * no event. The setters for a single segment's title, image, width or enabling ignore an index out
 * of range, while inserting clamps it.
 */
#include "platform/ui/SegmentedControl.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Text.h"

#include <algorithm>
#include <cmath>

namespace ui {

static const gfx::Font& SegmentFont()
{
    static const gfx::Font f = gfx::Font::systemFont(13);
    return f;
}

SegmentedControl::SegmentedControl(std::vector<std::string> titles, gfx::Rect frame) : Control(frame)
{
    setOpaque(false);
    for (auto& t : titles) mSegments.push_back({std::move(t), nullptr, 0, true});
    // Runs after the segments are added, since the size is worked out from them.
    if (frame.isEmpty()) sizeToFit();
}

void SegmentedControl::insertSegmentWithTitle(std::string title, int index, bool)
{
    // With three segments, index 10 appends at 3 and a negative index inserts at the front.
    index = std::clamp(index, 0, numberOfSegments());
    mSegments.insert(mSegments.begin() + index, {std::move(title), nullptr, 0, true});
    // The selection stays with its segment: with 1 selected, inserting at 1 makes it 2. kNoSegment
    // is below every index, so it never moves.
    if (mSelected >= index) ++mSelected;
    setNeedsDisplay();
}

void SegmentedControl::insertSegmentWithImage(std::shared_ptr<const gfx::Image> image, int index, bool)
{
    index = std::clamp(index, 0, numberOfSegments());
    mSegments.insert(mSegments.begin() + index, {"", std::move(image), 0, true});
    if (mSelected >= index) ++mSelected;
    setNeedsDisplay();
}

void SegmentedControl::removeSegmentAtIndex(int index, bool)
{
    if (!valid(index)) return;
    mSegments.erase(mSegments.begin() + index);
    // Removing the selected segment leaves none selected. With 2 selected, removing 0 makes it 1,
    // the same segment as before.
    if (mSelected == index) mSelected = kNoSegment;
    else if (mSelected > index) --mSelected;
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments()
{
    mSegments.clear();
    mSelected = kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setTitle(std::string title, int index)
{
    if (!valid(index)) return;
    mSegments[size_t(index)].title = std::move(title);
    setNeedsDisplay();
}

std::string SegmentedControl::titleForSegmentAtIndex(int index) const
{
    return valid(index) ? mSegments[size_t(index)].title : std::string{};
}

void SegmentedControl::setImage(std::shared_ptr<const gfx::Image> image, int index)
{
    if (!valid(index)) return;
    // The title is kept but an image takes its place in sizing and drawing; a null image brings
    // the title back.
    mSegments[size_t(index)].image = std::move(image);
    setNeedsDisplay();
}

void SegmentedControl::setWidth(float width, int index)
{
    if (!valid(index)) return;
    // A negative width becomes 0, which makes the segment automatic.
    mSegments[size_t(index)].width = std::max(0.0f, width);
    setNeedsDisplay();
}

float SegmentedControl::widthForSegmentAtIndex(int index) const
{
    return valid(index) ? mSegments[size_t(index)].width : 0;
}

void SegmentedControl::setEnabled(bool enabled, int index)
{
    if (!valid(index)) return;
    // Disabling refuses new touches but leaves a selected segment selected.
    mSegments[size_t(index)].enabled = enabled;
    setNeedsDisplay();
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int index) const
{
    return valid(index) && mSegments[size_t(index)].enabled;
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    if (!valid(index)) index = kNoSegment;
    if (index == mSelected) return;
    mSelected = index;
    setNeedsDisplay();
}

// Set widths are taken first and the automatic segments share the rest. In bounds 300 wide with
// widths 60, 0 and 0, each share is (300 - 60) / 2 = 120, so segment 2 starts at 180. Set widths
// wider than the bounds leave a share of 0 and run past the right edge.
gfx::Rect SegmentedControl::segmentRect(int index) const
{
    gfx::Rect b = bounds();
    if (!valid(index)) return {};
    float fixed = 0;
    int automatic = 0;
    for (auto& s : mSegments) {
        if (s.width > 0) fixed += s.width;
        else ++automatic;
    }
    float share = automatic ? std::max(0.0f, (b.width() - fixed) / float(automatic)) : 0;
    float x = b.x();
    for (int i = 0; i < index; ++i) x += mSegments[size_t(i)].width > 0 ? mSegments[size_t(i)].width : share;
    float w = mSegments[size_t(index)].width > 0 ? mSegments[size_t(index)].width : share;
    return {x, b.y(), w, b.height()};
}

int SegmentedControl::segmentAt(gfx::Point p) const
{
    for (int i = 0; i < numberOfSegments(); ++i)
        if (segmentRect(i).contains(p)) return i;
    return kNoSegment;
}

bool SegmentedControl::beginTracking(const Touch& touch, const Event*)
{
    int i = segmentAt(touch.locationInView(this));
    // Also refuses a touch outside all segments, as kNoSegment is not valid and so not enabled.
    if (!isEnabledForSegmentAtIndex(i)) return false;
    mPressed = i;
    setNeedsDisplay();
    return true;
}

// The highlight stays on the segment first touched wherever the finger goes; only the release is
// compared.
bool SegmentedControl::continueTracking(const Touch&, const Event*) { return true; }

void SegmentedControl::endTracking(const Touch* touch, const Event* event)
{
    int i = touch ? segmentAt(touch->locationInView(this)) : kNoSegment;
    int pressed = mPressed;
    mPressed = kNoSegment;
    setNeedsDisplay();
    // The second test is needed when both are kNoSegment, which would otherwise pass as a match.
    if (i != pressed || !valid(i)) return;
    if (mMomentary) {
        // The momentary press reads as the segment touched while the action
        // runs; an action that made the control a selecting one keeps its choice.
        mSelected = i;
        sendActionsForControlEvents(ControlEventValueChanged, event);
        if (mMomentary) mSelected = kNoSegment;
        return;
    }
    // Touching the segment already selected sends nothing.
    if (i == mSelected) return;
    // Set before the actions run, so they read the new selection.
    mSelected = i;
    sendActionsForControlEvents(ControlEventValueChanged, event);
}

void SegmentedControl::cancelTracking(const Event*)
{
    mPressed = kNoSegment;
    setNeedsDisplay();
}

// Gives every segment the width of the widest: needs of 40 and 62 make 124 for two. A set width
// takes part in that maximum as it is, without the padding of 20.
gfx::Size SegmentedControl::sizeThatFits(gfx::Size) const
{
    float w = 0;
    for (auto& s : mSegments) {
        float sw = s.width > 0 ? s.width
                   : s.image ? s.image->size().width + 20
                             : std::ceil(gfx::MeasureLine(SegmentFont(), s.title)) + 20;
        w = std::max(w, sw);
    }
    return {w * static_cast<float>(std::max(1, numberOfSegments())), 29};
}

void SegmentedControl::drawRect(gfx::Context& cx, gfx::Rect)
{
    // The half point inset keeps the whole 1 point outline inside the bounds.
    gfx::Rect b = bounds().insetBy(0.5f, 0.5f);
    gfx::Color tint = tintColor();
    if (!isEnabled()) tint = tint.withAlpha(0.4f);
    for (int i = 0; i < numberOfSegments(); ++i) {
        gfx::Rect r = segmentRect(i);
        const Segment& s = mSegments[size_t(i)];
        bool on = i == mSelected || i == mPressed;
        if (on) {
            // A press on an unselected segment is a faint tint; the selected one stays solid even
            // while pressed.
            cx.setFillColor(i == mPressed && i != mSelected ? tint.withAlpha(0.2f) : tint);
            cx.saveGState();
            cx.beginPath();
            cx.addRoundedRect(b, 4);
            // Clipping to the outline keeps the end segments from filling past the rounded
            // corners. The saved state is restored so that the text and dividers are not clipped.
            cx.clipToPath();
            cx.fillRect(r);
            cx.restoreGState();
        }
        gfx::Color text = i == mSelected ? gfx::Color::white() : tint;
        if (!s.enabled) text = text.withAlpha(0.3f);
        if (s.image) {
            gfx::Size is = s.image->size();
            // Tinted like a title would be, so an image also turns white when selected; it keeps
            // its own size, centred.
            cx.drawImage(*s.image->tinted(text), {r.midX() - is.width / 2, r.midY() - is.height / 2, is.width, is.height});
        } else {
            float h = SegmentFont().lineHeight();
            gfx::DrawTextBox(cx, SegmentFont(), s.title, {r.x() + 4, r.midY() - h / 2, r.width() - 8, h}, text,
                             {gfx::TextAlignment::Center, gfx::LineBreak::TruncateTail, 1});
        }
        // The divider sits on a segment's left edge, so the first one has none.
        if (i > 0) {
            cx.setFillColor(tint);
            cx.fillRect({r.x(), b.y(), 1, b.height()});
        }
    }
    // Stroked last, over the fills and the ends of the dividers.
    cx.setStrokeColor(tint);
    cx.setLineWidth(1);
    cx.beginPath();
    cx.addRoundedRect(b, 4);
    cx.strokePath();
}

} // namespace ui
