#pragma once
// A row of a table: a content view holding a text label, an optional
// detail label and image view laid out by the cell's style, an accessory
// (checkmark, disclosure chevron or a view of the caller's) on the right and,
// in editing mode, the delete or insert control on the left and the reorder
// grip on the right. Tables reuse cells by their reuse identifier.

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

class TableView;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessory { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellEditingStyle { None, Delete, Insert };

class TableViewCell : public View {
public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});
    std::string className() const override { return "TableViewCell"; }
    std::string accessibilityTitle() const override { return mText->text(); }
    void awakeFromLayout() override;

    TableViewCellStyle style() const { return mStyle; }
    const std::string& reuseIdentifier() const { return mReuseId; }
    // Called before a table hands the cell out again.
    virtual void prepareForReuse();

    View& contentView() const { return *mContent; }
    Label& textLabel() const { return *mText; }
    // Null for the default style.
    Label* detailTextLabel() const { return mDetail.get(); }
    ImageView& imageView() const { return *mImage; }

    TableViewCellAccessory accessoryType() const { return mAccessory; }
    void setAccessoryType(TableViewCellAccessory a);
    // Shown in place of the accessory type when set.
    const std::shared_ptr<View>& accessoryView() const { return mAccessoryView; }
    void setAccessoryView(std::shared_ptr<View> v);
    TableViewCellAccessory editingAccessoryType() const { return mEditingAccessory; }
    void setEditingAccessoryType(TableViewCellAccessory a);
    // Where the accessory stands in the cell: its view, or the checkmark or
    // chevron drawn; empty while none shows.
    gfx::Rect accessoryFrame() const;

    TableViewCellSelectionStyle selectionStyle() const { return mSelectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle s) { mSelectionStyle = s; }
    bool isSelected() const { return mSelected; }
    virtual void setSelected(bool on, bool animated = false);
    bool isHighlighted() const { return mHighlighted; }
    virtual void setHighlighted(bool on, bool animated = false);

    bool isEditing() const { return mEditing; }
    virtual void setEditing(bool on, bool animated = false);
    TableViewCellEditingStyle editingStyle() const { return mEditingStyle; }
    bool showsReorderControl() const { return mReorder; }
    void setShowsReorderControl(bool on);
    // The Delete button a tap on the delete control shows.
    bool showingDeleteConfirmation() const { return mConfirm != nullptr; }
    // Horizontal room of the editing control and the reorder grip.
    static constexpr float kEditControlWidth = 38;
    static constexpr float kReorderWidth = 40;

    void layoutSubviews() override;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

private:
    friend class TableView;
    friend struct CellReorder;
    TableView* table() const;
    void setEditingStyle(TableViewCellEditingStyle s);
    void showDeleteConfirmation(bool on);
    void updateControls();
    float accessoryWidth() const;
    // Room at the right edge that the table's section index covers.
    void setIndexInset(float inset);

    TableViewCellStyle mStyle;
    std::string mReuseId;
    std::shared_ptr<View> mContent;
    std::shared_ptr<Label> mText;
    std::shared_ptr<Label> mDetail;
    std::shared_ptr<ImageView> mImage;
    std::shared_ptr<View> mAccessoryView;
    std::shared_ptr<Control> mEditControl;
    std::shared_ptr<View> mReorderGrip;
    std::shared_ptr<Button> mConfirm;
    TableViewCellAccessory mAccessory = TableViewCellAccessory::None;
    TableViewCellAccessory mEditingAccessory = TableViewCellAccessory::None;
    TableViewCellSelectionStyle mSelectionStyle = TableViewCellSelectionStyle::Default;
    TableViewCellEditingStyle mEditingStyle = TableViewCellEditingStyle::None;
    bool mSelected = false;
    bool mHighlighted = false;
    bool mEditing = false;
    bool mReorder = false;
    bool mSeparator = true;
    float mIndexInset = 0;
};

} // namespace ui
