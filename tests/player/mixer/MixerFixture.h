#pragma once
// One mixer channel's controls in an enclosing view on a dark background, as
// the mixer lays them out: reverb, chorus and pan faders, the volume fader
// and the solo button, each bound to its own cell and counted when it
// announces a change.

#include "player/mixer/MyHorizontalMIDISliderView.h"
#include "player/mixer/MyMIDIButtonView.h"
#include "player/mixer/MyVerticalMIDISliderView.h"
#include "engine/PlayerState.h"
#include "support/widgets/WindowFixture.h"

#include <cmath>
#include <vector>

namespace mixertest {

inline int MixerTag(int row, int channel) { return 10000 + 16 * row + channel; }

// Red, green and blue within 0.02 of each other.
inline bool NearColor(const gfx::Color& a, const gfx::Color& b)
{
    return std::abs(a.red() - b.red()) < 0.02f && std::abs(a.green() - b.green()) < 0.02f &&
           std::abs(a.blue() - b.blue()) < 0.02f;
}
inline const gfx::Color kActivity = gfx::Color::rgba(253 / 255.0f, 252 / 255.0f, 184 / 255.0f, 1);

class MixerFixture : public widgettest::WindowFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Records every announcement of `control`.
    void watch(MyMIDISuperView& control, std::vector<int64_t>& into);
    // A point in window coordinates from the control's own.
    gfx::Point at(const ui::View& v, gfx::Point p) const { return v.convertPointToView(p, nullptr); }
    // The composed window's colour at a window point.
    gfx::Color pixel(gfx::Point windowPoint);

    std::shared_ptr<ui::View> content;
    std::shared_ptr<MyHorizontalMIDISliderView> reverb, chorus, pan;
    std::shared_ptr<MyVerticalMIDISliderView> volume;
    std::shared_ptr<MyMIDIButtonView> solo;
    // The controls edit the playback state's own tables, as the mixer binds them.
    static constexpr int kChannel = 3;
    PlayerState state;
    MIDIValueCell& reverbCell = state.shownReverb[kChannel];
    MIDIValueCell& chorusCell = state.shownChorus[kChannel];
    MIDIValueCell& panCell = state.shownPan[kChannel];
    MIDIValueCell& volumeCell = state.shownVolume[kChannel];
    MIDIValueCell& soloCell = state.soloChannels[kChannel];
    std::vector<int64_t> reverbSaid, volumeSaid, panSaid, soloSaid;
    std::vector<fnd::ObserverToken> tokens;
};

} // namespace mixertest
