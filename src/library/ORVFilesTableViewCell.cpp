/*
 * Lays out a file row as three labels in the content view, where the name takes the room that the
 * tempo and key columns leave free. The labels are made in awakeFromLayout, so it must run before
 * anything reads or fills them. applyDisplayBPMKeySignature sets which columns are hidden and how
 * far the tempo shifts, and the next layoutSubviews turns both into frames.
 */
#include "library/ORVFilesTableViewCell.h"

#include <algorithm>

namespace {

constexpr float kGap = 8;

} // namespace

ORVFilesTableViewCell::ORVFilesTableViewCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

void ORVFilesTableViewCell::prepareForReuse()
{
    ui::TableViewCell::prepareForReuse();
    setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
}

void ORVFilesTableViewCell::awakeFromLayout()
{
    ui::TableViewCell::awakeFromLayout();
    mLeftLabel = ui::View::make<ui::Label>();
    mKeyLabel = ui::View::make<ui::Label>();
    mBpmLabel = ui::View::make<ui::Label>();
    mKeyLabel->setTextAlignment(gfx::TextAlignment::Center);
    mBpmLabel->setTextAlignment(gfx::TextAlignment::Right);
    for (const auto& label : {mLeftLabel, mKeyLabel, mBpmLabel}) {
        label->setBackgroundColor(gfx::Color::clear());
        label->setHighlightedTextColor(gfx::Color::white());
        contentView().addSubview(label);
    }
}

std::string ORVFilesTableViewCell::accessibilityTitle() const
{
    return mLeftLabel->text().empty() ? textLabel().text() : mLeftLabel->text();
}

void ORVFilesTableViewCell::applyDisplayBPMKeySignature(int value)
{
    mBpmLabel->setHidden(value == 2);
    mKeyLabel->setHidden(value == 1);
    mBpmShift = value == 1 ? kBpmShiftWithoutKey : 0;
    setNeedsLayout();
}

void ORVFilesTableViewCell::layoutSubviews()
{
    // Name, tempo, key from the left; without the key the tempo moves into part of its room.
    ui::TableViewCell::layoutSubviews();
    const gfx::Rect content = contentView().bounds();
    const float x = textLabel().frame().x();
    const float keyX = content.width() - kGap - kKeyColumnWidth;
    const float bpmX = keyX - kBpmColumnWidth;
    mKeyLabel->setFrame({keyX, 0, kKeyColumnWidth, content.height()});
    mBpmLabel->setFrame({bpmX + mBpmShift, 0, kBpmColumnWidth, content.height()});
    // The tempo is tested last because it stands left of the key and so decides where the name
    // ends. In a content width of 320 the key starts at 248 and the tempo at 172; without the
    // tempo the name may run towards 248, without the key towards 212.
    float nameEnd = content.width() - kGap;
    if (!mKeyLabel->isHidden()) nameEnd = keyX;
    if (!mBpmLabel->isHidden()) nameEnd = bpmX + mBpmShift;
    // In a very narrow cell the columns can reach past the name's start, so the width stops at 0.
    mLeftLabel->setFrame({x, 0, std::max(0.0f, nameEnd - kGap - x), content.height()});
}
