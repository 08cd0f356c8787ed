/*
 * Ties a slider to SystemVolume in both directions. A user's move goes through the slider's action
 * to setVolume; a change of the volume comes back through the observer, which sets the slider on
 * the main thread. Since setValue sends no action, the two paths do not feed each other in a loop.
 */
#include "platform/media/VolumeView.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"

namespace media {

VolumeView::VolumeView(gfx::Rect frame) : ui::View(frame)
{
    mSlider = std::make_shared<ui::Slider>(gfx::Rect{{0, 0}, frame.size});
    mSlider->setAutoresizingMask(ui::FlexibleWidth);
    mSlider->setValue(SystemVolume::shared().volume());
    // Only the user's moves reach here: setValue sends no action.
    mSlider->addTarget(this, [](ui::Control& sender, const ui::Event*) {
        SystemVolume::shared().setVolume(static_cast<ui::Slider&>(sender).value());
    }, ui::ControlEventValueChanged);
    addSubview(mSlider);
    // Work queued for the main thread can outlive the view, so it holds the slider weakly.
    std::weak_ptr<ui::Slider> weak = mSlider;
    mVolumeObserver = SystemVolume::shared().addObserver([weak](float volume) {
        auto show = [weak, volume] {
            // While the user drags, the slider keeps its own position instead of jumping to
            // reported values.
            if (auto slider = weak.lock(); slider && !slider->isTracking()) slider->setValue(volume);
        };
        if (fnd::RunLoop::isMainThread())
            show();
        else
            fnd::DispatchQueue::main().async(show);
    });
}

void VolumeView::setMinimumVolumeSliderImage(std::shared_ptr<const gfx::Image> image, unsigned state)
{
    mSlider->setMinimumTrackImage(std::move(image), state);
}

void VolumeView::setMaximumVolumeSliderImage(std::shared_ptr<const gfx::Image> image, unsigned state)
{
    mSlider->setMaximumTrackImage(std::move(image), state);
}

void VolumeView::setVolumeThumbImage(std::shared_ptr<const gfx::Image> image, unsigned state)
{
    mSlider->setThumbImage(std::move(image), state);
}

void VolumeView::layoutSubviews()
{
    // The slider's own height, centred in the view.
    const gfx::Rect b = bounds();
    // A view 40 high with a slider 20 high puts the slider 10 below the view's top.
    const float h = mSlider->sizeThatFits(b.size).height;
    mSlider->setFrame({b.x(), b.y() + (b.height() - h) / 2, b.width(), h});
}

} // namespace media
