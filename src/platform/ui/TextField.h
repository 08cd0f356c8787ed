#pragma once
// A one-line text field. A tap makes it first responder (the keyboard shows
// and typed text arrives through insertText); a clear button shows while it
// is edited and holds text; the delegate may refuse to begin or end editing,
// veto a change and act on return.

#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "platform/ui/Control.h"

#include <string>

namespace ui {

class TextField;

inline constexpr const char* kTextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // `replaced` bytes from `start` become `replacement`.
    virtual bool textFieldShouldChangeCharacters(TextField&, size_t start, size_t replaced,
                                                 const std::string& replacement)
    {
        (void)start;
        (void)replaced;
        (void)replacement;
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

class TextField : public Control {
public:
    explicit TextField(gfx::Rect frame = {});
    std::string className() const override { return "TextField"; }
    std::string accessibilityTitle() const override { return mText.empty() ? mPlaceholder : mText; }

    const std::string& text() const { return mText; }
    void setText(std::string t);
    const std::string& placeholder() const { return mPlaceholder; }
    void setPlaceholder(std::string p);
    const gfx::Font& font() const { return mFont; }
    void setFont(const gfx::Font& f);
    const gfx::Color& textColor() const { return mColor; }
    void setTextColor(const gfx::Color& c);
    gfx::TextAlignment textAlignment() const { return mAlignment; }
    void setTextAlignment(gfx::TextAlignment a);
    TextBorderStyle borderStyle() const { return mBorder; }
    void setBorderStyle(TextBorderStyle s);
    TextFieldViewMode clearButtonMode() const { return mClearMode; }
    void setClearButtonMode(TextFieldViewMode m);
    bool isSecureTextEntry() const { return mSecure; }
    void setSecureTextEntry(bool on);
    void setDelegate(TextFieldDelegate* d) { mDelegate = d; }
    bool isEditing() const { return mEditing; }
    // Whether the clear button is shown now, and where.
    bool clearButtonShown() const;
    gfx::Rect clearButtonRect() const;

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool canResignFirstResponder() const override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void insertReturn() override;

    void touchesEnded(const TouchSet& touches, const Event* event) override;
    gfx::Size sizeThatFits(gfx::Size size) const override;
    // Where the text stands (its left and right ends), in bounds coordinates;
    // fields with a glyph of their own make room for it here.
    virtual gfx::Rect textRectForBounds(gfx::Rect bounds) const;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;

protected:
    void firstResponderChanged(bool isFirst) override;

private:
    void replace(size_t start, size_t count, const std::string& with);
    std::string mText, mPlaceholder;
    gfx::Font mFont = gfx::Font::systemFont(17);
    gfx::Color mColor = gfx::Color::black();
    gfx::TextAlignment mAlignment = gfx::TextAlignment::Left;
    TextBorderStyle mBorder = TextBorderStyle::None;
    TextFieldViewMode mClearMode = TextFieldViewMode::Never;
    bool mSecure = false;
    bool mEditing = false;
    TextFieldDelegate* mDelegate = nullptr;
};

} // namespace ui
