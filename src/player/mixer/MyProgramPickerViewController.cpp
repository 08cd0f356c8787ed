/*
 * Builds the wheels for choosing a program, sizes them to their longest names, and converts
 * between programs and drum wheel rows. The source and delegate are held by address, so they are
 * cleared in detach(), which the destructor also calls. loadView() wraps the picker in a view of
 * the frame that the constructor has settled.
 */
#include "player/mixer/MyProgramPickerViewController.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "player/mixer/GMProgramNames.h"
#include "songmodel/MusicNames.h"

#include <algorithm>

namespace {
// The picker's rows are drawn in this font with this much room beside the text.
constexpr float kRowFontSize = 21;
constexpr float kRowPadding = 20;

float WidestName(const char* const* names, int count)
{
    gfx::Font font = gfx::Font::systemFont(kRowFontSize);
    float widest = 0;
    for (int i = 0; i < count; ++i) widest = std::max(widest, gfx::MeasureLine(font, names[i]));
    return widest + kRowPadding;
}
} // namespace

// A program that is a kit lands on its kit row, and the others on their number plus the ten kit
// rows: without a kit, program 5 gives row 15. The mapping back accepts both rows of a kit
// program.
int DrumPickerRowOfProgram(int program)
{
    program = std::clamp(program, 0, 127);
    int kit = DrumKitIndexOfProgram(program);
    return kit >= 0 ? kit : program + 10;
}

int DrumPickerProgramOfRow(int row) { return row > 9 ? std::min(row - 10, 127) : DrumKitProgramOfIndex(row); }

MyProgramPickerViewController::MyProgramPickerViewController(ui::PickerViewDataSource& source,
                                                             ui::PickerViewDelegate& delegate, bool drumChannel)
    : mDrum(drumChannel)
{
    mPicker = ui::View::make<ui::PickerView>(gfx::Rect{0, 0, drumChannel ? kDrumWidth : 320, kHeight});
    mPicker->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleBottomMargin);
    mPicker->setDelegate(&delegate);
    mPicker->setDataSource(&source);
    mPicker->setShowsSelectionIndicator(true);
    float width = kDrumWidth;
    if (!drumChannel) {
        // The text may claim at most 400 points, so with the extra 60 the picker is at most 460
        // wide.
        float needed = WidestName(gGMProgramFamilyNames, 16) + WidestName(gGMProgramShortNames, 128) +
                       ui::PickerView::kComponentGap;
        width = std::min(needed, kMaxNeededWidth) + kExtraWidth;
    }
    gfx::Rect f = mPicker->frame();
    f.size.width = width;
    mPicker->setFrame(f);
}

MyProgramPickerViewController::~MyProgramPickerViewController() { detach(); }

void MyProgramPickerViewController::detach()
{
    mPicker->setDelegate(nullptr);
    mPicker->setDataSource(nullptr);
}

void MyProgramPickerViewController::loadView()
{
    auto v = ui::View::make(mPicker->frame());
    v->addSubview(mPicker);
    setView(v);
}

void MyProgramPickerViewController::selectRow(int row)
{
    if (mDrum) {
        mPicker->selectRow(row, 0, false);
        return;
    }
    // Program 42 selects family 5 and instrument 2. The instrument wheel is reloaded in between,
    // so that its rows are those of the new family before one is selected.
    row = std::clamp(row, 0, 127);
    mPicker->selectRow(row / 8, 0, false);
    mPicker->reloadComponent(1);
    mPicker->selectRow(row % 8, 1, false);
}
