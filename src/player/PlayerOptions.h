#pragma once
// The player screen's own options: the lyric and chord display options the
// karaoke model reads, the lyrics display type, the lyric lines in portrait,
// the mixer's visible channels and colours, and the five lyric colours. The
// option screens read and change them here; the player screen owns one,
// loads it when its view loads and saves it when the program resigns active.
// Main thread only.

#include "platform/foundation/ObserverList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "player/karaoke/KaraokeColors.h"

#include <cstdint>

// What the options need of the mixer; its scroll view answers.
class PlayerMixerOptions {
public:
    virtual ~PlayerMixerOptions() = default;
    virtual int curSelectedVisibleChannelsSetting() const = 0;
    // Also sets the strip counts for portrait and landscape.
    virtual void setCurSelectedVisibleChannelsSetting(int setting) = 0;
    virtual int numVisibleChannelsPortraitForSetting(int setting) const = 0;
    virtual int numVisibleChannelsLandscapeForSetting(int setting) const = 0;
    virtual gfx::Color faderViewColor() const = 0;
    virtual void setFaderViewColor(const gfx::Color& color) = 0;
    virtual gfx::Color buttonViewColor() const = 0;
    virtual void setButtonViewColor(const gfx::Color& color) = 0;
    // Every strip repaints with the current colours.
    virtual void updateAllSubviews() = 0;
};

// What the options need of the player screen.
class PlayerOptionsHost {
public:
    virtual ~PlayerOptionsHost() = default;
    // Lays the player out again and redraws the lyrics.
    virtual void recomputeAndUpdate() = 0;
    // True while the lyrics view is shown (the mixer is hidden).
    virtual bool isKaraokeMode() const = 0;
    // Replaces the lyrics view object, and those of the external screens,
    // with one of the display type.
    virtual void replaceKaraokeView(int type) = 0;
};

inline constexpr int kDefaultPortraitLyricLines = 18;
inline constexpr int kVisibleChannelSettingCount = 10;   // settings 0..9

// The keys of the five lyric colours, by CKaraokeColors entry.
extern const char* const kLyricsColorKeys[kKaraokeColorCount];

class PlayerOptions {
public:
    // Starts with 18 portrait lines, the full page and the default lyric colours.
    PlayerOptions(PlayerOptionsHost& host, PlayerMixerOptions& mixer, fnd::UserDefaults& defaults = fnd::UserDefaults::standard());

    // Chord and lyric options: each setter stores the value, rebuilds the
    // loaded song's lyrics and chords and lays the player out again.
    bool displayChords() const;
    void setDisplayChords(bool on);
    bool detectChordsWithinBrackets() const;
    void setDetectChordsWithinBrackets(bool on);
    bool detectChordsNoBrackets() const;
    void setDetectChordsNoBrackets(bool on);
    bool autoDetectChords() const;
    void setAutoDetectChords(bool on);
    bool autoDetectUseSimpleChords() const;
    void setAutoDetectUseSimpleChords(bool on);
    bool autoDetectPreferExistingChords() const;
    void setAutoDetectPreferExistingChords(bool on);
    int autoDetectChordResolution() const;
    void setAutoDetectChordResolution(int chordsPerBar);
    bool autoDetectUseAutomaticChordResolution() const;
    void setAutoDetectUseAutomaticChordResolution(bool on);
    bool useGermanHChordCharacter() const;
    void setUseGermanHChordCharacter(bool on);
    bool enharmonicChordSimplifications() const;
    void setEnharmonicChordSimplifications(bool on);
    bool preferFlats() const;
    void setPreferFlats(bool on);
    bool useDoReMiChords() const;
    void setUseDoReMiChords(bool on);
    int numChordsPerLine() const;
    void setNumChordsPerLine(int chordsPerRow);
    bool showMIDIMarkerEvents() const;
    void setShowMIDIMarkerEvents(bool on);

    int karaokeViewType() const { return mViewType; }
    // Replaces the lyrics view with one of the type (an unknown type shows the full page).
    void setKaraokeViewType(int type);
    int numberOfPortraitLyricLines() const { return mNumberOfPortraitLyricLines; }
    void setNumberPortraitLines(int lines);
    // The landscape line count for a portrait one: ceil(n * 0.66).
    static int portraitToLandscapeLines(int portraitLines);

    int curSelectedVisibleChannelsSetting() const;
    int numVisibleChannelsPortraitForSetting(int setting) const;
    int numVisibleChannelsLandscapeForSetting(int setting) const;
    void setCurSelectedVisibleChannelsSetting(int setting);
    // The mixer strips repaint at once only while the mixer is shown;
    // otherwise they take the colour when they are next refreshed.
    gfx::Color mixerViewFaderViewColor() const;
    void setMixerViewFaderViewColor(const gfx::Color& color);
    gfx::Color buttonViewColor() const;
    void setButtonViewColor(const gfx::Color& color);
    bool isKaraokeMode() const;

    // The one set of lyric colours every lyrics view draws with.
    const CKaraokeColors& lyricsColors() const { return mLyricsColors; }
    CKaraokeColors& lyricsColors() { return mLyricsColors; }

    // Registers the options (with their current values) and reads them back,
    // before the lyrics view exists. Stored values that make no sense are held
    // to range or give way to the registered value. Nothing is synchronised.
    void getEarlySettingsFromDefaults();
    // Registers and reads the five lyric colours (always opaque), then synchronises.
    void getLyricsColorsFromDefaults();
    // Writes the five lyric colours and synchronises.
    void setLyricsColorsToDefaults();
    // Writes every option this screen keeps and synchronises. The automatic
    // chord detection options are saved with the program's settings.
    void storeEverythingToDefaults();
    // Puts everything into the defaults each time the program's settings are
    // saved (on resign-active, on terminate and soon after a change), while
    // this lives. Each setter announces its change (NoteSettingsChanged).
    void storeWhenSettingsAreSaved();

private:
    template <class T, class V>
    void setLyricOption(T& global, V value);
    void putLyricsColorsIntoDefaults();
    void putEverythingIntoDefaults();

    PlayerOptionsHost& mHost;
    PlayerMixerOptions& mMixer;
    fnd::UserDefaults& mDefaults;
    int mNumberOfPortraitLyricLines = kDefaultPortraitLyricLines;
    int mViewType;
    CKaraokeColors mLyricsColors = CKaraokeColors::Defaults();
    fnd::ObserverToken mSaveObserver;
};
