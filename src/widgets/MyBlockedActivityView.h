#pragma once
// A black overlay that swallows every touch while something long runs: with
// a white spinner and a bold label ("Please wait..." by default), or, made
// with an alpha, a plain dimmed backdrop (the progress alert's).

#include "platform/ui/View.h"
#include "widgets/MyActivityIndicator.h"

#include <memory>
#include <optional>
#include <string>

// The label is found by this view tag.
inline constexpr int kBlockedActivityLabelTag = 12345;

class MyBlockedActivityView : public ui::View {
public:
    // The backdrop form: black at `alpha`, no spinner, no label.
    MyBlockedActivityView(gfx::Rect frame, float alpha);
    // The overlay form; no text means the localised "Please wait...".
    explicit MyBlockedActivityView(gfx::Rect frame, const std::optional<std::string>& labelText = std::nullopt);
    std::string className() const override { return "MyBlockedActivityView"; }

    // Every point, whatever lies below, lands here.
    std::shared_ptr<ui::View> hitTest(gfx::Point p, const ui::Event* event) override;

    void changeLabelText(const std::string& text);
    void setActivityIndicatorStyle(ui::ActivityIndicatorStyle style);
    void update();
    MyActivityIndicator* activityIndicator() const { return mActivityIndicator.get(); }

private:
    std::unique_ptr<MyActivityIndicator> mActivityIndicator;
};
