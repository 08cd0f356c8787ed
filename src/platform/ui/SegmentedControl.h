#pragma once
// A row of segments, each a title or an image, of equal or set widths. A
// touch released on the segment it began on selects it and sends a value
// change; a momentary control only highlights while touched.

#include "platform/ui/Control.h"

#include <string>
#include <vector>

namespace gfx {
class Image;
}

namespace ui {

class SegmentedControl : public Control {
public:
    static constexpr int kNoSegment = -1;
    explicit SegmentedControl(std::vector<std::string> titles = {}, gfx::Rect frame = {});
    std::string className() const override { return "SegmentedControl"; }

    int numberOfSegments() const { return static_cast<int>(mSegments.size()); }
    void insertSegmentWithTitle(std::string title, int index, bool animated = false);
    void insertSegmentWithImage(std::shared_ptr<const gfx::Image> image, int index, bool animated = false);
    void removeSegmentAtIndex(int index, bool animated = false);
    void removeAllSegments();
    void setTitle(std::string title, int index);
    std::string titleForSegmentAtIndex(int index) const;
    void setImage(std::shared_ptr<const gfx::Image> image, int index);
    // 0: shares the width left with the other automatic segments.
    void setWidth(float width, int index);
    float widthForSegmentAtIndex(int index) const;
    void setEnabled(bool enabled, int index);
    bool isEnabledForSegmentAtIndex(int index) const;
    using Control::setEnabled;

    int selectedSegmentIndex() const { return mSelected; }
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return mMomentary; }
    void setMomentary(bool on) { mMomentary = on; }

    // Where segment `index` lies in bounds coordinates.
    gfx::Rect segmentRect(int index) const;
    int segmentAt(gfx::Point p) const;

    bool beginTracking(const Touch& touch, const Event* event) override;
    bool continueTracking(const Touch& touch, const Event* event) override;
    void endTracking(const Touch* touch, const Event* event) override;
    void cancelTracking(const Event* event) override;
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;

private:
    struct Segment {
        std::string title;
        std::shared_ptr<const gfx::Image> image;
        float width = 0;
        bool enabled = true;
    };
    bool valid(int i) const { return i >= 0 && i < numberOfSegments(); }
    std::vector<Segment> mSegments;
    int mSelected = kNoSegment;
    int mPressed = kNoSegment;
    bool mMomentary = false;
};

} // namespace ui
