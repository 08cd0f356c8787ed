#pragma once
// A tap that landed while something covered the window (a question waiting
// for its answer), kept to be made again once the cover has gone: on the
// same row of a table, scrolled back into view if it moved away meanwhile
// (a reload, a scroll), or on the same spot of any other view, wherever
// layout has put that view since.

#include "platform/graphics/Geometry.h"
#include "platform/ui/IndexPath.h"

#include <memory>
#include <optional>

namespace ui {

class TableView;
class View;
class Window;

class KeptTap {
public:
    // What lies at `windowPoint` in `under` (the views below the cover).
    static std::optional<KeptTap> at(View& under, gfx::Point windowPoint);
    // The tap, made again through the window as a finger going down and up;
    // nothing when what it landed on has gone.
    void replay(Window& window) const;

private:
    std::weak_ptr<TableView> mTable;
    std::optional<IndexPath> mRow;
    std::weak_ptr<View> mView;   // the cell, or the view, it landed on
    gfx::Point mPoint;           // in that view's coordinates
};

} // namespace ui
