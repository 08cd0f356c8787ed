#pragma once
// Notices shown to the user outside the window (a song finished while the
// program was in the background). Without a desktop dependency they are
// printed as one line and kept in a list that tests read.

#include <string>
#include <vector>

namespace fnd {

class LocalNotifications {
public:
    static void presentNow(const std::string& body);
    static void cancelAll();

    // What is being shown now, oldest first; cancelAll() empties it.
    static std::vector<std::string> presented();
};

} // namespace fnd
