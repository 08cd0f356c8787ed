#pragma once
// Notices shown to the user outside the window (MIDI input has been idle while
// the program was in the background). Each one goes to the desktop's
// notification service over the session bus; when no service answers (no bus,
// no service, an error or no reply in time) it is printed as one line,
// "notification: <text>", instead. Every notice is also kept in a list that
// tests read. Callable from any thread; the bus is spoken to from the main loop.

#include <cstddef>
#include <string>
#include <vector>

namespace fnd {

class LocalNotifications {
public:
    static void presentNow(const std::string& body);
    // Also closes the notices the desktop still shows.
    static void cancelAll();

    // What is being shown now, oldest first; cancelAll() empties it.
    static std::vector<std::string> presented();
    // Notices whose fate is not known yet (sent, no answer so far); tests wait for 0.
    static size_t awaitingAnswer();
};

} // namespace fnd
