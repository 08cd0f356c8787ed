#pragma once
// A desktop application of the test's own, made the default for some file
// types (or links: "x-scheme-handler/mailto") in a private desktop set-up: a
// temporary HOME and XDG_DATA_HOME holding its desktop entry and the
// defaults list, with the system's entries out of sight and no desktop
// session detected, so the desktop's opener starts it as on any desktop. It
// records every argument it is started with. The environment is put back
// when it goes.

#include "support/foundation/ScopedEnvironment.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace uitest {

class DesktopHandler {
public:
    struct Options {
        std::vector<std::string> mimeTypes{"audio/midi"};
        std::string name = "Test Handler";
        int exitStatus = 0;  // what the handler ends with
        // The name of its program: the desktop's tools treat some apart
        // ("thunderbird" gets its own command line from xdg-email).
        std::string program = "handler";
    };
    DesktopHandler() : DesktopHandler(Options{}) {}
    explicit DesktopHandler(Options options);
    ~DesktopHandler();
    DesktopHandler(const DesktopHandler&) = delete;
    DesktopHandler& operator=(const DesktopHandler&) = delete;

    // Its desktop entry's id, as the opener and the menus name it.
    const std::string& desktopId() const { return mId; }
    // Where the test can keep files (removed with the handler).
    const std::string& folder() const { return mDir; }
    // The arguments of every start so far, in order; waits up to `timeoutSeconds`
    // (real time, running the main loop) for at least `starts` of them.
    std::vector<std::vector<std::string>> received(size_t starts = 1, double timeoutSeconds = 10) const;

private:
    std::string mDir, mId;
    std::deque<fndtest::ScopedEnvironment> mEnvironment;  // the desktop of the handler, until it goes
};

// A "mailto:" link as a mail handler receives it: the address before "?",
// then each field decoded, in order ("subject", "body", "attach", ...).
struct MailtoLink {
    std::string to;
    std::multimap<std::string, std::string> fields;
    // The first value of the field, empty when there is none.
    std::string field(const std::string& name) const;
};
std::optional<MailtoLink> ParseMailto(const std::string& uri);

} // namespace uitest
