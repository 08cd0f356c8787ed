#pragma once
// What the option screens need of the screens around them. The player screen
// outlives every option screen, so the screens hold it by reference.

class PlayerOptions;

// The player screen's side of its settings.
class OptionPlayerScreen {
public:
    virtual ~OptionPlayerScreen() = default;
    // True while the lyrics, not the mixer, are shown.
    virtual bool isKaraokeMode() const = 0;
    // Lays the player out again and redraws the lyrics after a display setting changed.
    virtual void publicRecomputeAndUpdate() = 0;
    // Refreshes every mixer strip (after a drum or always-muted channel changed).
    virtual void publicUpdateSubViews() = 0;
    // The player's own options: lyric and chord options, display type, lines,
    // visible mixer channels, mixer and lyric colours.
    virtual PlayerOptions& options() = 0;
};

// The program's player screen, found through the application delegate at
// each call (the Settings screen exists only beside the main screen).
OptionPlayerScreen& ProgramPlayerScreen();
