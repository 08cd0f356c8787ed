/*
 * Builds settings screens around a spinning picker whose rows stand for numbers. PickerRows
 * supplies the wheel's texts and passes a chosen row to a callback that stores the setting; the
 * screen plans hold it through shared pointers and embed its picker as a row. When a screen is
 * about to appear, the stored setting is converted back to a row and the wheel is turned there.
 * Both directions must use the same offset or step, otherwise the wheel opens on a different
 * number from the one it stored.
 */
#include "settings/PickerScreens.h"

#include "engine/EngineSettings.h"
#include "engine/PlayerState.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/PickerView.h"
#include "player/PlayerOptions.h"
#include "settings/OptionScreenHosts.h"
#include "shell/AppSettings.h"
#include "util/TextFormat.h"

#include <functional>

namespace {

constexpr int kSmallestFontSize = 10;
constexpr int kFontSizes = 51;  // 10 to 60 points
constexpr int kFewestPortraitLines = 4;
constexpr int kPortraitLineCounts = 27;  // 4 to 30
// With a range of 1000 this makes 1000 / 10 + 1 = 101 rows, the extra one because both 0 and 1000
// can be chosen.
constexpr int kMsPerPickerRow = 10;
constexpr int kMsRange = 1000;
constexpr float kPickerHeight = 216;

// One wheel: its rows' texts and what choosing a row does.
class PickerRows final : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    PickerRows(int rows, std::function<std::string(int)> title, std::function<void(int)> chosen)
        : mRows(rows), mTitle(std::move(title)), mChosen(std::move(chosen)),
          mPicker(ui::View::make<ui::PickerView>(gfx::Rect{0, 0, 320, kPickerHeight}))
    {
        // The picker is given plain pointers to this object, so whoever uses the picker also has
        // to keep the PickerRows alive; the destructor withdraws the pointers.
        mPicker->setDataSource(this);
        mPicker->setDelegate(this);
    }
    ~PickerRows() override
    {
        // The picker may outlive these rows (its row's cell still held somewhere).
        mPicker->setDataSource(nullptr);
        mPicker->setDelegate(nullptr);
    }

    const std::shared_ptr<ui::PickerView>& picker() const { return mPicker; }
    // Turns the wheel to a row without telling anyone; a row outside the wheel is left alone.
    void show(int row)
    {
        // This check lets callers pass the result of a subtraction unchecked: a stored font size
        // of 8 becomes row -2 and the wheel simply stays where it is.
        if (row >= 0 && row < mRows) mPicker->selectRow(row, 0, false);
    }
    OptionRow row() const
    {
        // Every call embeds the same picker, so rebuilding the sections does not create a second
        // wheel that show() would know nothing about.
        OptionRow r;
        r.kind = OptionRow::Kind::Embedded;
        r.embedded = mPicker;
        r.height = kPickerHeight;
        return r;
    }

    int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    int numberOfRowsInComponent(ui::PickerView&, int component) override { return component == 0 ? mRows : 0; }
    std::string titleForRow(ui::PickerView&, int row, int component) override { return component == 0 ? mTitle(row) : ""; }
    void didSelectRow(ui::PickerView&, int row, int component) override
    {
        if (component != 0 || row < 0 || row >= mRows) return;
        // The setting is stored first and the change announced afterwards, so the new value is
        // already in place when NoteSettingsChanged runs.
        mChosen(row);
        NoteSettingsChanged();
    }

private:
    int mRows;
    std::function<std::string(int)> mTitle;
    std::function<void(int)> mChosen;
    std::shared_ptr<ui::PickerView> mPicker;
};

std::string PortraitLandscape(int portrait, int landscape)
{
    return FillPlaceholders(fnd::Localized("Portrait %d / Landscape %d"), {std::to_string(portrait), std::to_string(landscape)});
}

// A screen that is one picker.
std::shared_ptr<OptionRowsScreen> PickerScreen(const char* className, const char* title, std::shared_ptr<PickerRows> rows,
                                               std::function<int()> current)
{
    OptionScreenPlan plan;
    plan.className = className;
    plan.title = title;
    // Both closures share ownership of the rows. The embedded picker alone would not keep its data
    // source alive, and the wheel would lose its texts and its callback.
    plan.build = [rows](OptionRowsScreen&) { return std::vector<OptionSection>{{{}, {}, {rows->row()}}}; };
    // The setting is read again at each appearance, not once when the screen is made, so a change
    // made elsewhere in the meantime is picked up.
    plan.willAppear = [rows, current = std::move(current)](OptionRowsScreen&) { rows->show(current()); };
    return MakeOptionScreen(std::move(plan));
}

} // namespace

std::shared_ptr<OptionRowsScreen> MakeFontSizeScreen()
{
    auto rows = std::make_shared<PickerRows>(
        kFontSizes, [](int row) { return FillPlaceholders("%d points", {std::to_string(row + kSmallestFontSize)}); },
        [](int row) {
            // Row 0 stores 10 points and row 50 stores 60. The size is assigned before the
            // notification goes out, so that lists redrawing in response read the new one.
            gTableViewFontSize = row + kSmallestFontSize;
            // The file and playlist lists redraw with the new size.
            fnd::NotificationCenter::defaultCenter().post(kReloadTableViewNotificationName, nullptr);
        });
    return PickerScreen("FontSizeViewController", fnd::LocalizedKey("Files / Playlists Font Size"), rows,
                        [] { return gTableViewFontSize - kSmallestFontSize; });
}

std::shared_ptr<OptionRowsScreen> MakeLyricLinesScreen(OptionPlayerScreen& player)
{
    auto rows = std::make_shared<PickerRows>(
        kPortraitLineCounts,
        [](int row) {
            // The wheel counts portrait lines only; the landscape number in the text is derived
            // from them and is not a second choice. Row 6, for example, stands for 10 portrait
            // lines.
            const int lines = row + kFewestPortraitLines;
            return PortraitLandscape(lines, PlayerOptions::portraitToLandscapeLines(lines));
        },
        [&player](int row) { player.options().setNumberPortraitLines(row + kFewestPortraitLines); });
    return PickerScreen("LyricLinesViewController", fnd::LocalizedKey("Lyric Lines"), rows,
                        [&player] { return player.options().numberOfPortraitLyricLines() - kFewestPortraitLines; });
}

std::shared_ptr<OptionRowsScreen> MakeVisibleMixerChannelsScreen(OptionPlayerScreen& player)
{
    // Here the row number is itself the stored setting, so there is no offset to undo; the
    // player's options translate it into the two channel counts shown.
    auto rows = std::make_shared<PickerRows>(
        kVisibleChannelSettingCount,
        [&player](int row) {
            return PortraitLandscape(player.options().numVisibleChannelsPortraitForSetting(row),
                                     player.options().numVisibleChannelsLandscapeForSetting(row));
        },
        [&player](int row) { player.options().setCurSelectedVisibleChannelsSetting(row); });
    return PickerScreen("VisibleMixerChannelsViewController", fnd::LocalizedKey("Visible Mixer Channels"), rows,
                        [&player] { return player.options().curSelectedVisibleChannelsSetting(); });
}

std::shared_ptr<OptionRowsScreen> MakeKaraokeViewTypeScreen(OptionPlayerScreen& player)
{
    // Row 25 reads "25 * 10 = 250 milliseconds" and stores 250. The wheel is created outside the
    // build closure so that build and willAppear work on the same one.
    auto delay = std::make_shared<PickerRows>(
        kMsRange / kMsPerPickerRow + 1, [](int row) { return FillPlaceholders("%d milliseconds", {std::to_string(row * kMsPerPickerRow)}); },
        [](int row) { GetPlayerState()->lyricsDelayMs.store(row * kMsPerPickerRow); });
    OptionScreenPlan plan;
    plan.className = "KaraokeViewTypeViewController";
    plan.title = fnd::LocalizedKey("Lyrics Display Type");
    plan.build = [&player, delay](OptionRowsScreen&) {
        static const char* const kTypes[] = {fnd::LocalizedKey("One Line"),  fnd::LocalizedKey("Two Lines"), fnd::LocalizedKey("Two Lines - Swapped"), fnd::LocalizedKey("Four Lines - Swapped"),
                                             fnd::LocalizedKey("Full Page"), fnd::LocalizedKey("Full Page - Centered Text")};
        OptionSection types{fnd::Localized("Display Type"), {}, {}};
        const int current = player.options().karaokeViewType();
        // The loop index is at once the position in kTypes and the display type that gets stored,
        // so reordering the texts would change what each row selects. The bound has to match the
        // length of kTypes.
        for (int type = 0; type < 6; ++type) {
            OptionRow row;
            row.text = fnd::Localized(kTypes[type]);
            row.checked = type == current;
            row.tap = [&player, type] {
                // Compares with the type held at the moment of the tap, not the one captured when
                // the rows were built, and leaves the player alone when nothing would change.
                if (player.options().karaokeViewType() != type) player.options().setKaraokeViewType(type);
            };
            types.rows.push_back(std::move(row));
        }
        OptionSection latency{fnd::Localized("Lyrics Display Delay"),
                              "Some external hardware MIDI devices might have some amount of latency. To synchronize the "
                              "lyrics with the audio, select a desired delay setting.",
                              {delay->row()}};
        return std::vector<OptionSection>{std::move(types), std::move(latency)};
    };
    plan.willAppear = [&player, delay](OptionRowsScreen& screen) {
        screen.scrollRowToMiddle({0, player.options().karaokeViewType()});
        // The division rounds down: a stored 257 ms turns the wheel to row 25, while the setting
        // keeps 257 until a row is chosen. A delay whose row lies beyond the wheel does not move
        // it.
        delay->show(GetPlayerState()->lyricsDelayMs.load() / kMsPerPickerRow);
    };
    return MakeOptionScreen(std::move(plan));
}
