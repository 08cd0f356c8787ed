#pragma once
// A row of stars the user taps or drags across to rate; a tap on the last
// lit star turns it off. An empty cell at each end keeps the stars clear of
// the edges.

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

#include <memory>

class QLRatingControl : public ui::Control {
public:
    explicit QLRatingControl(gfx::Rect frame = {});
    std::string className() const override { return "QLRatingControl"; }

    unsigned rating() const { return mRating; }
    void setRating(unsigned r);
    unsigned numRatings() const { return mNumRatings; }
    void setNumRatings(unsigned n);
    float hitArea() const { return mHitArea; }
    bool disableCheckForToggleOffAction() const { return mDisableCheckForToggleOff; }
    void setDisableCheckForToggleOffAction(bool on) { mDisableCheckForToggleOff = on; }

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;
    bool beginTracking(const ui::Touch& touch, const ui::Event* event) override;
    bool continueTracking(const ui::Touch& touch, const ui::Event* event) override;
    void endTracking(const ui::Touch* touch, const ui::Event* event) override;

private:
    enum class Phase { Begin, Move, End };
    void touchStep(gfx::Point p, Phase phase);
    float cellWidth() const;

    unsigned mRating = 0;
    unsigned mNumRatings = 5;
    float mHitArea = 42;
    std::shared_ptr<const gfx::Image> mNonRatedImage, mRatedImage;
    bool mDisableCheckForToggleOff = false;
    bool mCheckForToggleOff = false;
};
