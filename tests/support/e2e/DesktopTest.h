#pragma once
// A test of the real program on a private X display with a session bus of
// its own, so that what is loaded can be asked over MPRIS as the desktop
// asks it; skipped, with the reason, where either cannot start. The home the
// program is started with lies in the session's folder.

#include "support/e2e/DesktopSession.h"
#include "support/foundation/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace e2e {

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop.ready()) GTEST_SKIP() << desktop.whyNotReady();
        if (bus.address().empty()) GTEST_SKIP() << bus.error();
    }

    DesktopSession desktop;
    fndtest::PrivateSessionBus bus;
    const std::filesystem::path root = desktop.folder();
    const std::filesystem::path home = root / "home";
};

} // namespace e2e
