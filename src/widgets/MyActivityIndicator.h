#pragma once
// The small spinner of the blocking overlay and the cloud-storage browser:
// a 31 x 31 point grey activity indicator that turns from the moment it is
// made and leaves its superview when this object goes.

#include "platform/graphics/Geometry.h"
#include "platform/ui/ActivityIndicatorView.h"

#include <memory>

class MyActivityIndicator {
public:
    // `superview` may be null: the indicator then waits to be placed.
    MyActivityIndicator(ui::View* superview = nullptr, gfx::Point position = {});
    ~MyActivityIndicator();
    MyActivityIndicator(const MyActivityIndicator&) = delete;
    MyActivityIndicator& operator=(const MyActivityIndicator&) = delete;

    void setStyle(ui::ActivityIndicatorStyle style);
    void setCenter(gfx::Point p);
    // One turn of the run loop without waiting, so that the screen refreshes
    // while a long task runs on the main thread.
    void update();
    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return mActivityIndicator; }

private:
    std::shared_ptr<ui::ActivityIndicatorView> mActivityIndicator;
};
