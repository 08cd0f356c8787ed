// Controls: the events a finger makes, states, and each control's own rules.

#include "UiFixture.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "support/foundation/NotificationRecorder.h"

namespace {

// Turns a mask of event bits into names joined by "+", in the table's order: touch-down with
// value-changed gives "down+value". Bits outside the table are left out, and a mask without known
// bits gives an empty string.
std::string EventNames(unsigned events)
{
    static const std::pair<unsigned, const char*> kNames[] = {
        {ui::ControlEventTouchDown, "down"},         {ui::ControlEventTouchDownRepeat, "repeat"},
        {ui::ControlEventTouchDragInside, "in"},     {ui::ControlEventTouchDragOutside, "out"},
        {ui::ControlEventTouchDragEnter, "enter"},   {ui::ControlEventTouchDragExit, "exit"},
        {ui::ControlEventTouchUpInside, "upIn"},     {ui::ControlEventTouchUpOutside, "upOut"},
        {ui::ControlEventTouchCancel, "cancel"},     {ui::ControlEventValueChanged, "value"}};
    std::string out;
    for (auto& [bit, name] : kNames)
        if (events & bit) out += (out.empty() ? "" : "+") + std::string(name);
    return out;
}

class ControlTest : public UiFixture {
protected:
    // Records every event of the control, one entry per action call.
    void watch(ui::Control& c)
    {
        static const unsigned kEach[] = {
            ui::ControlEventTouchDown,      ui::ControlEventTouchDownRepeat, ui::ControlEventTouchDragInside,
            ui::ControlEventTouchDragOutside, ui::ControlEventTouchDragEnter, ui::ControlEventTouchDragExit,
            ui::ControlEventTouchUpInside,  ui::ControlEventTouchUpOutside,  ui::ControlEventTouchCancel,
            ui::ControlEventValueChanged};
        // Each bit is registered on its own, because the action is not told which event called it;
        // the captured bit supplies the name. The fixture serves as the target, so removing that
        // target takes all of them off at once.
        for (unsigned e : kEach) c.addTarget(this, [this, e](ui::Control&, const ui::Event*) { log.add(EventNames(e)); }, e);
    }
    Log log;
};

// The button ends at 140 down. A finger at 200 is 60 points below it and still counts as inside;
// one at 300 is 160 below and counts as outside.
TEST_F(ControlTest, ButtonEventsFollowTheFingerWithTheSlopAroundIt)
{
    auto b = ui::Button::make(ui::ButtonType::System, {100, 100, 100, 40});
    b->setTitle("Go");
    window->addSubview(b);
    watch(*b);
    struct Case {
        const char* name;
        std::function<void()> gesture;
        const char* events;
    } cases[] = {
        {"tap", [&] { driver->tap({150, 120}); }, "down upIn"},
        {"drag within the slop", [&] { driver->drag({150, 120}, {150, 200}, 1); }, "down in upIn"},
        {"drag out and release", [&] { driver->drag({150, 120}, {150, 300}, 1); }, "down out exit upOut"},
        {"out and back",
         [&] {
             // Every move sends its drag event first and the crossing after it: leaving gives "out
             // exit", coming back gives "in enter".
             int id = driver->touchDown({150, 120});
             driver->touchMove(id, {150, 300});
             driver->touchMove(id, {150, 130});
             driver->touchUp(id);
         },
         "down out exit in enter upIn"},
        {"cancelled",
         [&] {
             int id = driver->touchDown({150, 120});
             driver->touchCancel(id);
         },
         "down cancel"},
    };
    for (auto& c : cases) {
        log.lines.clear();
        time.advanceMs(1000);  // no case is a repeat of the one before
        c.gesture();
        EXPECT_EQ(log.joined(), c.events) << c.name;
        // The highlight must be gone however the touch ended, by a release inside or outside or by
        // a cancel.
        EXPECT_FALSE(b->isHighlighted()) << c.name;
    }
    // A quick second tap is a repeat; a disabled button sends nothing.
    log.lines.clear();
    time.advanceMs(1000);
    driver->tap({150, 120}, 2);
    // The repeat comes in addition to the second tap's "down", not in place of it.
    EXPECT_EQ(log.joined(), "down upIn down repeat upIn");
    log.lines.clear();
    b->setEnabled(false);
    time.advanceMs(1000);
    driver->tap({150, 120});
    EXPECT_EQ(log.joined(), "");
    // Removing the target stops its actions.
    b->setEnabled(true);
    // The button was enabled again just before, so the silence that follows is due to the removal
    // alone.
    b->removeTarget(this, ui::ControlEventAllEvents);
    driver->tap({150, 120});
    EXPECT_EQ(log.joined(), "");
}

// A state without a value of its own uses another's. Here only the selected state has its own
// title and only the highlighted one its own colour.
TEST_F(ControlTest, ButtonStatesFallBackToNormal)
{
    auto b = ui::Button::make(ui::ButtonType::Custom, {0, 0, 100, 40});
    b->setTitle("Play");
    b->setTitle("Pause", ui::ControlStateSelected);
    b->setTitleColor(gfx::Color::rgba(1, 0, 0), ui::ControlStateHighlighted);
    EXPECT_EQ(b->titleForState(ui::ControlStateHighlighted), "Play");
    b->setSelected(true);
    EXPECT_EQ(b->currentTitle(), "Pause");
    // No title was set for the two states together. The selected state's is found before the
    // normal one's.
    EXPECT_EQ(b->titleForState(ui::ControlStateSelected | ui::ControlStateHighlighted), "Pause");
    EXPECT_EQ(b->titleColorForState(ui::ControlStateHighlighted), gfx::Color::rgba(1, 0, 0));
    // No normal colour was set, so this is what a custom button starts with.
    EXPECT_EQ(b->titleColorForState(ui::ControlStateNormal), gfx::Color::white());
    // The add button has the glyph size whatever it is given.
    auto add = ui::Button::make(ui::ButtonType::ContactAdd);
    EXPECT_EQ(add->frame().size, (gfx::Size{22, 22}));
}

TEST_F(ControlTest, SliderMovesOnlyFromItsThumbAndReportsValues)
{
    auto s = ui::View::make<ui::Slider>(gfx::Rect{100, 100, 228, 31});
    s->setMinimumValue(0);
    s->setMaximumValue(200);
    s->setValue(50);
    window->addSubview(s);
    watch(*s);
    // Thumb width 28 on a 228 track: each point of travel is one unit.
    gfx::Rect thumb = s->thumbRectForBounds(s->bounds(), s->trackRectForBounds(s->bounds()), s->value());
    // The value 50 puts the thumb's left edge at 50 and its centre at 64, which is 164 in the
    // window. Dragging it 30 points on gives 80.
    EXPECT_EQ(thumb.x(), 50);
    driver->drag({100 + thumb.midX(), 115}, {100 + thumb.midX() + 30, 115}, 3);
    EXPECT_NEAR(s->value(), 80, 0.01);
    EXPECT_EQ(log.joined(), "down value in value in value in upIn");

    log.lines.clear();
    time.advanceMs(1000);
    s->setContinuous(false);
    // From 194 the three moves reach 296, 398 and 500. The first is still inside the slider and
    // the other two are not, hence "in out exit out". Not being continuous, the slider reports its
    // value once, just before the release.
    driver->drag({100 + thumb.midX() + 30, 115}, {100 + 400, 115}, 3);
    EXPECT_EQ(s->value(), 200);  // held at the maximum
    EXPECT_EQ(log.joined(), "down in out exit out value upOut");

    // A touch on the track away from the thumb leaves the value alone.
    log.lines.clear();
    // The thumb now rests at the right end, so this touch near the left end does not take hold of
    // it.
    driver->drag({105, 115}, {150, 115}, 2);
    EXPECT_EQ(s->value(), 200);
    EXPECT_EQ(log.joined().find("value"), std::string::npos);

    // Animated, the value is there at once and the thumb gets there on the clock.
    ui::SetAnimationsInstant(false);
    // The setter changes the value at once, and only the drawing follows over time. The draw
    // counts below show it moving, then at rest.
    s->setValue(100, true);
    EXPECT_EQ(s->value(), 100);
    auto redrawsBefore = s->drawCount();
    driver->advanceMs(100);
    EXPECT_GT(s->drawCount(), redrawsBefore);
    driver->advanceMs(300);
    int settled = s->drawCount();
    driver->advanceMs(300);
    EXPECT_EQ(s->drawCount(), settled);  // it stops when it is there
    // The setting is global, so it is put back for whatever runs next.
    ui::SetAnimationsInstant(true);

    s->setValue(-5);
    EXPECT_EQ(s->value(), 0);
    // NaN compares false with everything and can pass through an ordinary range check. The slider
    // must still hold a number afterwards.
    s->setValue(std::nanf(""));
    EXPECT_EQ(s->value(), 0);
}

// A screen's slider with a track that leaves room for labels at both ends.
class InsetSlider : public ui::Slider {
public:
    using Slider::Slider;
    gfx::Rect trackRectForBounds(gfx::Rect b) const override { return {b.x() + 50, b.midY() - 1, b.width() - 100, 2}; }
};

// The track is 228 wide and starts at 50. The thumb's centre stays half its width of 28 from
// either end, so it travels from 64 to 264, and 164 is halfway.
TEST_F(ControlTest, SliderSubclassesReshapeTheTrack)
{
    auto s = ui::View::make<InsetSlider>(gfx::Rect{0, 0, 328, 31});
    EXPECT_EQ(s->valueForThumbCenter(50 + 14), 0);
    EXPECT_EQ(s->valueForThumbCenter(328 - 50 - 14), 1);
    EXPECT_NEAR(s->valueForThumbCenter(164), 0.5, 0.001);
}

TEST_F(ControlTest, SwitchAndSegmentedControlSendValueChanges)
{
    // No size is given, yet the tap below lands on it: the switch brings a size of its own.
    auto sw = ui::View::make<ui::Switch>(gfx::Rect{10, 10, 0, 0});
    window->addSubview(sw);
    watch(*sw);
    driver->tapView(*sw);
    EXPECT_TRUE(sw->isOn());
    // The value changes during the release, so its event comes before "upIn".
    EXPECT_EQ(log.joined(), "down value upIn");

    auto seg = ui::View::make<ui::SegmentedControl>(std::vector<std::string>{"Name", "Date", "Size"},
                                                    gfx::Rect{100, 100, 300, 29});
    window->addSubview(seg);
    int changes = 0;
    seg->addAction([&](ui::Control&, const ui::Event*) { ++changes; }, ui::ControlEventValueChanged);
    EXPECT_EQ(seg->selectedSegmentIndex(), ui::SegmentedControl::kNoSegment);
    // Three segments share 300 points from x = 100, so 350 falls in the last one, index 2.
    driver->tap({350, 110});
    EXPECT_EQ(seg->selectedSegmentIndex(), 2);
    driver->tap({350, 110});  // the selected one again: no change
    EXPECT_EQ(changes, 1);
    driver->drag({120, 110}, {250, 110}, 2);  // released on another segment: nothing
    EXPECT_EQ(seg->selectedSegmentIndex(), 2);
    seg->setWidth(200, 0);
    // A fixed 200 for the first segment leaves 100 for the other two, 50 each.
    EXPECT_EQ(seg->segmentRect(1), (gfx::Rect{200, 0, 50, 29}));
    seg->setEnabled(false, 1);
    // 325 is 225 within the control, inside the disabled segment that runs from 200 to 250, so the
    // selection stays.
    driver->tap({325, 110});
    EXPECT_EQ(seg->selectedSegmentIndex(), 2);
    // Starts as a number that is no segment's index, so an action that never ran would show.
    int seenDuringAction = -2;
    seg->setMomentary(true);
    seg->addAction([&](ui::Control& c, const ui::Event*) {
        seenDuringAction = static_cast<ui::SegmentedControl&>(c).selectedSegmentIndex();
    }, ui::ControlEventValueChanged);
    driver->tap({150, 110});
    // A momentary control has its selection while the action runs and drops it afterwards, so an
    // action has to read it during the call.
    EXPECT_EQ(seenDuringAction, 0);
    EXPECT_EQ(seg->selectedSegmentIndex(), ui::SegmentedControl::kNoSegment);
    // An action that makes the control a selecting one keeps what it chose.
    seg->addAction([](ui::Control& c, const ui::Event*) {
        auto& s = static_cast<ui::SegmentedControl&>(c);
        s.setMomentary(false);
        s.setSelectedSegmentIndex(2);
    }, ui::ControlEventValueChanged);
    // The clearing after the actions has to go by the mode they left behind, or it would wipe out
    // the 2 chosen inside.
    driver->tap({150, 110});
    EXPECT_EQ(seg->selectedSegmentIndex(), 2);
}

// A change is refused whole if its new text holds any digit. Deleting passes an empty text, which
// has none and so is allowed.
struct VetoDigits : ui::TextFieldDelegate {
    bool textFieldShouldChangeCharacters(ui::TextField&, size_t, size_t, const std::string& r) override
    {
        return r.find_first_of("0123456789") == std::string::npos;
    }
    int returns = 0;
    bool textFieldShouldReturn(ui::TextField&) override { return ++returns, true; }
};

TEST_F(ControlTest, TextFieldEditsAsFirstResponderWithTheKeyboardAndClearButton)
{
    // Both recorders exist before the first tap, so the counts cover every time the keyboard comes
    // or goes in this test.
    fndtest::NotificationRecorder shows(ui::kKeyboardWillShowNotification), hides(ui::kKeyboardWillHideNotification);
    auto f = ui::View::make<ui::TextField>(gfx::Rect{100, 100, 300, 31});
    f->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    VetoDigits delegate;
    f->setDelegate(&delegate);
    window->addSubview(f);
    EXPECT_FALSE(driver->type("x"));  // nothing is first responder yet
    driver->tapView(*f);
    ASSERT_TRUE(f->isFirstResponder());
    ASSERT_EQ(shows.count(), 1u);
    // Kept in a local because frame and rect below point into it.
    auto received = shows.received();
    auto* frame = received[0].notification.userInfo.asDictionary();
    ASSERT_TRUE(frame);
    auto* rect = frame->at(ui::kKeyboardFrameEndKey).asArray();
    ASSERT_TRUE(rect && rect->size() == 4);
    EXPECT_EQ(*(*rect)[1].asReal(), 768 - 352);  // the iPad's landscape keyboard

    driver->type("Track ");
    // The refused text leaves no trace: the field reads "Track " further down.
    driver->type("12");   // refused by the delegate
    driver->type("é");
    driver->pressKey({ui::Key::Backspace});  // one whole character
    EXPECT_EQ(f->text(), "Track ");
    driver->pressKey({ui::Key::Return});
    EXPECT_EQ(delegate.returns, 1);
    EXPECT_TRUE(f->clearButtonShown());
    // The button's rectangle is in the field's own coordinates. Converting to a null view gives
    // window coordinates, which the driver's taps use.
    gfx::Rect clear = f->convertRectToView(f->clearButtonRect(), nullptr);
    driver->tap(clear.center());
    EXPECT_EQ(f->text(), "");

    window->endEditing(true);
    EXPECT_FALSE(f->isFirstResponder());
    EXPECT_EQ(hides.count(), 1u);
    // A field that leaves the window stops being first responder.
    driver->tapView(*f);
    // The field is first responder again at this point, so leaving the window is what clears it.
    f->removeFromSuperview();
    EXPECT_EQ(window->firstResponder(), nullptr);
}

// The text is too wide for 60 points at size 17. Shrinking is off at first, so the first check
// gets the full size.
TEST_F(ControlTest, LabelsShrinkToFitAndMeasureTheirText)
{
    auto l = ui::View::make<ui::Label>(gfx::Rect{0, 0, 60, 20});
    l->setText("A rather long title");
    l->setFont(gfx::Font::systemFont(17));
    EXPECT_EQ(l->fittedFont().size(), 17);
    l->setAdjustsFontSizeToFitWidth(true);
    float shrunk = l->fittedFont().size();
    EXPECT_LT(shrunk, 17);
    // Half a point is allowed for rounding when the text is measured.
    EXPECT_LE(gfx::MeasureLine(l->fittedFont(), l->text()), 60.5f);
    l->setMinimumScaleFactor(0.8f);
    // The smallest size allowed is now 17 * 0.8 = 13.6. Fitting would need a smaller one, so the
    // limit wins and the text stays too wide.
    EXPECT_NEAR(l->fittedFont().size(), 17 * 0.8f, 0.01);
    l->sizeToFit();
    EXPECT_GT(l->frame().width(), 60);
    // sizeToFit goes by the font that was set, not by the shrunk one, so the label grows to one
    // full line at 17.
    EXPECT_NEAR(l->frame().height(), std::ceil(gfx::Font::systemFont(17).lineHeight()), 1);
}

TEST_F(ControlTest, ActivityIndicatorTurnsOnTheClockOnlyWhileAnimating)
{
    auto a = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
    window->addSubview(a);
    EXPECT_TRUE(a->isHidden());
    EXPECT_EQ(a->frame().size, (gfx::Size{37, 37}));
    a->startAnimating();
    EXPECT_FALSE(a->isHidden());
    driver->advanceMs(500);
    // Half a second makes six steps, about 83 ms each.
    EXPECT_EQ(a->phase(), 6);
    a->stopAnimating();
    EXPECT_TRUE(a->isHidden());
    driver->advanceMs(500);
    // Another half second has passed, but a stopped indicator keeps the phase it had.
    EXPECT_EQ(a->phase(), 6);
}

} // namespace
