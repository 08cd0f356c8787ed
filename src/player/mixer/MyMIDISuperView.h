#pragma once
// The base of the mixer's controls: each is bound to one signed 16-bit cell
// of the playback state's mixer tables, which the sequencer reads without
// locks, and announces every change it makes as "modelValue" so the mixer can
// turn it into MIDI and song edits.

#include "engine/RelaxedAtomic.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/ui/View.h"

#include <array>
#include <cstdint>

// Red, green, blue, alpha.
using MIDIColor = std::array<float, 4>;

// A cell of the playback state's mixer tables (`shownVolume`, `shownProgram`,
// `soloChannels` ...): the sequencer thread reads it while a control writes it.
using MIDIValueCell = RelaxedAtomic<int16_t>;

class MyMIDISuperView : public ui::View, public fnd::KeyValueObservable {
public:
    static constexpr const char* kModelValueKey = "modelValue";

    using ui::View::View;
    std::string className() const override { return "MyMIDISuperView"; }

    // The cell is not owned; a control without one reads 0 and writes nothing.
    void setModel(MIDIValueCell* cell) { pIntVal = cell; }
    MIDIValueCell* model() const { return pIntVal; }
    int16_t modelValue() const { return pIntVal ? pIntVal->load() : 0; }
    // Writes the whole value at once and announces it, also when unchanged.
    void setModelValue(int16_t value);

    bool isEnabled() const { return bEnabled; }
    // A disabled control takes no touches and shows at half opacity.
    void setEnabled(bool on);

    // `source` goes to `dest`, unless it is so close to a readable background
    // colour that it would vanish: then the background's complement does.
    void copyColor_invertIfAlmostEqualToBackgroud(const MIDIColor& source, MIDIColor& dest) const;

    // Hides what a touch showed (the faders' number display); nothing here.
    virtual void hideTemporaySubView() {}

protected:
    // Writes the cell without announcing (a fader announces real changes only).
    void storeModelValue(int16_t value)
    {
        if (pIntVal) pIntVal->store(value);
    }

private:
    bool bEnabled = true;
    MIDIValueCell* pIntVal = nullptr;
};

// Four floats from a colour; false for a pattern colour.
bool MIDIColorFromColor(const gfx::Color& color, MIDIColor& out);
gfx::Color ColorFromMIDIColor(const MIDIColor& c);
