#pragma once
// A tap that landed while something covered the window (a question waiting
// for its answer), kept to be made again once the cover has gone: on what
// the tapped row stands for (its table's row key, a file's path), wherever a
// reload or a scroll has put that row meanwhile (the same row number where
// the table gives no keys); on the same index title of a table's index
// strip; or on the same spot of any other view, wherever layout has put that
// view since.

#include "platform/graphics/Geometry.h"
#include "platform/ui/IndexPath.h"

#include <memory>
#include <optional>
#include <string>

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
    // Where the tap lands now, in window coordinates.
    std::optional<gfx::Point> placeNow(Window& window) const;

    std::weak_ptr<TableView> mTable;
    std::optional<IndexPath> mRow;
    std::string mRowKey;         // what the row stands for, when the table says
    std::string mIndexTitle;     // a title of the table's index strip
    std::weak_ptr<View> mView;   // the cell, or the view, it landed on
    gfx::Point mPoint;           // in that view's coordinates
};

} // namespace ui
