#pragma once
// What the option screens need of the screens around them. The player screen
// outlives every option screen, so the lists hold it by reference.

// The player screen's side of its settings.
class OptionPlayerScreen {
public:
    virtual ~OptionPlayerScreen() = default;
    // True while the lyrics, not the mixer, are shown.
    virtual bool isKaraokeMode() const = 0;
    // Rebuilds the player screen after a display setting changed.
    virtual void publicRecomputeAndUpdate() = 0;
    virtual int numChordsPerLine() const = 0;
    virtual void setNumChordsPerLine(int n) = 0;
    virtual int autoDetectChordResolution() const = 0;
    virtual void setAutoDetectChordResolution(int perBar) = 0;
};
