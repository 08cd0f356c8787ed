#pragma once
// The small number a fader shows above or beside itself while it is dragged:
// white digits on black in a frame of the activity colour.

#include "player/mixer/MyMIDISuperView.h"

#include "platform/ui/Label.h"

class MyMIDINumberDisplayView : public MyMIDISuperView {
public:
    explicit MyMIDINumberDisplayView(gfx::Rect frame);
    std::string className() const override { return "MyMIDINumberDisplayView"; }
    void awakeFromLayout() override;

    // Moves the display and fits the digits to the new height.
    void setRect(gfx::Rect frame);
    // Shows the bound value now and redraws.
    void refresh();
    ui::Label& label() { return *mLabel; }

    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;

private:
    void layoutLabel();
    std::shared_ptr<ui::Label> mLabel;
};
