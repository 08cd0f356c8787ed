/*
 * Stores and announces a control's value, switches the control on or off, and converts between
 * colours and four floats.
 */
#include "player/mixer/MyMIDISuperView.h"

#include <cmath>

void MyMIDISuperView::setModelValue(int16_t value)
{
    storeModelValue(value);
    didChangeValue(kModelValueKey, fnd::Value(static_cast<int64_t>(value)));
}

void MyMIDISuperView::setEnabled(bool on)
{
    bEnabled = on;
    setUserInteractionEnabled(on);
    setAlpha(on ? 1.0f : 0.5f);
}

void MyMIDISuperView::copyColor_invertIfAlmostEqualToBackgroud(const MIDIColor& source, MIDIColor& dest) const
{
    MIDIColor bg{};
    // A view without a background (transparent) has nothing to vanish against.
    if (MIDIColorFromColor(backgroundColor(), bg) && bg[3] > 0) {
        float dr = source[0] - bg[0], dg = source[1] - bg[1], db = source[2] - bg[2];
        // Straight-line distance in RGB, alpha left out: on black, a grey of 0.1 in each part lies
        // 0.17 away and turns white, while 0.2 lies 0.35 away and stays.
        if (std::sqrt(dr * dr + dg * dg + db * db) < 0.25f) {
            dest = {1 - bg[0], 1 - bg[1], 1 - bg[2], 1};
            return;
        }
    }
    dest = source;
}

bool MIDIColorFromColor(const gfx::Color& color, MIDIColor& out)
{
    return color.getRGBA(&out[0], &out[1], &out[2], &out[3]);
}

gfx::Color ColorFromMIDIColor(const MIDIColor& c) { return gfx::Color::rgba(c[0], c[1], c[2], c[3]); }
