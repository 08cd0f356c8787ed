#pragma once
// Wheels of rows side by side, one per component; the row in the middle band
// of each wheel is its selected row. A finger drags a wheel, which settles on
// the nearest row when let go; a tap on a row turns the wheel to it. The user
// choosing a row tells the delegate; `selectRow` by code does not.
//
// Data source and delegate are not owned: their owner outlives the picker
// or clears them.

#include "platform/ui/ScrollView.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView& pv) = 0;
    virtual int numberOfRowsInComponent(PickerView& pv, int component) = 0;
};

// Every method is optional; a row shows the delegate's view when it gives
// one, else its title.
class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    // Negative: the components share the width evenly.
    virtual float widthForComponent(PickerView& pv, int component) { (void)pv, (void)component; return -1; }
    // Negative: the picker's own row height.
    virtual float rowHeightForComponent(PickerView& pv, int component) { (void)pv, (void)component; return -1; }
    virtual std::string titleForRow(PickerView& pv, int row, int component)
    {
        (void)pv, (void)row, (void)component;
        return {};
    }
    // `reusing` is a view this component showed before and no longer shows, or null.
    virtual std::shared_ptr<View> viewForRow(PickerView& pv, int row, int component, std::shared_ptr<View> reusing)
    {
        (void)pv, (void)row, (void)component, (void)reusing;
        return nullptr;
    }
    virtual void didSelectRow(PickerView& pv, int row, int component) { (void)pv, (void)row, (void)component; }
};

class PickerView : public View {
public:
    explicit PickerView(gfx::Rect frame = {0, 0, 320, 216});
    ~PickerView() override;
    std::string className() const override { return "PickerView"; }

    PickerViewDataSource* dataSource() const { return mDataSource; }
    void setDataSource(PickerViewDataSource* ds);
    PickerViewDelegate* delegate() const { return mDelegate; }
    void setDelegate(PickerViewDelegate* d);
    bool showsSelectionIndicator() const { return mIndicator; }
    void setShowsSelectionIndicator(bool on) { setDrawn(mIndicator, on); }

    int numberOfComponents() const { return static_cast<int>(mColumns.size()); }
    int numberOfRowsInComponent(int component) const;
    gfx::Size rowSizeForComponent(int component) const;
    // The selected rows are kept where they still exist.
    void reloadAllComponents();
    void reloadComponent(int component);
    // -1 when the component has no rows or does not exist.
    int selectedRowInComponent(int component) const;
    void selectRow(int row, int component, bool animated);
    // The view showing a row, null when it is not on screen.
    std::shared_ptr<View> viewForRow(int row, int component) const;

    static constexpr float kDefaultRowHeight = 32;
    static constexpr float kComponentGap = 4;

    void layoutSubviews() override;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;

private:
    class Column;
    friend class Column;
    void load();
    void userSelected(int component, int row);
    gfx::Rect bandRect() const;

    PickerViewDataSource* mDataSource = nullptr;
    PickerViewDelegate* mDelegate = nullptr;
    std::vector<std::shared_ptr<Column>> mColumns;
    bool mLoaded = false;
    bool mIndicator = true;
};

} // namespace ui
