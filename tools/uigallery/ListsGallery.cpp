// The gallery's lists screen: a grouped settings-like table, a plain table
// with section headers and an index, and a two-wheel picker.

#include "Gallery.h"

#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"

namespace gallery {

namespace {

// One table row as plain data. The defaults let a row be written with only its leading values, and
// toggle comes last so that only a row with a switch has to spell it out.
struct Row {
    std::string text, detail;
    ui::TableViewCellStyle style = ui::TableViewCellStyle::Value1;
    ui::TableViewCellAccessory accessory = ui::TableViewCellAccessory::None;
    bool toggle = false;
};
// Used by both tables. For the songs the header is a single letter, which also serves as the
// section's entry in the index.
struct Section {
    std::string header, footer;
    std::vector<Row> rows;
};

// One object feeds both tables and the picker. The table callbacks tell the tables apart by
// address, through of(). The source and delegate bases are private, so only code inside the class
// can hand this object over as one of them.
class ListsController : public ui::ViewController, ui::TableViewDataSource, ui::TableViewDelegate,
                        ui::PickerViewDataSource, ui::PickerViewDelegate {
public:
    std::string className() const override { return "ListsController"; }
    void viewDidLoad() override
    {
        using A = ui::TableViewCellAccessory;
        setTitle("Lists");
        // Both lists are filled before any table is attached, so whatever a table asks for finds
        // complete data.
        mSettings = {
            {"Playback", "", {{"Tempo", "120 bpm", ui::TableViewCellStyle::Value1, A::DisclosureIndicator},
                              {"Transpose", "+2", ui::TableViewCellStyle::Value1, A::DisclosureIndicator},
                              {"Loop", "", ui::TableViewCellStyle::Default, A::Checkmark},
                              {"Metronome", "", ui::TableViewCellStyle::Default, A::None, true}}},
            {"Display", "Chords are shown above the lyrics.",
             {{"Lyrics", "Six display types", ui::TableViewCellStyle::Subtitle, A::DisclosureIndicator},
              {"Key", "C major", ui::TableViewCellStyle::Value2, A::DetailDisclosureButton}}},
        };
        // Makes six sections of four songs, each title being the section letter, an ending and a
        // number. Section A gets "Alley Song 1", "Anthem 2", "Aria 3" and "Autumn 4"; the same
        // endings under B give "Blley Song 1" and so on.
        for (char c = 'A'; c <= 'F'; ++c) {
            Section s{std::string(1, c), "", {}};
            for (int i = 1; i <= 4; ++i)
                s.rows.push_back({std::string(1, c) + (i == 1 ? "lley Song" : i == 2 ? "nthem" : i == 3 ? "ria" : "utumn") +
                                      " " + std::to_string(i),
                                  "", ui::TableViewCellStyle::Default, A::None});
            mSongs.push_back(s);
        }
        auto root = view();
        root->setBackgroundColor(gfx::Color::white(0.94f));
        auto b = root->bounds();
        // The grouped table takes the left half, and the plain table and picker share the right,
        // one point apart from their neighbours. In a view of 1024 by 768, half is 512, the right
        // side starts at 513, the plain table is 551 high and the picker starts at 552.
        float half = b.width() / 2;
        mGrouped = ui::View::make<ui::TableView>(gfx::Rect{0, 0, half, b.height()}, ui::TableViewStyle::Grouped);
        mGrouped->setAutoresizingMask(ui::FlexibleHeight | ui::FlexibleRightMargin);
        mGrouped->setDataSource(this);
        mGrouped->setDelegate(this);
        root->addSubview(mGrouped);
        mPlain = ui::View::make<ui::TableView>(gfx::Rect{half + 1, 0, half - 1, b.height() - 217});
        mPlain->setAutoresizingMask(ui::FlexibleHeight | ui::FlexibleLeftMargin);
        mPlain->setDataSource(this);
        mPlain->setDelegate(this);
        root->addSubview(mPlain);
        // Section 1, row 2 counts from zero, so this marks "Bria 3". The table needs its source by
        // now to know that the row exists.
        mPlain->selectRowAtIndexPath(ui::IndexPath{1, 2}, false, ui::TableViewScrollPosition::None);
        mPicker = ui::View::make<ui::PickerView>(gfx::Rect{half + 1, b.height() - 216, half - 1, 216});
        // The flexible top margin keeps the picker at the bottom at its fixed height, while the
        // table above it takes up any change in height.
        mPicker->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleLeftMargin);
        mPicker->setDataSource(this);
        mPicker->setDelegate(this);
        root->addSubview(mPicker);
        // Row 24 of the first wheel reads "25 Guitar", since 24 / 8 = 3, and row 9 of the second
        // reads "Channel 10". The source is set first because it supplies the row counts.
        mPicker->selectRow(24, 0, false);
        mPicker->selectRow(9, 1, false);
    }

private:
    // Any table other than mGrouped gets the songs, so mGrouped has to be assigned before that
    // table can ask for data, as viewDidLoad does.
    const std::vector<Section>& of(ui::TableView& tv) const { return &tv == mGrouped.get() ? mSettings : mSongs; }
    int numberOfSectionsInTableView(ui::TableView& tv) override { return static_cast<int>(of(tv).size()); }
    int numberOfRowsInSection(ui::TableView& tv, int s) override { return static_cast<int>(of(tv)[s].rows.size()); }
    std::string titleForHeaderInSection(ui::TableView& tv, int s) override { return of(tv)[s].header; }
    std::string titleForFooterInSection(ui::TableView& tv, int s) override { return of(tv)[s].footer; }
    std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView& tv) override
    {
        if (&tv == mGrouped.get()) return {};
        std::vector<std::string> t;
        // One title per section in the same order, so a position in the index is also a section
        // number.
        for (auto& s : mSongs) t.push_back(s.header);
        return t;
    }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override
    {
        auto& row = of(tv)[ip.section].rows[ip.row];
        // A cell's style is given when it is made, so the style number serves as the reuse id and
        // a recycled cell always has the labels its row needs.
        auto id = std::to_string(static_cast<int>(row.style));
        auto cell = tv.dequeueReusableCell(id);
        if (!cell) cell = ui::View::make<ui::TableViewCell>(row.style, id);
        cell->textLabel().setText(row.text);
        // The detail label may be absent, depending on the cell's style, so it is checked first.
        if (auto* d = cell->detailTextLabel()) d->setText(row.detail);
        cell->setAccessoryType(row.accessory);
        // A recycled cell keeps what its last row left there, so the accessory view is set in both
        // branches. Without the reset, the Metronome switch could turn up on the Loop row, which
        // shares its style.
        if (row.toggle) {
            auto sw = ui::View::make<ui::Switch>(gfx::Rect{0, 0, 51, 31});
            sw->setOn(true);
            cell->setAccessoryView(sw);
        } else {
            cell->setAccessoryView(nullptr);
        }
        return cell;
    }
    void didSelectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override
    {
        // Only the grouped table drops its highlight after a tap; the plain one keeps its
        // selection.
        if (&tv == mGrouped.get()) tv.deselectRowAtIndexPath(ip, true);
    }

    int numberOfComponentsInPickerView(ui::PickerView&) override { return 2; }
    // The 128 rows match the 16 families of 8 in titleForRow: row 127 gives 127 / 8 = 15, the last
    // name. More rows would need more names, or the lookup would run past the array.
    int numberOfRowsInComponent(ui::PickerView&, int c) override { return c == 0 ? 128 : 16; }
    float widthForComponent(ui::PickerView&, int c) override { return c == 0 ? 300 : -1; }
    std::string titleForRow(ui::PickerView&, int row, int c) override
    {
        static const char* kFamilies[] = {"Piano",  "Chromatic", "Organ",    "Guitar",   "Bass",  "Strings",
                                          "Ensemble", "Brass",   "Reed",     "Pipe",     "Synth Lead", "Synth Pad",
                                          "Synth FX", "Ethnic",  "Percussive", "Sound FX"};
        return c == 0 ? std::to_string(row + 1) + " " + kFamilies[row / 8] : "Channel " + std::to_string(row + 1);
    }

    std::vector<Section> mSettings, mSongs;
    std::shared_ptr<ui::TableView> mGrouped, mPlain;
    std::shared_ptr<ui::PickerView> mPicker;
};

} // namespace

std::shared_ptr<ui::ViewController> MakeLists() { return ui::ViewController::make<ListsController>(); }

} // namespace gallery
