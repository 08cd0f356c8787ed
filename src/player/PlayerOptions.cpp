/*
 * Keeps the player's display options in step between memory, the stored defaults and the screen.
 * Loading registers the present values as fallbacks, then reads the stored ones through guards
 * that replace unusable data and report it. Setters change the live value first, then note the
 * change and have the host or mixer refresh. Storing goes through putEverythingIntoDefaults,
 * either directly or when the settings store announces a save. Much of the state lives in globals
 * shared with the engine and the lyrics code, not in the object.
 */
#include "player/PlayerOptions.h"

#include "engine/EngineSettings.h"
#include "platform/foundation/NotificationCenter.h"
#include "player/StoredColor.h"
#include "player/karaoke/KaraokeRowPlan.h"
#include "songmodel/LyricExtraction.h"
#include "songmodel/LyricSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>
#include <type_traits>

using fnd::Value;

// Entry i belongs to colour i of mLyricsColors, so the order here must follow that array.
// Reordering would make stored colours turn up in the wrong place.
const char* const kLyricsColorKeys[kKaraokeColorCount] = {
    "LyricsViewBackgroundColor", "LyricsViewInfoLinesColor", "LyricsViewSungenLinesColor",
    "LyricsViewOrdinaryLinesColor", "LyricsViewBottomLinesColor",
};

namespace {

constexpr const char* kPortraitLinesKey = "NumberOfLyricLinesPortrait";
constexpr const char* kChordsPerLineKey = "NumChordsPerLine";
constexpr const char* kVisibleChannelsKey = "VisibleMidiChannelsSetting";
constexpr const char* kDisplayTypeKey = "KaraokeDisplayType";
constexpr const char* kFaderColorKey = "MixerViewFaderBackgroundColor";
constexpr const char* kButtonColorKey = "MixerViewButtonColor";

// The on/off options this screen persists itself.
struct BoolOption {
    const char* key;
    // A reference to the live setting, so loading writes straight into it and storing reads its
    // present value without a copy kept here.
    uint8_t& global;
};
// One table drives registering, reading and storing, so a new row gets all three. The chord
// auto-detection options have setters below but no row, so this class neither loads nor stores
// them.
const BoolOption kBoolOptions[] = {
    {"ShowMIDIMarkerEvents", gShowMIDIMarkerEvents},
    {"CollectChordEvents", gCollectChordEvents},
    {"DetectChordsWithinBrackets", gDetectChordsWithinBrackets},
    {"DetectChordsNoBrackets", gDetectChordsNoBrackets},
    {"UseGermanHChordCharacter", gUseGermanHChordCharacter},
    {"EnharmonicChordSimplifications", gEnharmonicChordSimplifications},
    {"PreferFlatChords", gPreferFlatChords},
    {"UseDoReMiChords", gUseDoReMiChords},
};

std::string Describe(const Value& value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// The preferences file was edited by hand (or by an older program): say what stands instead.
void ReportGuard(const char* key, const Value& stored, const std::string& used)
{
    std::fprintf(stderr, "player options: \"%s\" holds %s, using %s\n", key, Describe(stored).c_str(), used.c_str());
}

// A stored number: numbers, booleans and text that is wholly a number.
std::optional<double> NumberOf(const Value& value)
{
    if (value.isNumber() || value.asBool()) return value.toReal();
    if (const std::string* text = value.asString()) {
        const char* first = text->data();
        const char* last = first + text->size();
        while (first < last && *first == ' ') ++first;
        while (last > first && last[-1] == ' ') --last;
        double number = 0;
        // The parse has to end exactly at the trimmed end: " 12 " gives 12, while "12 lines" and
        // blank text give nothing. from_chars takes no account of the locale, so the decimal sign
        // is a point everywhere.
        const auto [end, error] = std::from_chars(first, last, number);
        if (error == std::errc() && end == last && first != last) return number;
    }
    return std::nullopt;
}

// Clamp suits amounts, where the nearest limit is close to what was asked for. Registered suits
// choices by index, where the nearest limit would be an unrelated choice.
enum class Range { Clamp, Registered };

// The stored integer of `key` in [lo, hi]; one outside is clamped or gives
// way to the registered value, as is anything that is no number.
int ReadInteger(const fnd::UserDefaults& defaults, const char* key, int registered, int lo, int hi, Range rule)
{
    const Value stored = defaults.objectForKey(key);
    const std::optional<double> number = NumberOf(stored);
    // Text such as "nan" parses as a number. It would fail both range comparisons below and, under
    // Clamp, end up as the upper limit, so it is caught here.
    if (!number || std::isnan(*number)) {
        ReportGuard(key, stored, std::to_string(registered));
        return registered;
    }
    // The range is tested before the conversion, so a huge or infinite number never reaches the
    // cast to int. A fraction inside the range loses its decimals: 4.7 becomes 4.
    if (*number >= lo && *number <= hi) return int(std::trunc(*number));
    // With limits 0 and 8, a stored -3 becomes 0 and 20 becomes 8 under Clamp; under Registered
    // both give way to the registered value.
    const int used = rule == Range::Clamp ? (*number < lo ? lo : hi) : registered;
    ReportGuard(key, stored, std::to_string(used));
    return used;
}

// Only the type is checked here; boolForKey does the conversion. A value of some other type, such
// as data, is reported and replaced by the registered one.
bool ReadBool(const fnd::UserDefaults& defaults, const char* key, bool registered)
{
    const Value stored = defaults.objectForKey(key);
    if (stored.asBool() || stored.isNumber() || stored.asString()) return defaults.boolForKey(key);
    ReportGuard(key, stored, registered ? "true" : "false");
    return registered;
}

// Reads the colour data of `key` over `rgba`, which holds the registered colour.
void ReadColor(const fnd::UserDefaults& defaults, const char* key, StoredRGBA& rgba)
{
    const Value stored = defaults.objectForKey(key);
    const Value::Data* data = stored.asData();
    // rgba is left untouched here, so the caller goes on with the registered colour it passed in.
    if (!data) {
        ReportGuard(key, stored, "the registered colour");
        return;
    }
    if (!DecodeStoredColor(*data, rgba)) ReportGuard(key, stored, "the registered colour where it is damaged");
}

// Lyrics colours are opaque: alpha is written as 1 here and set to 1 again when they are loaded.
StoredRGBA LyricRGBA(const KaraokeColor& color) { return {color.red, color.green, color.blue, 1.0f}; }

// A pattern colour has no components to store: its key is left alone.
std::optional<StoredRGBA> ComponentsOf(const gfx::Color& color)
{
    StoredRGBA rgba;
    if (!color.getRGBA(&rgba[0], &rgba[1], &rgba[2], &rgba[3])) return std::nullopt;
    return rgba;
}

gfx::Color ColorOf(const StoredRGBA& rgba) { return gfx::Color(rgba[0], rgba[1], rgba[2], rgba[3]); }

// Registers the mixer colour, reads it back and hands it to the mixer.
template <class Get, class Set>
void LoadMixerColor(fnd::UserDefaults& defaults, const char* key, Get get, Set set)
{
    // The mixer's present colour serves as the fallback, so this must run before anything else
    // overwrites it. If it has no components, nothing is registered or read and the mixer keeps
    // it.
    std::optional<StoredRGBA> rgba = ComponentsOf(get());
    if (!rgba) return;
    defaults.registerDefaults({{key, Value(EncodeStoredColor(*rgba))}});
    ReadColor(defaults, key, *rgba);
    set(ColorOf(*rgba));
}

// For a pattern colour nothing is written, so a colour stored earlier under the key remains.
void StoreMixerColor(fnd::UserDefaults& defaults, const char* key, const gfx::Color& color)
{
    if (const std::optional<StoredRGBA> rgba = ComponentsOf(color)) defaults.setObject(key, Value(EncodeStoredColor(*rgba)));
}

} // namespace

// Reads nothing from the defaults. Until getEarlySettingsFromDefaults has run, the view type is
// full page whatever is stored.
PlayerOptions::PlayerOptions(PlayerOptionsHost& host, PlayerMixerOptions& mixer, fnd::UserDefaults& defaults)
    : mHost(host), mMixer(mixer), mDefaults(defaults), mViewType(kKaraokeFullPage)
{
}

// The shared path of the lyric and chord setters. The global is written first, so that
// ApplyLyricsSettings and the host's recomputation already work with the new value. The branch
// depends on the argument's type, not the global's: a bool is stored as 1 or 0, an int as it is.
// No range is applied here; that happens when stored values are read.
template <class T, class V>
void PlayerOptions::setLyricOption(T& global, V value)
{
    if constexpr (std::is_same_v<V, bool>) global = value ? 1 : 0;
    else global = value;
    NoteSettingsChanged();
    ApplyLyricsSettings();
    mHost.recomputeAndUpdate();
}

bool PlayerOptions::displayChords() const { return gCollectChordEvents; }
void PlayerOptions::setDisplayChords(bool on) { setLyricOption(gCollectChordEvents, on); }
bool PlayerOptions::detectChordsWithinBrackets() const { return gDetectChordsWithinBrackets; }
void PlayerOptions::setDetectChordsWithinBrackets(bool on) { setLyricOption(gDetectChordsWithinBrackets, on); }
bool PlayerOptions::detectChordsNoBrackets() const { return gDetectChordsNoBrackets; }
void PlayerOptions::setDetectChordsNoBrackets(bool on) { setLyricOption(gDetectChordsNoBrackets, on); }
bool PlayerOptions::autoDetectChords() const { return gAutoDetectChords; }
void PlayerOptions::setAutoDetectChords(bool on) { setLyricOption(gAutoDetectChords, on); }
bool PlayerOptions::autoDetectUseSimpleChords() const { return gAutoDetectUseSimpleChords; }
void PlayerOptions::setAutoDetectUseSimpleChords(bool on) { setLyricOption(gAutoDetectUseSimpleChords, on); }
bool PlayerOptions::autoDetectPreferExistingChords() const { return gAutoDetectPreferEmbeddedChords; }
void PlayerOptions::setAutoDetectPreferExistingChords(bool on) { setLyricOption(gAutoDetectPreferEmbeddedChords, on); }
int PlayerOptions::autoDetectChordResolution() const { return gAutoDetectChordResolution; }
void PlayerOptions::setAutoDetectChordResolution(int chordsPerBar) { setLyricOption(gAutoDetectChordResolution, chordsPerBar); }
bool PlayerOptions::autoDetectUseAutomaticChordResolution() const { return gAutoDetectUseAutomaticChordResolution; }
void PlayerOptions::setAutoDetectUseAutomaticChordResolution(bool on) { setLyricOption(gAutoDetectUseAutomaticChordResolution, on); }
bool PlayerOptions::useGermanHChordCharacter() const { return gUseGermanHChordCharacter; }
void PlayerOptions::setUseGermanHChordCharacter(bool on) { setLyricOption(gUseGermanHChordCharacter, on); }
bool PlayerOptions::enharmonicChordSimplifications() const { return gEnharmonicChordSimplifications; }
void PlayerOptions::setEnharmonicChordSimplifications(bool on) { setLyricOption(gEnharmonicChordSimplifications, on); }
bool PlayerOptions::preferFlats() const { return gPreferFlatChords; }
void PlayerOptions::setPreferFlats(bool on) { setLyricOption(gPreferFlatChords, on); }
bool PlayerOptions::useDoReMiChords() const { return gUseDoReMiChords; }
void PlayerOptions::setUseDoReMiChords(bool on) { setLyricOption(gUseDoReMiChords, on); }
int PlayerOptions::numChordsPerLine() const { return gNumChordsPerLine; }
void PlayerOptions::setNumChordsPerLine(int chordsPerRow) { setLyricOption(gNumChordsPerLine, chordsPerRow); }
bool PlayerOptions::showMIDIMarkerEvents() const { return gShowMIDIMarkerEvents; }
void PlayerOptions::setShowMIDIMarkerEvents(bool on) { setLyricOption(gShowMIDIMarkerEvents, on); }

// The host gets the new view before the recomputation, so that the layout is made for the view
// that will show it. The type kept and passed on is the one ValidKaraokeDisplayType returns, which
// may differ from the argument.
void PlayerOptions::setKaraokeViewType(int type)
{
    mViewType = ValidKaraokeDisplayType(type);
    NoteSettingsChanged();
    mHost.replaceKaraokeView(mViewType);
    mHost.recomputeAndUpdate();
}

void PlayerOptions::setNumberPortraitLines(int lines)
{
    mNumberOfPortraitLyricLines = lines;
    NoteSettingsChanged();
    mHost.recomputeAndUpdate();
}

// Landscape has about two thirds of the height. Rounding up keeps at least one line for any
// positive count: 10 gives 7, 5 gives 4 and 1 gives 1.
int PlayerOptions::portraitToLandscapeLines(int portraitLines)
{
    return int(std::ceil(float(portraitLines) * 0.66f));
}

int PlayerOptions::curSelectedVisibleChannelsSetting() const { return mMixer.curSelectedVisibleChannelsSetting(); }
int PlayerOptions::numVisibleChannelsPortraitForSetting(int setting) const { return mMixer.numVisibleChannelsPortraitForSetting(setting); }
int PlayerOptions::numVisibleChannelsLandscapeForSetting(int setting) const { return mMixer.numVisibleChannelsLandscapeForSetting(setting); }

// The mixer holds this setting and no copy is kept here, so it has to be told before the host
// recomputes.
void PlayerOptions::setCurSelectedVisibleChannelsSetting(int setting)
{
    mMixer.setCurSelectedVisibleChannelsSetting(setting);
    NoteSettingsChanged();
    mHost.recomputeAndUpdate();
}

gfx::Color PlayerOptions::mixerViewFaderViewColor() const { return mMixer.faderViewColor(); }
gfx::Color PlayerOptions::buttonViewColor() const { return mMixer.buttonViewColor(); }

void PlayerOptions::setMixerViewFaderViewColor(const gfx::Color& color)
{
    mMixer.setFaderViewColor(color);
    NoteSettingsChanged();
    // In karaoke mode the mixer is not redrawn. It has the new colour already and uses it when it
    // next draws.
    if (!isKaraokeMode()) mMixer.updateAllSubviews();
}

void PlayerOptions::setButtonViewColor(const gfx::Color& color)
{
    mMixer.setButtonViewColor(color);
    NoteSettingsChanged();
    if (!isKaraokeMode()) mMixer.updateAllSubviews();
}

bool PlayerOptions::isKaraokeMode() const { return mHost.isKaraokeMode(); }

// Loads everything but the lyrics colours. Values go straight into the globals and members,
// without the setters, so the host is not asked to recompute and the settings are not noted as
// changed. The globals should still hold their built-in values when this runs, as those become the
// registered fallbacks.
void PlayerOptions::getEarlySettingsFromDefaults()
{
    const int registeredChords = gNumChordsPerLine;
    const int registeredChannels = mMixer.curSelectedVisibleChannelsSetting();
    Value::Dictionary registration{
        {kPortraitLinesKey, Value(mNumberOfPortraitLyricLines)},
        {kChordsPerLineKey, Value(registeredChords)},
        {kVisibleChannelsKey, Value(registeredChannels)},
        {kDisplayTypeKey, Value(int(kKaraokeFullPage))},
    };
    for (const BoolOption& option : kBoolOptions) registration[option.key] = Value(option.global != 0);
    // Registered before the first read, so that a key that was never stored yields its fallback
    // quietly instead of being reported as unusable.
    mDefaults.registerDefaults(registration);

    mNumberOfPortraitLyricLines = ReadInteger(mDefaults, kPortraitLinesKey, mNumberOfPortraitLyricLines, kMinKaraokeLines,
                                              kMaxKaraokeLines, Range::Clamp);
    gNumChordsPerLine = ReadInteger(mDefaults, kChordsPerLineKey, registeredChords, 0, kMaxChordsPerRow, Range::Clamp);
    for (const BoolOption& option : kBoolOptions) option.global = ReadBool(mDefaults, option.key, option.global != 0) ? 1 : 0;
    // An index outside the known settings falls back to the mixer's present choice, not to the
    // first or last one.
    mMixer.setCurSelectedVisibleChannelsSetting(
        ReadInteger(mDefaults, kVisibleChannelsKey, registeredChannels, 0, kVisibleChannelSettingCount - 1, Range::Registered));
    // Only the number is set; unlike setKaraokeViewType this does not ask the host to replace its
    // view.
    mViewType = ReadInteger(mDefaults, kDisplayTypeKey, kKaraokeFullPage, 0, kKaraokeDisplayTypeCount - 1, Range::Registered);

    LoadMixerColor(mDefaults, kFaderColorKey, [&] { return mMixer.faderViewColor(); },
                   [&](const gfx::Color& c) { mMixer.setFaderViewColor(c); });
    LoadMixerColor(mDefaults, kButtonColorKey, [&] { return mMixer.buttonViewColor(); },
                   [&](const gfx::Color& c) { mMixer.setButtonViewColor(c); });
}

// Each colour's present value is registered and then read over, so a missing or unusable entry
// leaves that colour as it was without affecting the others.
void PlayerOptions::getLyricsColorsFromDefaults()
{
    for (int i = 0; i < kKaraokeColorCount; ++i) {
        KaraokeColor& entry = mLyricsColors.colors[i];
        StoredRGBA rgba = LyricRGBA(entry);
        mDefaults.registerDefaults({{kLyricsColorKeys[i], Value(EncodeStoredColor(rgba))}});
        ReadColor(mDefaults, kLyricsColorKeys[i], rgba);
        // Any stored alpha is dropped, so lyrics are never drawn translucent.
        entry = KaraokeColor{rgba[0], rgba[1], rgba[2], 1.0f};
    }
    mDefaults.synchronize();
}

// Writes the values without synchronising, so that callers can add more and synchronise once at
// the end.
void PlayerOptions::putLyricsColorsIntoDefaults()
{
    for (int i = 0; i < kKaraokeColorCount; ++i)
        mDefaults.setObject(kLyricsColorKeys[i], Value(EncodeStoredColor(LyricRGBA(mLyricsColors.colors[i]))));
}

void PlayerOptions::setLyricsColorsToDefaults()
{
    putLyricsColorsIntoDefaults();
    mDefaults.synchronize();
}

void PlayerOptions::storeEverythingToDefaults()
{
    putEverythingIntoDefaults();
    mDefaults.synchronize();
}

// Gathers the present values from the members, the globals and the mixer. It does not synchronise:
// storeEverythingToDefaults does so itself, and on a save the settings store does.
void PlayerOptions::putEverythingIntoDefaults()
{
    putLyricsColorsIntoDefaults();
    mDefaults.setInteger(kPortraitLinesKey, mNumberOfPortraitLyricLines);
    mDefaults.setInteger(kChordsPerLineKey, gNumChordsPerLine);
    for (const BoolOption& option : kBoolOptions) mDefaults.setBool(option.key, option.global != 0);
    mDefaults.setInteger(kVisibleChannelsKey, mMixer.curSelectedVisibleChannelsSetting());
    mDefaults.setInteger(kDisplayTypeKey, mViewType);
    StoreMixerColor(mDefaults, kFaderColorKey, mMixer.faderViewColor());
    StoreMixerColor(mDefaults, kButtonColorKey, mMixer.buttonViewColor());
}

void PlayerOptions::storeWhenSettingsAreSaved()
{
    // The settings store synchronises right after.
    mSaveObserver = fnd::NotificationCenter::defaultCenter().addObserver(
        kSettingsWillBeSavedNotification, nullptr, [this](const fnd::Notification&) { putEverythingIntoDefaults(); });
}
