/*
 * Puts one channel's mixer controls in a window, records the value changes they announce and reads
 * back the colours drawn. SetUp fills cells and binds the controls before it starts observing, so
 * the vectors receive later announcements and not the starting values. TearDown ends the
 * observations before the window goes.
 */
#include "MixerFixture.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"

#include <cmath>

namespace mixertest {

void MixerFixture::SetUp()
{
    WindowFixture::SetUp();
    content = ui::View::make(gfx::Rect{0, 100, 400, 500});
    content->setBackgroundColor(gfx::Color::rgba(0.2f, 0.2f, 0.25f, 1));
    root->view()->addSubview(content);

    reverbCell = 40;
    panCell = 64;
    volumeCell = 100;
    const int ch = kChannel;
    // Frames are relative to content, whose top lies 100 points down in the root view. The tag for
    // row 5 on channel 3 is 10000 + 80 + 3 = 10083.
    auto horizontal = [&](int row, gfx::Rect frame, MIDIValueCell& cell) {
        auto f = ui::View::make<MyHorizontalMIDISliderView>(frame);
        f->setTag(MixerTag(row, ch));
        f->setModel(&cell);
        content->addSubview(f);
        return f;
    };
    reverb = horizontal(1, {20, 60, 100, 30}, reverbCell);
    chorus = horizontal(2, {20, 100, 100, 30}, chorusCell);
    pan = horizontal(5, {20, 400, 100, 30}, panCell);
    pan->bNumberViewAbove = false;

    volume = ui::View::make<MyVerticalMIDISliderView>(gfx::Rect{50, 160, 40, 200});
    volume->setTag(MixerTag(4, ch));
    volume->setModel(&volumeCell);
    content->addSubview(volume);

    solo = ui::View::make<MyMIDIButtonView>(gfx::Rect{20, 440, 40, 40});
    solo->setTag(MixerTag(6, ch));
    solo->setModel(&soloCell);
    solo->setActiveColor({1, 0, 0, 1});
    content->addSubview(solo);

    for (auto* f : std::initializer_list<MyMIDISliderSuperView*>{reverb.get(), chorus.get(), pan.get(), volume.get()}) {
        f->setFaderColor({0.1f, 0.8f, 0.1f, 1});
        f->createNumberDisplayView(*content);
    }
    watch(*reverb, reverbSaid);
    watch(*volume, volumeSaid);
    watch(*pan, panSaid);
    watch(*solo, soloSaid);
    driver->settle();
}

void MixerFixture::TearDown()
{
    // The observers hold references to the fixture's vectors, so their tokens go first.
    tokens.clear();
    WindowFixture::TearDown();
}

void MixerFixture::watch(MyMIDISuperView& control, std::vector<int64_t>& into)
{
    tokens.push_back(control.addObserver(MyMIDISuperView::kModelValueKey, [&into](const fnd::KeyValueChange& c) {
        into.push_back(c.newValue.toInteger());
    }));
}

gfx::Color MixerFixture::pixel(gfx::Point p)
{
    // Pending drawing must reach the surface before it is read. Points are scaled and rounded
    // down: at scale 2, 10.3 becomes 20.6, then pixel 20.
    window->displayIfNeeded();
    float s = window->scale();
    return window->surface().makeImage()->pixelColor(static_cast<int>(std::floor(p.x * s)),
                                                     static_cast<int>(std::floor(p.y * s)));
}

} // namespace mixertest
