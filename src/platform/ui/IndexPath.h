#pragma once
// A row in a sectioned list (a table) or a row of a picker's component.
// The toolkit keeps its own so that it depends on nothing above it.

#include <compare>
#include <cstdint>

namespace ui {

struct IndexPath {
    int32_t section = 0;
    int32_t row = 0;
    friend bool operator==(const IndexPath&, const IndexPath&) = default;
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

} // namespace ui
