#include "player/PlayerOptions.h"

#include "engine/EngineSettings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "player/StoredColor.h"
#include "player/karaoke/KaraokeRowPlan.h"
#include "songmodel/LyricSettings.h"
#include "support/foundation/NotificationRecorder.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/player/PlainMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using fnd::Value;

namespace {

// Counts the layout requests and keeps the view types in the order they were asked for, so tests
// can check both how often and with what the options call their host. Karaoke mode starts switched
// on, which means the mixer counts as not shown.
class RecordingHost : public PlayerOptionsHost {
public:
    void recomputeAndUpdate() override { ++recomputes; }
    bool isKaraokeMode() const override { return karaokeMode; }
    void replaceKaraokeView(int type) override { replacedTypes.push_back(type); }

    int recomputes = 0;
    bool karaokeMode = true;
    std::vector<int> replacedTypes;
};

using playertest::PlainMixer;

// The option globals are the process's; every test starts from the program's initial values.
struct LyricGlobals {
    // Filled and read back by index, so an entry belongs to the global at the same position in
    // Bools(). Adding an option means changing this size, the table and both loops together.
    uint8_t bools[12];
    int32_t chordsPerLine, resolution;
    // One table of addresses serves both the copy and the restore, which keeps the two from
    // drifting apart in order or in the globals they cover.
    static uint8_t* const* Bools()
    {
        static uint8_t* const all[12] = {&gShowMIDIMarkerEvents, &gCollectChordEvents, &gDetectChordsWithinBrackets,
                                         &gDetectChordsNoBrackets, &gUseGermanHChordCharacter,
                                         &gEnharmonicChordSimplifications, &gPreferFlatChords, &gUseDoReMiChords,
                                         &gAutoDetectChords, &gAutoDetectUseSimpleChords,
                                         &gAutoDetectPreferEmbeddedChords, &gAutoDetectUseAutomaticChordResolution};
        return all;
    }
    LyricGlobals()
    {
        for (int i = 0; i < 12; ++i) bools[i] = *Bools()[i];
        chordsPerLine = gNumChordsPerLine;
        resolution = gAutoDetectChordResolution;
    }
    // Writes the globals directly and not through the setters, so no host is called and no change
    // is announced. It can be called repeatedly, because the copy itself is left alone.
    void restore() const
    {
        for (int i = 0; i < 12; ++i) *Bools()[i] = bools[i];
        gNumChordsPerLine = chordsPerLine;
        gAutoDetectChordResolution = resolution;
    }
};

class PlayerOptionsTest : public ::testing::Test {
protected:
    // Runs even when a fatal assertion ends a test early, so changed globals cannot leak into the
    // next test.
    ~PlayerOptionsTest() override { initial.restore(); }

    // A fresh store on the preferences file, as after a restart.
    fnd::UserDefaults& restart()
    {
        // The old store is destroyed by this assignment, so references returned by earlier calls
        // end here, and options built on the old store must not use it again. The file stays,
        // because the path is the same.
        defaults = std::make_unique<fnd::UserDefaults>(path);
        return *defaults;
    }
    // What the player screen does when its view loads.
    std::unique_ptr<PlayerOptions> loadScreen()
    {
        // The options are tied to the store that is current now. Call restart() before this, not
        // after, when the loaded options are still to read or save.
        auto options = std::make_unique<PlayerOptions>(host, mixer, *defaults);
        options->getEarlySettingsFromDefaults();
        options->getLyricsColorsFromDefaults();
        return options;
    }
    // Writes `value` under `key` in the file and loads the screen from it.
    std::unique_ptr<PlayerOptions> loadWithStored(const std::string& key, const Value& value)
    {
        restart().setObject(key, value);
        // The value has to be in the file before the next restart, since the new store knows
        // nothing of what the old one held in memory. Values stored by earlier calls in the same
        // test stay in the file too.
        defaults->synchronize();
        restart();
        return loadScreen();
    }

    // Declared first so that the copy is taken before anything else in the fixture is built and
    // before the test body touches a global.
    const LyricGlobals initial;
    fndtest::TemporarySandbox sandbox;
    // The order of these members matters: the path needs the sandbox and the store needs the path.
    // Destruction runs the other way, so the store is gone before its sandbox.
    const std::string path = sandbox.preferences() + "/options.plist";
    std::unique_ptr<fnd::UserDefaults> defaults = std::make_unique<fnd::UserDefaults>(path);
    RecordingHost host;
    PlainMixer mixer;
};

// Encodes the leading components of a colour and cuts the data after them: two components give 8
// bytes instead of 16. At most four may be passed, as they are written into one StoredRGBA.
Value::Data Bytes(std::initializer_list<float> components)
{
    StoredRGBA rgba{};
    std::size_t i = 0;
    for (float c : components) rgba[i++] = c;
    Value::Data data = EncodeStoredColor(rgba);
    data.resize(components.size() * 4);
    return data;
}

TEST_F(PlayerOptionsTest, FirstLaunchReadsTheValuesTheProgramStartsWith)
{
    // Set before loading and to chosen values, so the expectations below show that the registered
    // values are taken from the globals as they stand and not from constants.
    gNumChordsPerLine = 6;
    gUseDoReMiChords = 1;
    gPreferFlatChords = 0;
    auto options = loadScreen();

    EXPECT_EQ(options->numberOfPortraitLyricLines(), 18);
    EXPECT_EQ(options->karaokeViewType(), kKaraokeFullPage);
    EXPECT_EQ(options->numChordsPerLine(), 6);
    EXPECT_TRUE(options->useDoReMiChords());
    EXPECT_FALSE(options->preferFlats());
    EXPECT_EQ(mixer.setting, 3);
    EXPECT_EQ(mixer.fader, gfx::Color(0.25f, 0.5f, 0.75f, 1));
    const CKaraokeColors defaultsColors = CKaraokeColors::Defaults();
    for (int i = 0; i < kKaraokeColorCount; ++i) {
        EXPECT_EQ(options->lyricsColors().colors[i].red, defaultsColors.colors[i].red) << i;
        EXPECT_EQ(options->lyricsColors().colors[i].green, defaultsColors.colors[i].green) << i;
    }
    // Loading the lyric colours synchronises; only registered values exist, so nothing is stored.
    EXPECT_TRUE(restart().objectForKey("NumChordsPerLine").isNull());
}

TEST_F(PlayerOptionsTest, StoredOptionsSurviveARestart)
{
    {
        // The inner scope destroys these options before restart() replaces the store they were
        // built on.
        auto options = loadScreen();
        options->setNumberPortraitLines(24);
        options->setNumChordsPerLine(2);
        options->setDisplayChords(false);
        options->setUseGermanHChordCharacter(true);
        options->setShowMIDIMarkerEvents(false);
        options->setCurSelectedVisibleChannelsSetting(7);
        options->setMixerViewFaderViewColor(gfx::Color(0.1f, 0.2f, 0.3f, 0.5f));
        options->setButtonViewColor(gfx::Color(0.9f, 0.8f, 0.7f, 0.25f));
        options->setKaraokeViewType(kKaraokeTwoLinesSwapped);
        options->lyricsColors().colors[kKaraokeSungColor] = {0.2f, 0.4f, 0.6f, 0.3f};
        options->setAutoDetectChords(true);
        options->storeEverythingToDefaults();
    }
    // Wipes what is still in memory. Without resetting the globals and the mixer, the expectations
    // could pass on leftovers even if nothing had been saved.
    initial.restore();
    mixer = PlainMixer();
    restart();
    auto options = loadScreen();

    EXPECT_EQ(options->numberOfPortraitLyricLines(), 24);
    EXPECT_EQ(options->numChordsPerLine(), 2);
    EXPECT_FALSE(options->displayChords());
    EXPECT_TRUE(options->useGermanHChordCharacter());
    EXPECT_FALSE(options->showMIDIMarkerEvents());
    EXPECT_EQ(mixer.setting, 7);
    EXPECT_EQ(options->karaokeViewType(), kKaraokeTwoLinesSwapped);
    // A mixer colour keeps its alpha; a lyric colour is always opaque.
    EXPECT_EQ(mixer.fader, gfx::Color(0.1f, 0.2f, 0.3f, 0.5f));
    EXPECT_EQ(mixer.button, gfx::Color(0.9f, 0.8f, 0.7f, 0.25f));
    const KaraokeColor sung = options->lyricsColors().colors[kKaraokeSungColor];
    EXPECT_EQ(sung.red, 0.2f);
    EXPECT_EQ(sung.green, 0.4f);
    EXPECT_EQ(sung.blue, 0.6f);
    EXPECT_EQ(sung.alpha, 1.0f);
    // The automatic chord options are saved with the program's settings, not here.
    EXPECT_TRUE(defaults->objectForKey("AutoDetectChords").isNull());
    EXPECT_FALSE(options->autoDetectChords());
}

TEST_F(PlayerOptionsTest, ColoursAreStoredAsSixteenLittleEndianFloatBytes)
{
    auto options = loadScreen();
    // Both colours get an alpha of 0.5, so the two expected arrays show the difference in
    // treatment: the lyric colour ends in the bytes of 1, the mixer colour in those of 0.5.
    options->lyricsColors().colors[kKaraokeSungColor].alpha = 0.5f;
    mixer.fader = gfx::Color(0, 1, 0, 0.5f);
    options->storeEverythingToDefaults();
    restart();
    // Sung text is red; written opaque whatever alpha the entry holds.
    EXPECT_EQ(defaults->dataForKey("LyricsViewSungenLinesColor"),
              (Value::Data{0, 0, 0x80, 0x3f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3f}));
    EXPECT_EQ(defaults->dataForKey("MixerViewFaderBackgroundColor"),
              (Value::Data{0, 0, 0, 0, 0, 0, 0x80, 0x3f, 0, 0, 0, 0, 0, 0, 0, 0x3f}));
}

TEST_F(PlayerOptionsTest, APatternMixerColourIsNeitherLoadedOverNorStored)
{
    const uint32_t pixel = 0x00ff0000;
    const gfx::Color pattern = gfx::Color::pattern(gfx::Image::fromPixels(1, 1, &pixel, 4));
    ASSERT_TRUE(pattern.isPattern());
    // A perfectly good colour is stored first, so the pattern survives loading because it is a
    // pattern and not because there was nothing to load.
    restart().setObject("MixerViewButtonColor", Value(Bytes({0.1f, 0.2f, 0.3f, 0.4f})));
    mixer.button = pattern;
    auto options = loadScreen();
    EXPECT_EQ(mixer.button, pattern);
    // Removes the colour stored above. If the key is still missing after the save, saving the
    // pattern wrote nothing.
    defaults->removeObjectForKey("MixerViewButtonColor");
    options->storeEverythingToDefaults();
    EXPECT_TRUE(restart().objectForKey("MixerViewButtonColor").isNull());
}

// The program's settings store saves them with its own (on resign-active, on
// terminate and soon after a change): every setter tells it of a change.
TEST_F(PlayerOptionsTest, EveryChangeIsAnnouncedAndTheOptionsGoWithTheProgramsSave)
{
    auto options = loadScreen();
    options->storeWhenSettingsAreSaved();
    // Starts after loading, so the count begins at zero and only the setters below add to it.
    fndtest::NotificationRecorder changes(kSettingsChangedNotification);
    const std::function<void(PlayerOptions&)> setters[] = {
        [](PlayerOptions& o) { o.setNumberPortraitLines(9); },
        [](PlayerOptions& o) { o.setKaraokeViewType(kKaraokeTwoLinesSwapped); },
        [](PlayerOptions& o) { o.setCurSelectedVisibleChannelsSetting(3); },
        [](PlayerOptions& o) { o.setButtonViewColor(gfx::Color(0.5f, 0.5f, 0.5f, 1)); },
        [](PlayerOptions& o) { o.setMixerViewFaderViewColor(gfx::Color(0.1f, 0.5f, 0.5f, 1)); },
        [](PlayerOptions& o) { o.setPreferFlats(false); },
        [](PlayerOptions& o) { o.setNumChordsPerLine(3); },
    };
    for (size_t i = 0; i < std::size(setters); ++i) {
        setters[i](*options);
        // An exact count shows one announcement for each setter, neither none nor two. The channel
        // setting is set to 3, which it already has after loading, and still has to be announced.
        EXPECT_EQ(changes.count(), i + 1) << "setter " << i;
    }
    // The notification makes the options put their values into the store. The synchronize that
    // follows brings them to the file, where the restarted store can find them.
    fnd::NotificationCenter::defaultCenter().post(kSettingsWillBeSavedNotification);
    ASSERT_TRUE(defaults->synchronize());
    fnd::UserDefaults& saved = restart();
    EXPECT_EQ(saved.integerForKey("NumberOfLyricLinesPortrait"), 9);
    EXPECT_EQ(saved.integerForKey("KaraokeDisplayType"), kKaraokeTwoLinesSwapped);
    EXPECT_EQ(saved.integerForKey("VisibleMidiChannelsSetting"), 3);
    EXPECT_FALSE(saved.boolForKey("PreferFlatChords"));
    // These options were built on the store that restart() has just replaced, so they have to be
    // gone before the notification is posted again.
    options.reset();
    // The observation ends with the options.
    fnd::NotificationCenter::defaultCenter().post(kSettingsWillBeSavedNotification);
}

// Numbers follow two policies. Line and chord counts are clamped, to 1 to 30 and 0 to 7, while an
// unknown view type or channel setting falls back to the registered value: 99 chords become 7, but
// channel setting 10 becomes 3. Values that cannot be read as a number give the registered value
// throughout. The value 1 << 40 must give 30; cut to 32 bits first it would be 0 and end up as 1.
TEST_F(PlayerOptionsTest, HandEditedNumbersAreHeldToRangeOrGiveWayToTheRegisteredValue)
{
    struct Case {
        const char* key;
        Value stored;
        int expected;
    };
    const Value::Array list{Value(1)};
    const Case cases[] = {
        {"NumberOfLyricLinesPortrait", Value("12"), 12},
        {"NumberOfLyricLinesPortrait", Value(" 12 "), 12},
        {"NumberOfLyricLinesPortrait", Value("twelve"), 18},
        {"NumberOfLyricLinesPortrait", Value(0), 1},
        {"NumberOfLyricLinesPortrait", Value(int64_t(1) << 40), 30},
        {"NumberOfLyricLinesPortrait", Value(std::numeric_limits<double>::quiet_NaN()), 18},
        {"NumberOfLyricLinesPortrait", Value(Value::Data{1, 2}), 18},
        {"NumChordsPerLine", Value(-3), 0},
        {"NumChordsPerLine", Value(99), 7},
        {"NumChordsPerLine", Value(list), 4},
        {"KaraokeDisplayType", Value(6), 4},
        {"KaraokeDisplayType", Value(-1), 4},
        {"KaraokeDisplayType", Value(2.7), 2},
        {"KaraokeDisplayType", Value(true), 1},
        {"VisibleMidiChannelsSetting", Value(10), 3},
        {"VisibleMidiChannelsSetting", Value("x"), 3},
        {"VisibleMidiChannelsSetting", Value(9), 9},
        {"ShowMIDIMarkerEvents", Value(Value::Dictionary{}), 1},
        {"ShowMIDIMarkerEvents", Value("NO"), 0},
        {"ShowMIDIMarkerEvents", Value(0), 0},
        {"UseDoReMiChords", Value("YES"), 1},
        {"UseDoReMiChords", Value(fnd::Date{5}), 0},
    };
    for (const Case& c : cases) {
        // Loading writes to the globals, and these supply the registered values of the next load.
        // Without the reset, the case after 99 chords would fall back to 7 instead of 4.
        initial.restore();
        mixer = PlainMixer();
        auto options = loadWithStored(c.key, c.stored);
        // Made a string so that the comparisons below compare text and not pointers.
        const std::string key = c.key;
        // A key without a branch of its own falls through to the do-re-mi option, so a case with a
        // new key needs a branch here as well.
        const int loaded = key == "NumberOfLyricLinesPortrait" ? options->numberOfPortraitLyricLines()
                           : key == "NumChordsPerLine"         ? options->numChordsPerLine()
                           : key == "KaraokeDisplayType"       ? options->karaokeViewType()
                           : key == "VisibleMidiChannelsSetting" ? mixer.setting
                           : key == "ShowMIDIMarkerEvents"     ? int(options->showMIDIMarkerEvents())
                                                               : int(options->useDoReMiChords());
        EXPECT_EQ(loaded, c.expected) << c.key << " = " << c.stored;
    }
}

// Each component is judged on its own: a missing, incomplete or non-numeric one keeps its
// registered value while its neighbours are still loaded, and one out of range is clamped to 0 to
// 1.
TEST_F(PlayerOptionsTest, DamagedColourDataKeepsTheRegisteredComponents)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Value::Data long20 = Bytes({0.1f, 0.2f, 0.3f, 0.4f});
    // Makes 20 bytes. The four extra ones must be ignored without spoiling the colour in front of
    // them.
    long20.insert(long20.end(), {9, 9, 9, 9});
    Value::Data partial = Bytes({0.1f});
    // Leaves 6 bytes: one whole component and two bytes that must not be read as a second, so
    // green stays at 0.5.
    partial.insert(partial.end(), {0x00, 0x00});   // half a component
    struct Case {
        const char* what;
        Value stored;
        StoredRGBA expected;   // the fader is registered as 0.25, 0.5, 0.75, 1
    };
    const Case cases[] = {
        {"two components", Value(Bytes({0.1f, 0.2f})), {0.1f, 0.2f, 0.75f, 1}},
        {"bytes past 16", Value(long20), {0.1f, 0.2f, 0.3f, 0.4f}},
        {"half a component", Value(partial), {0.1f, 0.5f, 0.75f, 1}},
        {"empty", Value(Value::Data{}), {0.25f, 0.5f, 0.75f, 1}},
        {"not a number", Value(Bytes({nan, 0.2f, 0.3f, 0.4f})), {0.25f, 0.2f, 0.3f, 0.4f}},
        {"out of range", Value(Bytes({2.0f, -1.0f, 0.3f, 0.4f})), {1.0f, 0.0f, 0.3f, 0.4f}},
        {"text", Value("red"), {0.25f, 0.5f, 0.75f, 1}},
    };
    for (const Case& c : cases) {
        // Loading leaves its colour in the mixer, so a new one keeps a result from being a
        // leftover of the case before.
        mixer = PlainMixer();
        loadWithStored("MixerViewFaderBackgroundColor", c.stored);
        const auto& e = c.expected;
        EXPECT_EQ(mixer.fader, gfx::Color(e[0], e[1], e[2], e[3])) << c.what;
    }
    // The same guard for a lyric colour, which stays opaque whatever the data holds.
    auto options = loadWithStored("LyricsViewBackgroundColor", Value(Bytes({0.5f, 0.5f})));
    // The stored 8 bytes hold only red and green. Blue keeps its registered 0, and alpha is 1
    // although the data has none.
    const KaraokeColor background = options->lyricsColors().colors[kKaraokeBackgroundColor];
    EXPECT_EQ(background.red, 0.5f);
    EXPECT_EQ(background.green, 0.5f);
    EXPECT_EQ(background.blue, 0.0f);
    EXPECT_EQ(background.alpha, 1.0f);
}

TEST_F(PlayerOptionsTest, EveryChordOptionRebuildsAndLaysOutWithNoSongLoaded)
{
    PlayerOptions options(host, mixer, *defaults);
    // Ties a setter and getter to the global behind them. The global is held by reference, so the
    // checks read its current value and not the one it had when the table was built.
    struct Case {
        const char* name;
        std::function<void(bool)> set;
        std::function<bool()> get;
        const uint8_t& global;
    };
    const Case cases[] = {
        {"displayChords", [&](bool v) { options.setDisplayChords(v); }, [&] { return options.displayChords(); }, gCollectChordEvents},
        {"withinBrackets", [&](bool v) { options.setDetectChordsWithinBrackets(v); }, [&] { return options.detectChordsWithinBrackets(); }, gDetectChordsWithinBrackets},
        {"noBrackets", [&](bool v) { options.setDetectChordsNoBrackets(v); }, [&] { return options.detectChordsNoBrackets(); }, gDetectChordsNoBrackets},
        {"autoDetect", [&](bool v) { options.setAutoDetectChords(v); }, [&] { return options.autoDetectChords(); }, gAutoDetectChords},
        {"simple", [&](bool v) { options.setAutoDetectUseSimpleChords(v); }, [&] { return options.autoDetectUseSimpleChords(); }, gAutoDetectUseSimpleChords},
        {"preferExisting", [&](bool v) { options.setAutoDetectPreferExistingChords(v); }, [&] { return options.autoDetectPreferExistingChords(); }, gAutoDetectPreferEmbeddedChords},
        {"automaticResolution", [&](bool v) { options.setAutoDetectUseAutomaticChordResolution(v); }, [&] { return options.autoDetectUseAutomaticChordResolution(); }, gAutoDetectUseAutomaticChordResolution},
        {"germanH", [&](bool v) { options.setUseGermanHChordCharacter(v); }, [&] { return options.useGermanHChordCharacter(); }, gUseGermanHChordCharacter},
        {"enharmonic", [&](bool v) { options.setEnharmonicChordSimplifications(v); }, [&] { return options.enharmonicChordSimplifications(); }, gEnharmonicChordSimplifications},
        {"flats", [&](bool v) { options.setPreferFlats(v); }, [&] { return options.preferFlats(); }, gPreferFlatChords},
        {"doReMi", [&](bool v) { options.setUseDoReMiChords(v); }, [&] { return options.useDoReMiChords(); }, gUseDoReMiChords},
        {"markers", [&](bool v) { options.setShowMIDIMarkerEvents(v); }, [&] { return options.showMIDIMarkerEvents(); }, gShowMIDIMarkerEvents},
    };
    for (const Case& c : cases) {
        // Ending on false as well as passing through true shows that the option can be switched
        // both ways, and that a setter wired to the wrong global is noticed.
        for (bool value : {true, false}) {
            const int before = host.recomputes;
            c.set(value);
            EXPECT_EQ(c.global, value ? 1 : 0) << c.name;
            EXPECT_EQ(c.get(), value) << c.name;
            EXPECT_EQ(host.recomputes, before + 1) << c.name;
        }
    }
    options.setNumChordsPerLine(5);
    options.setAutoDetectChordResolution(2);
    EXPECT_EQ(gNumChordsPerLine, 5);
    EXPECT_EQ(gAutoDetectChordResolution, 2);
    // Twelve switches set twice and two numbers set once make 26. The exact total also shows that
    // building the options asks for no layout.
    EXPECT_EQ(host.recomputes, 2 * 12 + 2);
}

TEST_F(PlayerOptionsTest, LandscapeLinesAreTwoThirdsRoundedUp)
{
    // Covers both exact and rounded results: 30 gives exactly 20, while 25 gives 16.67 and so 17.
    // Rounding up also keeps a single portrait line from becoming none in landscape.
    const std::pair<int, int> cases[] = {{18, 12}, {4, 3}, {10, 7}, {25, 17}, {30, 20}, {0, 0}, {1, 1}};
    for (auto [portrait, landscape] : cases) EXPECT_EQ(PlayerOptions::portraitToLandscapeLines(portrait), landscape) << portrait;
}

TEST_F(PlayerOptionsTest, MixerColoursRepaintOnlyWhileTheMixerIsShown)
{
    PlayerOptions options(host, mixer, *defaults);
    // In karaoke mode the colours must still reach the mixer, as the getter shows, but no repaint
    // is spent on it.
    host.karaokeMode = true;
    options.setMixerViewFaderViewColor(gfx::Color(1, 0, 0, 1));
    options.setButtonViewColor(gfx::Color(0, 1, 0, 1));
    EXPECT_EQ(mixer.repaints, 0);
    EXPECT_EQ(options.mixerViewFaderViewColor(), gfx::Color(1, 0, 0, 1));
    host.karaokeMode = false;
    options.setButtonViewColor(gfx::Color(0, 0, 1, 1));
    // Only the change made after leaving karaoke mode counts. The two earlier ones are not made up
    // for with repaints of their own.
    EXPECT_EQ(mixer.repaints, 1);
    EXPECT_EQ(options.buttonViewColor(), gfx::Color(0, 0, 1, 1));
}

TEST_F(PlayerOptionsTest, ViewTypeAndChannelChangesReplaceAndLayOut)
{
    PlayerOptions options(host, mixer, *defaults);
    options.setKaraokeViewType(kKaraokeOneLine);
    options.setKaraokeViewType(6);   // unknown: the full page
    // The host is given the corrected type and never the raw 6, so it does not have to check the
    // value itself.
    EXPECT_EQ(host.replacedTypes, (std::vector<int>{kKaraokeOneLine, kKaraokeFullPage}));
    EXPECT_EQ(options.karaokeViewType(), kKaraokeFullPage);
    options.setCurSelectedVisibleChannelsSetting(5);
    EXPECT_EQ(options.curSelectedVisibleChannelsSetting(), 5);
    EXPECT_EQ(options.numVisibleChannelsPortraitForSetting(5), 6);
    EXPECT_EQ(options.numVisibleChannelsLandscapeForSetting(5), 7);
    // Two view type changes and one channel change, each laid out once. The unknown type counts
    // like any other.
    EXPECT_EQ(host.recomputes, 3);
}

} // namespace
