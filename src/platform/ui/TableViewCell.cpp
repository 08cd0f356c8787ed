/*
 * Draws and lays out one row of a table and turns touches on it into calls on the table that holds
 * it. Setters record state and ask for layout or display; layoutSubviews then divides the width
 * between the edit control, the content view and whatever stands on the right, while drawRect
 * paints the selection, separator and built-in accessory marks. The labels and image come from
 * awakeFromLayout, which has to run before layout or any change of selection. Taps, commits and
 * reorder drags go to the table found by walking up the superviews, and are dropped when there is
 * none.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Half of it over white is the grey a separator shows: half a point of it
// at one pixel per point, drawn one pixel thick at every scale.
const gfx::Color kSeparator = gfx::Color::rgb255(200, 199, 204, 0.5f);
const gfx::Color kGrayText = gfx::Color::rgb255(142, 142, 147);
const gfx::Color kDeleteRed = gfx::Color::rgb255(255, 59, 48);
const gfx::Color kInsertGreen = gfx::Color::rgb255(76, 217, 100);
// Gap at the row's edges and after the image; the separator starts here too, so it lines up with
// the text of a row without an image.
constexpr float kMargin = 15;
constexpr float kConfirmWidth = 82;

// The round minus (or plus) left of a row being edited.
class EditControl : public Control {
public:
    // The style is fixed for the control's life, so the cell makes a new control when its editing
    // style changes. Not opaque, because the row shows around the disc.
    explicit EditControl(TableViewCellEditingStyle style) : mStyle(style) { setOpaque(false); }
    std::string className() const override { return "TableViewCellEditControl"; }
    void drawRect(gfx::Context& cx, gfx::Rect) override
    {
        auto b = bounds();
        gfx::Rect disc{b.midX() - 11, b.midY() - 11, 22, 22};
        cx.setFillColor(mStyle == TableViewCellEditingStyle::Insert ? kInsertGreen : kDeleteRed);
        cx.fillEllipseInRect(disc);
        cx.setFillColor(gfx::Color::white());
        // The disc is 22 wide, so a 12 point bar starting 5 in leaves 5 on either side; the
        // upright bar of the plus is the same one turned.
        cx.fillRect({disc.x() + 5, disc.midY() - 1, 12, 2});
        if (mStyle == TableViewCellEditingStyle::Insert) cx.fillRect({disc.midX() - 1, disc.y() + 5, 2, 12});
    }

private:
    TableViewCellEditingStyle mStyle;
};

// Three bars on the right of a row that can move; dragging them moves the row.
class ReorderGrip : public View {
public:
    explicit ReorderGrip(TableViewCell& cell) : mCell(cell) { setOpaque(false); }
    std::string className() const override { return "TableViewCellReorderControl"; }
    void drawRect(gfx::Context& cx, gfx::Rect) override
    {
        auto b = bounds();
        cx.setFillColor(kGrayText);
        for (int i = -1; i <= 1; ++i) cx.fillRect({b.midX() - 9, b.midY() + i * 5.0f - 1, 18, 2});
    }
    void touchesBegan(const TouchSet& t, const Event*) override { forward(t, 0); }
    void touchesMoved(const TouchSet& t, const Event*) override { forward(t, 1); }
    void touchesEnded(const TouchSet& t, const Event*) override { forward(t, 2); }
    void touchesCancelled(const TouchSet& t, const Event*) override { forward(t, 3); }

private:
    void forward(const TouchSet& t, int phase);
    // A plain reference: the grip is a subview the cell makes and drops itself, and must get no
    // touches once the cell is gone.
    TableViewCell& mCell;
};

} // namespace

// Stands outside the unnamed namespace because TableView names it as a friend; that lets the
// file-local grip reach the table's private reorder calls.
struct CellReorder {
    static void touch(TableViewCell& cell, float windowY, int phase)
    {
        auto* tv = cell.table();
        if (!tv) return;
        // The finger's height goes from window to table coordinates. The grip's own would not do,
        // as the grip rides on the row being dragged.
        float y = tv->convertPointFromView({0, windowY}, nullptr).y;
        switch (phase) {
        case 0: tv->reorderBegan(cell, y); break;
        case 1: tv->reorderMoved(y); break;
        // Phases 2 (ended) and 3 (cancelled) both finish the drag; the flag passed on is true for
        // 3 alone.
        default: tv->reorderEnded(phase == 3); break;
        }
    }
};

void ReorderGrip::forward(const TouchSet& t, int phase)
{
    // One finger drags a row: the first touch of the set counts and further ones are ignored.
    if (t.empty()) return;
    CellReorder::touch(mCell, t.front()->locationInView(nullptr).y, phase);
}

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(gfx::Rect{0, 0, 320, 44}), mStyle(style), mReuseId(std::move(reuseIdentifier))
{
    setBackgroundColor(gfx::Color::white());
}

// Builds the subviews the constructor leaves out. updateControls and layoutSubviews use the image
// and content views without a null check, so this must come first.
void TableViewCell::awakeFromLayout()
{
    mContent = View::make<View>(bounds());
    // Clear and not opaque, so the selection colour that drawRect paints on the cell itself shows
    // through behind the text.
    mContent->setOpaque(false);
    mContent->setBackgroundColor(gfx::Color::clear());
    addSubview(mContent);
    mImage = View::make<ImageView>(gfx::Rect{});
    mContent->addSubview(mImage);
    auto label = [&](float size, gfx::Color color) {
        auto l = View::make<Label>(gfx::Rect{});
        l->setFont(gfx::Font::systemFont(size));
        l->setTextColor(color);
        l->setHighlightedTextColor(gfx::Color::white());
        l->setBackgroundColor(gfx::Color::clear());
        l->setOpaque(false);
        mContent->addSubview(l);
        return l;
    };
    mText = label(mStyle == TableViewCellStyle::Value2 ? 15 : 17,
                  mStyle == TableViewCellStyle::Value2 ? DefaultTintColor() : gfx::Color::black());
    // The Default style has no detail label and mDetail stays null; code shared by the styles has
    // to check for it.
    if (mStyle != TableViewCellStyle::Default) {
        bool small = mStyle == TableViewCellStyle::Subtitle;
        mDetail = label(small ? 12 : 17, mStyle == TableViewCellStyle::Value1 ? kGrayText : gfx::Color::black());
        if (mStyle == TableViewCellStyle::Value1) mDetail->setTextAlignment(gfx::TextAlignment::Right);
    }
    if (mStyle == TableViewCellStyle::Value2) mText->setTextAlignment(gfx::TextAlignment::Right);
}

// Looked up afresh on each call, so no pointer to a former table is kept. Gives the nearest table
// above the cell, or null while the cell is in none.
TableView* TableViewCell::table() const
{
    for (auto* v = superview(); v; v = v->superview())
        if (auto* tv = dynamic_cast<TableView*>(v)) return tv;
    return nullptr;
}

// Clears the passing state of the last row. Texts, image, accessories and editing state stay as
// they were, so whoever fills the cell again must set them.
void TableViewCell::prepareForReuse()
{
    setHighlighted(false);
    setSelected(false);
    showDeleteConfirmation(false);
}

void TableViewCell::setAccessoryType(TableViewCellAccessory a)
{
    if (a == mAccessory) return;
    mAccessory = a;
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setEditingAccessoryType(TableViewCellAccessory a)
{
    if (a == mEditingAccessory) return;
    mEditingAccessory = a;
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> v)
{
    if (v == mAccessoryView) return;
    if (mAccessoryView) mAccessoryView->removeFromSuperview();
    mAccessoryView = std::move(v);
    // Added to the cell, not to the content view, which layoutSubviews narrows to make room for
    // it.
    if (mAccessoryView) addSubview(mAccessoryView);
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setSelected(bool on, bool)
{
    if (on == mSelected) return;
    mSelected = on;
    updateControls();
}

void TableViewCell::setHighlighted(bool on, bool)
{
    if (on == mHighlighted) return;
    mHighlighted = on;
    updateControls();
}

void TableViewCell::updateControls()
{
    // Text and image light up with the Blue style alone; over the grey fill they keep their normal
    // colours. Either flag is enough, so a selected row stays lit when a touch on it ends.
    bool lit = (mSelected || mHighlighted) && mSelectionStyle == TableViewCellSelectionStyle::Blue;
    for (auto* l : {mText.get(), mDetail.get()})
        if (l) l->setHighlighted(lit);
    mImage->setHighlighted(lit);
    setNeedsDisplay();
}

void TableViewCell::setEditing(bool on, bool)
{
    if (on == mEditing) return;
    mEditing = on;
    if (!on) showDeleteConfirmation(false);
    // The same style is passed again on purpose: whether the edit control exists depends on
    // mEditing too, and setEditingStyle brings the two into step.
    setEditingStyle(mEditingStyle);
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setEditingStyle(TableViewCellEditingStyle s)
{
    // Nothing to do when the style is unchanged and the control is there exactly if it should be.
    // With Delete kept and editing just turned on, no control exists but one is wanted, so this is
    // false and one is made.
    bool same = s == mEditingStyle && (mEditControl != nullptr) == (mEditing && s != TableViewCellEditingStyle::None);
    mEditingStyle = s;
    if (same) return;
    if (mEditControl) mEditControl->removeFromSuperview();
    mEditControl.reset();
    if (mEditing && s != TableViewCellEditingStyle::None) {
        mEditControl = View::make<EditControl>(s);
        mEditControl->addAction(
            [this](Control&, const Event*) {
                // A plus commits at once. A minus just shows or hides the Delete button, and the
                // row is committed by a tap on that.
                if (mEditingStyle == TableViewCellEditingStyle::Insert) {
                    if (auto* tv = table()) tv->cellCommitted(*this, TableViewCellEditingStyle::Insert);
                } else {
                    showDeleteConfirmation(!mConfirm);
                }
            },
            ControlEventTouchUpInside);
        addSubview(mEditControl);
    }
    setNeedsLayout();
}

void TableViewCell::setShowsReorderControl(bool on)
{
    if (on == mReorder) return;
    mReorder = on;
    if (mReorderGrip) mReorderGrip->removeFromSuperview();
    mReorderGrip.reset();
    // The grip is made even outside editing; layoutSubviews keeps it hidden until editing starts.
    if (on) {
        mReorderGrip = View::make<ReorderGrip>(*this);
        addSubview(mReorderGrip);
    }
    setNeedsLayout();
}

void TableViewCell::showDeleteConfirmation(bool on)
{
    // The button's existence is the state: layout, drawing and touch handling all test mConfirm to
    // know whether the confirmation shows.
    if (on == (mConfirm != nullptr)) return;
    if (mConfirm) {
        mConfirm->removeFromSuperview();
        mConfirm.reset();
    } else {
        mConfirm = Button::make(ButtonType::Custom);
        mConfirm->setTitle("Delete");
        mConfirm->setTitleColor(gfx::Color::white());
        mConfirm->setBackgroundColor(kDeleteRed);
        mConfirm->addAction(
            [this](Control&, const Event*) {
                if (auto* tv = table()) tv->cellCommitted(*this, TableViewCellEditingStyle::Delete);
            },
            ControlEventTouchUpInside);
        addSubview(mConfirm);
    }
    setNeedsLayout();
}

// Width kept free at the right of the content, margin included: a custom view 51 wide takes 51 +
// 15 + 8 = 74. A custom view counts outside editing only; while editing, the editing accessory
// type decides.
float TableViewCell::accessoryWidth() const
{
    auto type = mEditing ? mEditingAccessory : mAccessory;
    if (mAccessoryView && !mEditing) return mAccessoryView->frame().width() + kMargin + 8;
    switch (type) {
    case TableViewCellAccessory::None: return 0;
    case TableViewCellAccessory::DetailDisclosureButton: return 56;
    default: return 33;
    }
}

gfx::Rect TableViewCell::accessoryFrame() const
{
    const auto type = mEditing ? mEditingAccessory : mAccessory;
    if (mConfirm) return {};
    if (mAccessoryView && !mEditing) return mAccessoryView->isHidden() ? gfx::Rect{} : mAccessoryView->frame();
    // In a cell 320 wide with no index inset, right is 305, so a checkmark spans 291 to 305. These
    // widths have to agree with the marks drawRect strokes back from the right edge.
    const float right = bounds().width() - mIndexInset - kMargin, cy = bounds().height() / 2;
    switch (type) {
    case TableViewCellAccessory::None: return {};
    case TableViewCellAccessory::Checkmark: return {right - 14, cy - 7, 14, 14};
    case TableViewCellAccessory::DisclosureIndicator: return {right - 8, cy - 7, 8, 14};
    case TableViewCellAccessory::DetailDisclosureButton: return {right - 38, cy - 11, 38, 22};
    }
    return {};
}

// Needs display as well as layout, since the built-in marks are painted by drawRect and move with
// the inset.
void TableViewCell::setIndexInset(float inset)
{
    if (inset == mIndexInset) return;
    mIndexInset = inset;
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::layoutSubviews()
{
    // Everything on the right stands left of the table's section index.
    const gfx::Rect b{0, 0, std::max(0.0f, bounds().width() - mIndexInset), bounds().height()};
    // Tests the control rather than mEditing: a row being edited with style None has no control
    // and keeps its full left side.
    float left = mEditControl ? kEditControlWidth : 0;
    float right = accessoryWidth();
    if (mEditing && mReorderGrip) right = std::max(right, kReorderWidth);
    // The accessory, grip and Delete button share the same right edge, so the widest sets the room
    // instead of their sum.
    if (mConfirm) right = std::max(right, kConfirmWidth);
    if (mEditControl) mEditControl->setFrame({0, 0, kEditControlWidth, b.height()});
    if (mReorderGrip) {
        mReorderGrip->setHidden(!mEditing || mConfirm);
        mReorderGrip->setFrame({b.width() - kReorderWidth, 0, kReorderWidth, b.height()});
    }
    if (mConfirm) mConfirm->setFrame({b.width() - kConfirmWidth, 0, kConfirmWidth, b.height()});
    if (mAccessoryView) {
        auto f = mAccessoryView->frame();
        mAccessoryView->setHidden(mEditing || mConfirm);
        // The view keeps the size it came with; only its place is set, centred in the row's
        // height.
        mAccessoryView->setFrame({b.width() - kMargin - f.width(), (b.height() - f.height()) / 2, f.width(), f.height()});
    }
    // A cell 320 wide with a disclosure mark and no inset or edit control gives 320 - 0 - 33 = 287
    // for the content. Clamped, as a narrow cell could make it negative.
    mContent->setFrame({left, 0, std::max(0.0f, b.width() - left - right), b.height()});

    auto c = mContent->bounds();
    float x = kMargin;
    if (auto& img = mImage->image()) {
        auto s = img->size();
        mImage->setFrame({kMargin, (c.height() - s.height) / 2, s.width, s.height});
        x += s.width + kMargin;
    } else {
        mImage->setFrame({});
    }
    // The room on the right already includes a gap, so the text keeps its own margin only when
    // nothing stands there: 287 - 15 = 272 with the disclosure mark, 320 - 15 - 15 = 290 without.
    float avail = std::max(0.0f, c.width() - x - (right > 0 ? 0 : kMargin));
    switch (mStyle) {
    case TableViewCellStyle::Default: mText->setFrame({x, 0, avail, c.height()}); break;
    case TableViewCellStyle::Value1: {
        // The detail gets the width it asks for, up to half. With 272 available and 200 wanted it
        // gets 136, and the text 272 - 136 - 8 = 128.
        float dw = std::min(mDetail->sizeThatFits({avail, c.height()}).width, avail / 2);
        if (mDetail->text().empty()) dw = 0;
        mDetail->setFrame({x + avail - dw, 0, dw, c.height()});
        mText->setFrame({x, 0, std::max(0.0f, avail - dw - 8), c.height()});
        break;
    }
    case TableViewCellStyle::Value2: {
        // A fixed column of 67 makes the right-aligned captions of different rows end at the same
        // place, with the details starting 6 further on.
        float tw = std::min(67.0f, avail);
        mText->setFrame({x, 0, tw, c.height()});
        mDetail->setFrame({x + tw + 6, 0, std::max(0.0f, avail - tw - 6), c.height()});
        break;
    }
    case TableViewCellStyle::Subtitle: {
        // At height 44 the title takes 2.2 to 26.4 and the detail 24.2 to 41.8, the boxes
        // overlapping slightly. Without detail text the title has the full height and stays
        // centred.
        bool two = !mDetail->text().empty();
        float th = two ? c.height() * 0.55f : c.height();
        mText->setFrame({x, two ? c.height() * 0.05f : 0, avail, th});
        mDetail->setFrame({x, c.height() * 0.55f, avail, two ? c.height() * 0.4f : 0});
        break;
    }
    }
}

void TableViewCell::drawRect(gfx::Context& cx, gfx::Rect)
{
    auto b = bounds();
    // Painted before the separator and the marks so that they stay visible on top of it.
    if ((mSelected || mHighlighted) && mSelectionStyle != TableViewCellSelectionStyle::None) {
        cx.setFillColor(mSelectionStyle == TableViewCellSelectionStyle::Blue ? gfx::Color::rgb255(0, 122, 255)
                                                                             : gfx::Color::rgb255(217, 217, 217));
        cx.fillRect(b);
    }
    if (mSeparator) {
        // A line thinner than a pixel changes strength with the scale: the
        // row's last pixel, its left end on a pixel's edge too.
        const gfx::Size pixel = cx.devicePixel();
        // With pixels 0.8 points wide, 15 / 0.8 = 18.75 rounds to 19 pixels, and the line starts
        // at 15.2.
        const float left = std::round(kMargin / pixel.width) * pixel.width;
        cx.setFillColor(kSeparator);
        cx.fillRect({left, b.height() - pixel.height, b.width() - left, pixel.height});
    }
    auto type = mEditing ? mEditingAccessory : mAccessory;
    // Must come before accessoryFrame is used, which is empty while the Delete button shows or
    // when there is no accessory.
    if ((mAccessoryView && !mEditing) || mConfirm || type == TableViewCellAccessory::None) return;
    float cy = b.midY(), rx = accessoryFrame().maxX();
    cx.setLineWidth(2);
    cx.beginPath();
    if (type == TableViewCellAccessory::Checkmark) {
        cx.setStrokeColor(tintColor());
        cx.moveTo(rx - 14, cy);
        cx.lineTo(rx - 9, cy + 5);
        cx.lineTo(rx, cy - 6);
    } else {
        cx.setStrokeColor(kGrayText);
        cx.moveTo(rx - 6, cy - 6);
        cx.lineTo(rx, cy);
        cx.lineTo(rx - 6, cy + 6);
        if (type == TableViewCellAccessory::DetailDisclosureButton) {
            // The arrow is stroked on its own first, because the circle uses another colour; the
            // last strokePath then draws the circle alone.
            cx.strokePath();
            cx.beginPath();
            cx.setStrokeColor(tintColor());
            cx.addEllipseInRect({rx - 38, cy - 11, 22, 22});
        }
    }
    cx.strokePath();
}

void TableViewCell::touchesBegan(const TouchSet&, const Event*)
{
    auto* tv = table();
    // Lights the row only where a tap could select it: selection allowed, in editing too if the
    // row is being edited, and no Delete button showing.
    if (tv && tv->allowsSelection() && (!mEditing || tv->allowsSelectionDuringEditing()) && !mConfirm)
        setHighlighted(true);
}

void TableViewCell::touchesEnded(const TouchSet&, const Event*)
{
    setHighlighted(false);
    // Reported whether or not touchesBegan lit the row, so cellTapped can't take the call as a
    // sign that selection is allowed.
    if (auto* tv = table()) tv->cellTapped(*this);
}

void TableViewCell::touchesCancelled(const TouchSet&, const Event*) { setHighlighted(false); }

} // namespace ui
