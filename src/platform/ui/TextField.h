#pragma once
// A one-line text field that edits as a desktop's do. A click makes it first
// responder (the keyboard shows and typed text arrives through insertText)
// and puts the caret where it lands, a double click selects a word, a triple
// click the whole text and a drag what it passes over; the text scrolls to
// keep the caret in sight. Left and Right (a word with Ctrl), Home and End
// move the caret by the characters a person sees (a letter with its marks,
// an emoji with its modifiers: gfx::TextBoundaries), Shift extends the
// selection (a click with Shift too), Ctrl+A selects everything; typing,
// Backspace and Delete replace the selection or remove one character (with
// Ctrl the word before or after the caret). Ctrl+C, X and V go through the
// desktop's clipboard, a selection becomes the desktop's primary selection
// and the middle button pastes that (neither ever out of a secure field);
// Ctrl+Z undoes an edit (a run of typing or deleting is one), Ctrl+Shift+Z
// and Ctrl+Y redo it; a secure field keeps no history. What an input method
// is composing shows underlined at the caret until it is committed. Keys it
// does not use (Escape, Tab, Return when the delegate lets it pass) go on to
// the dialog around it. A clear button shows while it is edited and holds
// text; the delegate may refuse to begin or end editing, veto a change and
// act on return.

#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "platform/ui/Control.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Backend;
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
    // Puts the caret at the end of the new text, with nothing selected, and
    // forgets the edits before it (they cannot be undone).
    void setText(std::string t);
    // What an input method is composing at the caret (empty when nothing).
    const std::string& markedText() const { return mMarked; }
    // The caret and the selection as byte offsets at character boundaries:
    // the selection runs between the anchor and the caret (empty where they meet).
    size_t caretPosition() const { return mCaret; }
    size_t selectionStart() const { return std::min(mAnchor, mCaret); }
    size_t selectionLength() const { return std::max(mAnchor, mCaret) - selectionStart(); }
    void selectAll();
    // How far the text is scrolled left to keep the caret in sight.
    float textScrollOffset() const { return mScroll; }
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
    // Line breaks and tabs become spaces and other control characters go:
    // the field holds one line.
    void insertText(const std::string& text) override;
    bool keyDown(const KeyEvent& key) override;
    bool acceptsTypedText() const override { return true; }
    void setMarkedText(const std::string& text, size_t caret) override;
    // The caret, where the input method's candidates go.
    std::optional<gfx::Rect> typingRect() const override;
    // Puts the caret where it lands and pastes the primary selection there.
    bool middleClicked(gfx::Point location) override;

    bool beginTracking(const Touch& touch, const Event* event) override;
    bool continueTracking(const Touch& touch, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    gfx::Size sizeThatFits(gfx::Size size) const override;
    // Where the text stands (its left and right ends), in bounds coordinates;
    // fields with a glyph of their own make room for it here.
    virtual gfx::Rect textRectForBounds(gfx::Rect bounds) const;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;

protected:
    void firstResponderChanged(bool isFirst) override;

private:
    // Edits of one kind in a row, the caret left where the last one put it,
    // are undone as one; an undo or redo itself is no edit to undo.
    enum class EditKind { Typing, Deleting, Other, Restoring };
    struct State {
        std::string text;
        size_t caret, anchor;
    };
    // Through the delegate; false when it refused.
    bool replace(size_t start, size_t count, const std::string& with, EditKind kind = EditKind::Other);
    bool replaceSelection(const std::string& with, EditKind kind = EditKind::Other);
    void moveCaret(size_t to, bool extend);
    // Every change of the caret or the selection but an edit's goes here.
    void select(size_t anchor, size_t caret);
    // One character, or with `word` to the word's start or end (a secure field's start or end).
    void deleteBackward(bool word);
    void deleteForward(bool word);
    size_t wordBefore(size_t i) const;
    size_t wordAfter(size_t i) const;
    bool returnPressed();
    void copySelection() const;
    // Undo and redo.
    void restore(std::vector<State>& from, std::vector<State>& to);
    void revealCaret();
    // What is drawn (one star per character of a secure field, the input
    // method's composition at the caret) and where a byte offset of the
    // text falls in it. The caret steps over the text as shown without the
    // composition (`composed` false), whose offsets are the masked ones.
    std::string shownText(bool composed = true) const;
    size_t maskedIndex(size_t textIndex) const;
    size_t unmaskedIndex(size_t maskedIndex) const;
    size_t shownIndex(size_t textIndex) const;
    size_t textIndex(size_t shownIndex) const;
    size_t shownMarkedLength() const;
    // Where the caret stands in the shown text (inside the composition while there is one).
    size_t shownCaret() const;
    // Where the shown text's left end is drawn in the text rectangle.
    float textOriginX(const gfx::Rect& box) const;
    // The byte offset of the text nearest to a point in the field.
    size_t indexAt(gfx::Point at) const;
    Backend& backend() const;

    std::string mText, mPlaceholder;
    size_t mCaret = 0, mAnchor = 0;
    std::string mMarked;
    size_t mMarkedCaret = 0;
    std::vector<State> mUndo, mRedo;
    std::optional<EditKind> mRun;  // the kind of the edits in a row so far
    size_t mPressIndex = 0;        // where the tracked touch went down
    bool mDragged = false;         // it has selected since
    bool mExtending = false;       // it went down with Shift: it extends the selection
    float mScroll = 0;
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
