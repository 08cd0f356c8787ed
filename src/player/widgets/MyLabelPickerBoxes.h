#pragma once
// The four number boxes of the transport row: bar counter, tempo,
// transposition and time signature.

#include "player/widgets/MyLabelPickerSuperView.h"

inline constexpr const char* kBarCounterViewHasSetNewPlaybackPosition = "BarCounterViewHasSetNewPlaybackPosition";

// Bar and beat of the shown position; the picker jumps to the start of a bar.
class MyBarcounterView : public MyLabelPickerSuperView {
public:
    using MyLabelPickerSuperView::MyLabelPickerSuperView;
    std::string className() const override { return "MyBarcounterView"; }
    // The jump the picker's row that many bars from the shown one would make
    // (before the first bar: the first); false, moving nothing, past the last bar.
    static bool locateBarsAway(int bars);
    void displayPickerPopover() override;
    int numberOfRowsInComponent(ui::PickerView& pv, int component) override;
    std::string titleForRow(ui::PickerView& pv, int row, int component) override;
    void didSelectRow(ui::PickerView& pv, int row, int component) override;

protected:
    std::string currentDisplayText() override;
};

// Whole BPM of the effective tempo; the picker sets the percent change when
// the song has a tempo map, else the song's tempo.
class MyTempoView : public MyLabelPickerSuperView {
public:
    using MyLabelPickerSuperView::MyLabelPickerSuperView;
    std::string className() const override { return "MyTempoView"; }
    void displayPickerPopover() override;
    int numberOfRowsInComponent(ui::PickerView& pv, int component) override;
    std::string titleForRow(ui::PickerView& pv, int row, int component) override;
    void didSelectRow(ui::PickerView& pv, int row, int component) override;

protected:
    std::string currentDisplayText() override;
};

// The transposition the listener hears: the file's plus the song's own.
class MyTransposeView : public MyLabelPickerSuperView {
public:
    using MyLabelPickerSuperView::MyLabelPickerSuperView;
    std::string className() const override { return "MyTransposeView"; }
    bool redrawNeeded() override { return !isClosed(); }
    void displayPickerPopover() override;
    int numberOfRowsInComponent(ui::PickerView& pv, int component) override;
    std::string titleForRow(ui::PickerView& pv, int row, int component) override;
    void didSelectRow(ui::PickerView& pv, int row, int component) override;

protected:
    std::string currentDisplayText() override;
};

// The signature in effect; it cannot be changed, and a touch says so.
class MySignatureView : public MyLabelPickerSuperView {
public:
    explicit MySignatureView(gfx::Rect frame);
    std::string className() const override { return "MySignatureView"; }
    void displayPickerPopover() override;
    int numberOfRowsInComponent(ui::PickerView& pv, int component) override;

protected:
    std::string currentDisplayText() override;
};
