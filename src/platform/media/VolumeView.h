#pragma once
// The system volume slider: a view holding one slider that shows and sets
// media::SystemVolume (our audio output's stream volume). It follows every
// change of the volume, whoever makes it (the desktop's media controls too),
// without reporting those as the user's changes. Screens style the slider
// through the view, and may reach the slider among its subviews to hear the
// user's changes. Main thread only.

#include "platform/media/SystemVolume.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"

namespace media {

class VolumeView : public ui::View {
public:
    explicit VolumeView(gfx::Rect frame = {});
    std::string className() const override { return "VolumeView"; }

    ui::Slider& slider() const { return *mSlider; }
    void setMinimumVolumeSliderImage(std::shared_ptr<const gfx::Image> image, unsigned state = ui::ControlStateNormal);
    void setMaximumVolumeSliderImage(std::shared_ptr<const gfx::Image> image, unsigned state = ui::ControlStateNormal);
    void setVolumeThumbImage(std::shared_ptr<const gfx::Image> image, unsigned state = ui::ControlStateNormal);

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Slider> mSlider;
    fnd::ObserverToken mVolumeObserver;
};

} // namespace media
