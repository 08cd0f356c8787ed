#pragma once
// "Select Color": the eight colours the user can change, each row painted in
// its colour: the five lyric colours, the mixer's fader and button
// backgrounds and the folder colour of the file lists. A tap opens the colour
// picker on that colour; the picked colour is applied when a touch in the
// picker ends (not while dragging). Reset puts the lyric and mixer colours
// back; the folder colour stays.

#include "platform/graphics/Color.h"
#include "settings/OptionRowsScreen.h"
#include "settings/colorpicker/ZelColorPickerController.h"
#include "widgets/MyCustomAlertView.h"

#include <optional>

class OptionPlayerScreen;
class OrvantaViewController;

inline constexpr int kLyricsColorsSection = 0;
inline constexpr int kMixerColorsSection = 1;
inline constexpr int kFilesColorsSection = 2;

class ColorsViewController : public OptionRowsScreen, public ZelColorPickerControllerDelegate, public MyCustomAlertViewDelegate {
public:
    explicit ColorsViewController(OptionPlayerScreen& player);

    // The localised title of a row; empty outside the table.
    static std::string myTitleForRow(int row, int section);
    // The colour a row shows and edits; none outside the table.
    std::optional<gfx::Color> colorForRow(int row, int section) const;
    // Black text on a light colour (components adding up to more than 1.5), else white.
    static gfx::Color myGetTextLabelColor(const gfx::Color& background);

    void resetButtonClicked();
    void alertViewClickedButtonAtIndex(MyCustomAlertView& alert, int index) override;

    void colorPickerControllerDidFinish(ZelColorPickerController& picker) override;
    void colorPickerControllerDidChangeColorTouchUp(ZelColorPickerController& picker) override;
    // What a finished pick does to the row the picker was opened for.
    void applyColor(int row, int section, const gfx::Color& color);

    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;

protected:
    std::vector<OptionSection> buildSections() override;
    void addBarButtons() override;

private:
    void openPicker(int row, int section);

    OptionPlayerScreen& mPlayerViewController;
    OrvantaViewController* orvantaViewController = nullptr;
    int mCurrentSelectedSection = 0;
    int mCurrentSelectedRow = 0;
};
