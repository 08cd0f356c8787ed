#pragma once
// A search bar: a rounded text field with a magnifier and a placeholder on
// a tinted bar, and a real Cancel button at its right end while it is shown
// (the first button in the bar's tree, so screens may retitle it). Typed
// text, the Return key (the search button), Cancel and the begin and end of
// editing reach the delegate. A search display controller built on the bar
// hears of the same events first and runs the search around them.
//
// Asked to become first responder before it is in a window, the bar does so
// once it is shown (a screen may open with its search already active).
// Escape, while the Cancel button shows, is that button.

#include "platform/ui/KeyRouting.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class Button;
class SearchBar;
class SearchDisplayController;
class TextField;

// Every method is optional.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual bool searchBarShouldEndEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar&) {}
    // After each change a person makes (typing, Backspace, the clear button);
    // not after setText.
    virtual void searchBarTextDidChange(SearchBar&, const std::string& text) { (void)text; }
    // Return in the field (nothing happens while the text is empty).
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

class SearchBar : public View, public KeyTarget {
public:
    explicit SearchBar(gfx::Rect frame = {});
    ~SearchBar() override;
    std::string className() const override { return "SearchBar"; }
    std::string accessibilityTitle() const override;
    void awakeFromLayout() override;

    std::string text() const;
    // Changes the text without telling the delegate.
    void setText(std::string t);
    std::string placeholder() const;
    void setPlaceholder(std::string p);
    SearchBarDelegate* delegate() const { return mDelegate; }
    // Not owned: the owner outlives the bar or clears it.
    void setDelegate(SearchBarDelegate* d) { mDelegate = d; }

    bool showsCancelButton() const { return mShowsCancel; }
    void setShowsCancelButton(bool on, bool animated = false);
    // The bar's colour behind the field; a light grey when none is set.
    std::optional<gfx::Color> barTintColor() const { return mBarTint; }
    void setBarTintColor(std::optional<gfx::Color> c);

    // The parts, for the test driver and for screens that style them.
    TextField& textField() const { return *mField; }
    Button& cancelButton() const { return *mCancel; }

    // First responder is the bar's field; the bar answers for it.
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;
    void didMoveToWindow() override;
    bool handleKey(const KeyEvent& key) override;

    static constexpr float kHeight = 44;

private:
    friend class SearchDisplayController;
    class FieldDelegate;
    void textChanged();
    void searchButton();
    void cancelTapped();
    void editingBegan();
    void editingEnded();

    std::shared_ptr<TextField> mField;
    std::shared_ptr<Button> mCancel;
    std::unique_ptr<FieldDelegate> mFieldDelegate;
    SearchBarDelegate* mDelegate = nullptr;
    SearchDisplayController* mController = nullptr;  // set by the controller while it lives
    std::optional<gfx::Color> mBarTint;
    bool mShowsCancel = false;
    bool mFocusWhenShown = false;
};

} // namespace ui
