#pragma once
// The base of the mixer's controls: each is bound to one signed 16-bit cell
// of the playback state's mixer tables, which the sequencer reads without
// locks, and announces every change it makes as "modelValue" so the mixer can
// turn it into MIDI and song edits.

#include "platform/foundation/KeyValueObserving.h"
#include "platform/ui/View.h"

#include <array>
#include <cstdint>

// Red, green, blue, alpha.
using MIDIColor = std::array<float, 4>;

class MyMIDISuperView : public ui::View, public fnd::KeyValueObservable {
public:
    static constexpr const char* kModelValueKey = "modelValue";

    using ui::View::View;
    std::string className() const override { return "MyMIDISuperView"; }

    // The cell is not owned; a control without one reads 0 and writes nothing.
    void setModel(int16_t* cell) { pIntVal = cell; }
    int16_t* model() const { return pIntVal; }
    int16_t modelValue() const { return pIntVal ? *pIntVal : 0; }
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
        if (pIntVal) *pIntVal = value;
    }

private:
    bool bEnabled = true;
    int16_t* pIntVal = nullptr;
};

// Four floats from a colour; false for a pattern colour.
bool MIDIColorFromColor(const gfx::Color& color, MIDIColor& out);
gfx::Color ColorFromMIDIColor(const MIDIColor& c);
