/*
 * Shows a table of colours and lets a picker change them one at a time. A tap stores the row and
 * section, opens the picker on the present colour and registers this controller as its delegate;
 * when a touch ends, the picker's result goes to the stored row through applyColor. Lyric and
 * mixer colours live in the player's options, the folder colour in the main view controller.
 * Reading and writing choose the place by the same section constants, so a new row needs its
 * title, its count and a case in both.
 */
#include "settings/ColorsViewController.h"

#include "engine/EngineSettings.h"
#include "library/CloudPlaylistMirror.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Context.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "player/PlayerOptions.h"
#include "settings/OptionScreenHosts.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"

namespace {

// Shorter sections leave null pointers at the end of their row, so an index has to be checked
// against kRowCounts before it is used.
const char* const kRowTitles[3][5] = {
    {fnd::LocalizedKey("Background"), fnd::LocalizedKey("Info Lines"), fnd::LocalizedKey("Lines Already Sung"),
     fnd::LocalizedKey("Lines To Be Sung"), fnd::LocalizedKey("Next Page Top Lines")},
    {fnd::LocalizedKey("Fader Background"), fnd::LocalizedKey("Button Background")},
    {fnd::LocalizedKey("Folder Color")},
};
constexpr int kRowCounts[3] = {5, 2, 1};

// A colour that cannot be given as RGBA adds up to 0 and so counts as dark, which gives it white
// text.
float ComponentSum(const gfx::Color& c)
{
    float r = 0, g = 0, b = 0, a = 0;
    return c.getRGBA(&r, &g, &b, &a) ? r + g + b : 0;
}

// The disclosure chevron in the row's text colour, so it shows on any row colour.
class ColoredChevronView final : public ui::View {
public:
    // The view is not opaque because drawRect strokes only the chevron and leaves the rest for the
    // row's colour.
    explicit ColoredChevronView(gfx::Color color) : ui::View(gfx::Rect{0, 0, 12, 16}), mColor(color) { setOpaque(false); }
    std::string className() const override { return "ColoredChevronView"; }
    const gfx::Color& color() const { return mColor; }
    void drawRect(gfx::Context& cx, gfx::Rect) override
    {
        const gfx::Rect b = bounds();
        cx.setStrokeColor(mColor);
        cx.setLineWidth(2);
        cx.beginPath();
        cx.moveTo(b.x() + 3, b.y() + 3);
        cx.lineTo(b.maxX() - 3, b.midY());
        cx.lineTo(b.x() + 3, b.maxY() - 3);
        cx.strokePath();
    }

private:
    gfx::Color mColor;
};

} // namespace

ColorsViewController::ColorsViewController(OptionPlayerScreen& player)
    : OptionRowsScreen("ColorsViewController", fnd::LocalizedKey("Select Color")), mPlayerViewController(player)
{
    // The pointer is not owning, and it stays null when there is no app delegate; the folder row
    // then has no colour and cannot be edited.
    if (auto* delegate = OrvantaAppDelegate::shared()) orvantaViewController = delegate->viewController().get();
}

void ColorsViewController::addBarButtons()
{
    // The cast in the Reset handler holds because the button is added by this class, so the screen
    // handed to it is a ColorsViewController.
    navigationItem().setRightBarButtonItems(
        {makeDoneItem(true), makeTitledItem(fnd::Localized("Reset"), [](OptionRowsScreen& s) {
             static_cast<ColorsViewController&>(s).resetButtonClicked();
         })},
        true);
}

std::string ColorsViewController::myTitleForRow(int row, int section)
{
    // The count check also keeps the null entries of the title table from reaching the localiser:
    // row 2 of the mixer section returns empty here.
    if (section < 0 || section > 2 || row < 0 || row >= kRowCounts[section]) return {};
    return fnd::Localized(kRowTitles[section][row]);
}

std::optional<gfx::Color> ColorsViewController::colorForRow(int row, int section) const
{
    PlayerOptions& options = mPlayerViewController.options();
    switch (section) {
    case kLyricsColorsSection: {
        if (row < 0 || row >= kKaraokeColorCount) return gfx::Color::black();
        const KaraokeColor& c = options.lyricsColors().colors[row];
        return gfx::Color::rgba(c.red, c.green, c.blue, 1);
    }
    case kMixerColorsSection:
        if (row == 0) return options.mixerViewFaderViewColor();
        if (row == 1) return options.buttonViewColor();
        return std::nullopt;
    case kFilesColorsSection:
        if (row == 0 && orvantaViewController) return orvantaViewController->folderColor();
        return std::nullopt;
    default: return std::nullopt;
    }
}

gfx::Color ColorsViewController::myGetTextLabelColor(const gfx::Color& background)
{
    // The reset colour of the fader background, 140, 18, 32, adds up to about 0.75 and gets white
    // text; the grey of the buttons, three times 170 / 255, adds up to 2 and gets black.
    return ComponentSum(background) > 1.5f ? gfx::Color::black() : gfx::Color::white();
}

std::vector<OptionSection> ColorsViewController::buildSections()
{
    static const char* const kHeaders[3] = {fnd::LocalizedKey("Lyrics View"), fnd::LocalizedKey("Mixer View"),
                                            fnd::LocalizedKey("Files View")};
    std::vector<OptionSection> sections;
    for (int section = 0; section < 3; ++section) {
        OptionSection s{fnd::Localized(kHeaders[section]), {}, {}};
        for (int row = 0; row < kRowCounts[section]; ++row) {
            OptionRow r;
            r.text = myTitleForRow(row, section);
            r.tap = [this, row, section] { openPicker(row, section); };
            s.rows.push_back(std::move(r));
        }
        sections.push_back(std::move(s));
    }
    return sections;
}

std::shared_ptr<ui::TableViewCell> ColorsViewController::cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip)
{
    // The base class makes the cell with its title, and the colours are laid over it afterwards. A
    // row without a colour is painted white and so gets black text.
    auto cell = OptionRowsScreen::cellForRowAtIndexPath(tv, ip);
    const gfx::Color background = colorForRow(ip.row, ip.section).value_or(gfx::Color::white());
    const gfx::Color text = myGetTextLabelColor(background);
    cell->setBackgroundColor(background);
    cell->contentView().setBackgroundColor(background);
    cell->textLabel().setTextColor(text);
    // The label's own background is cleared so that it does not cover the row colour with a block
    // of its own.
    cell->textLabel().setBackgroundColor(gfx::Color::clear());
    cell->setAccessoryView(ui::View::make<ColoredChevronView>(text));
    return cell;
}

void ColorsViewController::openPicker(int row, int section)
{
    const auto color = colorForRow(row, section);
    // A row without a colour, such as the folder row when there is no main view controller, opens
    // no picker.
    if (!color) return;
    // The picker reports only a colour, not a row, so the target is kept here until the next
    // picker is opened.
    mCurrentSelectedRow = row;
    mCurrentSelectedSection = section;
    auto picker = ZelColorPickerController::colorPickerViewController();
    picker->navigationItem().setTitle(myTitleForRow(row, section));
    // The source is set before the delegate, so that opening the picker applies nothing.
    picker->setSourceColor(*color);
    // shared_from_this needs this controller to be owned by a shared_ptr, so it must not be opened
    // from a plain object.
    picker->setDelegate(std::static_pointer_cast<ColorsViewController>(shared_from_this()));
    push(picker);
}

void ColorsViewController::colorPickerControllerDidFinish(ZelColorPickerController&) { doneButtonClicked(); }

void ColorsViewController::colorPickerControllerDidChangeColorTouchUp(ZelColorPickerController& picker)
{
    if (picker.resultColor()) applyColor(mCurrentSelectedRow, mCurrentSelectedSection, *picker.resultColor());
}

void ColorsViewController::applyColor(int row, int section, const gfx::Color& color)
{
    // The lyric colours change in place; the others announce themselves too.
    NoteSettingsChanged();
    PlayerOptions& options = mPlayerViewController.options();
    switch (section) {
    case kFilesColorsSection:
        if (!orvantaViewController) return;
        // The colour is set and saved before the notification goes out, so lists that reload on it
        // find the new one.
        orvantaViewController->setFolderColor(color);
        orvantaViewController->saveUserPrefs();
        fnd::NotificationCenter::defaultCenter().post(kReloadTableViewNotification, nullptr);
        return;
    case kMixerColorsSection:
        if (row == 0) options.setMixerViewFaderViewColor(color);
        else if (row == 1) options.setButtonViewColor(color);
        return;
    case kLyricsColorsSection: {
        // The lyric colour is replaced only if the row is in range and the components can be read;
        // otherwise the old one stays. The views are recomputed only in karaoke mode.
        float r = 0, g = 0, b = 0, a = 0;
        if (row >= 0 && row < kKaraokeColorCount && color.getRGBA(&r, &g, &b, &a))
            options.lyricsColors().colors[row] = {r, g, b, 1};  // lyric colours are always opaque
        if (mPlayerViewController.isKaraokeMode()) mPlayerViewController.publicRecomputeAndUpdate();
        return;
    }
    default: return;
    }
}

void ColorsViewController::resetButtonClicked()
{
    auto alert = MyCustomAlertView::make(fnd::Localized("Reset to default colour scheme?"), "", this, fnd::Localized("No"),
                                         {fnd::Localized("Yes")});
    alert->presentWithViewController(*this);
}

void ColorsViewController::alertViewClickedButtonAtIndex(MyCustomAlertView&, int index)
{
    // Index 1 is the "Yes" button; any other answer leaves the colours as they are.
    if (index != 1) return;
    PlayerOptions& options = mPlayerViewController.options();
    options.lyricsColors() = CKaraokeColors::Defaults();
    if (mPlayerViewController.isKaraokeMode()) mPlayerViewController.publicRecomputeAndUpdate();
    options.setMixerViewFaderViewColor(gfx::Color::rgb255(140, 18, 32));
    options.setButtonViewColor(gfx::Color::white(170 / 255.0f));
    // The rows take their background when their cells are made, so the table is reloaded after the
    // values have changed.
    reload();
}
