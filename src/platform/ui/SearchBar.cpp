/*
 * Joins a text field and an optional Cancel button in one bar, and reports what happens in them to
 * the bar's delegate and its search controller. Editing events come in through a private delegate
 * object set on the field, text changes and Cancel taps through control targets, and all of them
 * end in the handlers at the bottom. Those handlers keep the bar alive while they call out, since
 * a callback may drop the last reference to it. The field and button are made in awakeFromLayout,
 * which has to run before the text, focus and layout methods, as these use both unchecked.
 */
#include "platform/ui/SearchBar.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr float kMargin = 8;
constexpr float kFieldHeight = 28;
constexpr float kGlyphWidth = 22;
constexpr double kCancelSlideSeconds = 0.25;

// The bar's field: a magnifier before the text.
class SearchField : public TextField {
public:
    using TextField::TextField;
    std::string className() const override { return "SearchField"; }
    gfx::Rect textRectForBounds(gfx::Rect b) const override
    {
        gfx::Rect r = TextField::textRectForBounds(b);
        // Moves the left edge by 18 (22 - 4) and takes the same 18 off the width, so the right
        // edge stays put. A field narrower than that gets width 0, not a negative one.
        return {r.x() + kGlyphWidth - 4, r.y(), std::max(0.0f, r.width() - kGlyphWidth + 4), r.height()};
    }
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override
    {
        TextField::drawRect(cx, dirty);
        gfx::Rect b = bounds();
        float cy = b.midY() - 1, r = 5;
        cx.setStrokeColor(gfx::Color::white(0.56f));
        cx.setLineWidth(1.5f);
        cx.strokeEllipseInRect({9, cy - r, 2 * r, 2 * r});
        cx.beginPath();
        // With the ring spanning x 9 to 19, the handle runs from (17.5, cy + 3.5), just on the
        // ring, to (22, cy + 8).
        cx.moveTo(9 + 2 * r - 1.5f, cy + r - 1.5f);
        cx.lineTo(9 + 2 * r + 3, cy + r + 3);
        cx.strokePath();
    }
};

} // namespace

// Holds a plain reference to the bar, so it must not be called once the bar is gone.
class SearchBar::FieldDelegate : public TextFieldDelegate {
public:
    explicit FieldDelegate(SearchBar& bar) : mBar(bar) {}
    bool textFieldShouldBeginEditing(TextField&) override
    {
        // A bar without a delegate allows editing.
        return !mBar.mDelegate || mBar.mDelegate->searchBarShouldBeginEditing(mBar);
    }
    void textFieldDidBeginEditing(TextField&) override { mBar.editingBegan(); }
    bool textFieldShouldEndEditing(TextField&) override
    {
        return !mBar.mDelegate || mBar.mDelegate->searchBarShouldEndEditing(mBar);
    }
    void textFieldDidEndEditing(TextField&) override { mBar.editingEnded(); }
    bool textFieldShouldReturn(TextField&) override
    {
        mBar.searchButton();
        return false;
    }

private:
    SearchBar& mBar;
};

SearchBar::SearchBar(gfx::Rect frame) : View(frame) {}

SearchBar::~SearchBar()
{
    // A field still held elsewhere would otherwise keep a pointer to mFieldDelegate, which goes
    // with the bar.
    if (mField) mField->setDelegate(nullptr);
}

void SearchBar::awakeFromLayout()
{
    // A bar laid out without a height takes the standard one and keeps its width.
    if (bounds().height() <= 0) setBounds({0, 0, bounds().width(), kHeight});
    mFieldDelegate = std::make_unique<FieldDelegate>(*this);
    mField = View::make<SearchField>();
    mField->setBorderStyle(TextBorderStyle::RoundedRect);
    mField->setFont(gfx::Font::systemFont(14));
    mField->setClearButtonMode(TextFieldViewMode::WhileEditing);
    mField->setDelegate(mFieldDelegate.get());
    mField->addTarget(this, [this](Control&, const Event*) { textChanged(); }, ControlEventEditingChanged);
    addSubview(mField);
    mCancel = Button::make(ButtonType::System);
    mCancel->setTitle("Cancel");
    mCancel->titleLabel()->setFont(gfx::Font::systemFont(17));
    mCancel->setHidden(true);
    mCancel->addTarget(this, [this](Control&, const Event*) { cancelTapped(); }, ControlEventTouchUpInside);
    addSubview(mCancel);
    setNeedsLayout();
}

std::string SearchBar::accessibilityTitle() const { return text().empty() ? placeholder() : text(); }

std::string SearchBar::text() const { return mField->text(); }
void SearchBar::setText(std::string t) { mField->setText(std::move(t)); }
std::string SearchBar::placeholder() const { return mField->placeholder(); }
void SearchBar::setPlaceholder(std::string p) { mField->setPlaceholder(std::move(p)); }

void SearchBar::setBarTintColor(std::optional<gfx::Color> c)
{
    if (c == mBarTint) return;
    mBarTint = c;
    setNeedsDisplay();
}

void SearchBar::setShowsCancelButton(bool on, bool animated)
{
    // Setting the same value again starts no layout or animation.
    if (on == mShowsCancel) return;
    mShowsCancel = on;
    mCancel->setHidden(!on);
    setNeedsLayout();
    // The button appears or vanishes at once; what is animated is the frames that layoutSubviews
    // sets inside this block.
    if (animated) Animate(kCancelSlideSeconds, [&] { layoutIfNeeded(); });
}

bool SearchBar::canBecomeFirstResponder() const { return mField->canBecomeFirstResponder(); }

bool SearchBar::becomeFirstResponder()
{
    if (mField->isFirstResponder()) return true;
    if (!window()) {
        // Taken up when the bar is shown.
        mFocusWhenShown = true;
        // True here means the request is kept, not that the field has the focus yet.
        return true;
    }
    if (mDelegate && !mDelegate->searchBarShouldBeginEditing(*this)) return false;
    return mField->becomeFirstResponder();
}

bool SearchBar::resignFirstResponder()
{
    // Also drops a request still waiting for a window, so the bar does not take the focus when
    // shown later.
    mFocusWhenShown = false;
    return mField->resignFirstResponder();
}

bool SearchBar::isFirstResponder() const { return mField->isFirstResponder(); }

void SearchBar::didMoveToWindow()
{
    if (!window() || !mFocusWhenShown) return;
    mFocusWhenShown = false;
    // Not while the tree is still being put into the window.
    std::weak_ptr<View> weak = weak_from_this();
    fnd::RunLoop::main().performAfter(0, [weak] {
        auto self = std::static_pointer_cast<SearchBar>(weak.lock());
        // By now the bar may be destroyed or out of its window again; without the window check,
        // becomeFirstResponder would store the request anew.
        if (self && self->window()) self->becomeFirstResponder();
    });
}

gfx::Size SearchBar::sizeThatFits(gfx::Size size) const { return {size.width > 0 ? size.width : 320, kHeight}; }

void SearchBar::layoutSubviews()
{
    gfx::Rect b = bounds();
    float right = b.maxX() - kMargin;
    if (mShowsCancel) {
        gfx::Size s = mCancel->sizeThatFits({200, kFieldHeight});
        float w = s.width + 4;
        mCancel->setFrame({right - w, b.midY() - kFieldHeight / 2, w, kFieldHeight});
        // At width 320 with a button 56 wide, the button spans 256 to 312, right becomes 248, and
        // the field spans 8 to 248. Without the button the field reaches 312.
        right -= w + kMargin;
    }
    mField->setFrame({b.x() + kMargin, b.midY() - kFieldHeight / 2, std::max(0.0f, right - b.x() - kMargin), kFieldHeight});
}

void SearchBar::drawRect(gfx::Context& cx, gfx::Rect)
{
    gfx::Rect b = bounds();
    cx.setFillColor(mBarTint.value_or(gfx::Color::rgb255(201, 201, 206)));
    cx.fillRect(b);
    cx.setFillColor(gfx::Color::white(0, 0.2f));
    cx.fillRect({b.x(), b.maxY() - 0.5f, b.width(), 0.5f});
}

// ------------------------------------------------------------------ events

void SearchBar::editingBegan()
{
    auto keep = shared_from_this();
    if (mController) mController->barDidBeginEditing();
    if (mDelegate) mDelegate->searchBarTextDidBeginEditing(*this);
}

void SearchBar::editingEnded()
{
    auto keep = shared_from_this();
    if (mDelegate) mDelegate->searchBarTextDidEndEditing(*this);
}

void SearchBar::textChanged()
{
    auto keep = shared_from_this();
    std::string t = text();
    if (mDelegate) mDelegate->searchBarTextDidChange(*this, t);
    // Told after the delegate, so it finds whatever the delegate changed in its callback.
    if (mController) mController->barTextDidChange();
}

void SearchBar::searchButton()
{
    // Return in an empty field is reported to nobody.
    if (text().empty()) return;
    auto keep = shared_from_this();
    if (mDelegate) mDelegate->searchBarSearchButtonClicked(*this);
    if (mController) mController->barSearchButton();
}

bool SearchBar::handleKey(const KeyEvent& key)
{
    // Escape counts as Cancel only while the button is shown, and holding the key down cancels
    // once.
    if (key.key != Key::Escape || key.repeat || !mShowsCancel) return false;
    cancelTapped();
    return true;
}

void SearchBar::cancelTapped()
{
    auto keep = shared_from_this();
    if (mDelegate) mDelegate->searchBarCancelButtonClicked(*this);
    // The delegate may have let go of the controller.
    if (mController) mController->setActive(false, true);
}

} // namespace ui
