#pragma once
// A file row of the file lists: the name at the left (`leftLabel`), the tempo
// and the key in two columns at the right (`bpmLabel`, `keyLabel`). With
// neither shown the name stands in the cell's own text label instead.

#include "platform/ui/TableViewCell.h"

#include <memory>

class ORVFilesTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ORVFilesTableViewCell";
    static constexpr float kKeyColumnWidth = 64;
    static constexpr float kBpmColumnWidth = 76;
    // How far the tempo moves right when the key column is hidden.
    static constexpr float kBpmShiftWithoutKey = 40;

    ORVFilesTableViewCell();
    std::string className() const override { return "ORVFilesTableViewCell"; }
    std::string accessibilityTitle() const override;
    void awakeFromLayout() override;

    ui::Label& leftLabel() const { return *mLeftLabel; }
    ui::Label& keyLabel() const { return *mKeyLabel; }
    ui::Label& bpmLabel() const { return *mBpmLabel; }
    // "DisplayBPMKeySignature" as the cell was made for: 2 hides the tempo,
    // 1 hides the key and moves the tempo right, 0 and 3 hide nothing.
    void applyDisplayBPMKeySignature(int value);

    void layoutSubviews() override;
    // The queued row's blink leaves its cell in a selection style of its own
    // (none, grey); a reload may hand that cell to another row, which must
    // show its selection as every row does.
    void prepareForReuse() override;

private:
    std::shared_ptr<ui::Label> mLeftLabel, mKeyLabel, mBpmLabel;
    float mBpmShift = 0;
};
