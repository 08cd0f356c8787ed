#pragma once
// A real input method for a test's display: an ibus daemon of the test's own
// (its own configuration folder, settings in memory, no panel) on the
// session bus the test provides, with one engine chosen (Unikey: Vietnamese
// typed in Telex, which composes "vieejt" into "việt"). SDL finds it by
// the address file in the configuration folder, so the program is started
// with `environment()`.
//
//   fndtest::PrivateSessionBus bus;
//   e2e::InputMethod ime(desktop, "Unikey");
//   if (!ime.ready()) GTEST_SKIP() << ime.whyNotReady();
//   program = desktop.start(args, e2e::OrvantaProgram(), ime.environment());

#include "support/e2e/DesktopSession.h"

#include <string>
#include <vector>
#include <sys/types.h>

namespace e2e {

class InputMethod {
public:
    InputMethod(DesktopSession& desktop, const std::string& engine);
    ~InputMethod();
    InputMethod(const InputMethod&) = delete;
    InputMethod& operator=(const InputMethod&) = delete;

    bool ready() const { return mReady; }
    const std::string& whyNotReady() const { return mWhyNotReady; }
    // What a program needs to find the daemon.
    std::vector<std::string> environment() const { return {"XDG_CONFIG_HOME=" + mConfig}; }

private:
    pid_t mDaemon = -1;
    std::string mConfig;
    bool mReady = false;
    std::string mWhyNotReady;
};

} // namespace e2e
