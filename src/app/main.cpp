// orvanta [--home DIR] [--device ipad|iphone|iphone5|iphone6] [--external-display N] [FILE...]
//
// Chooses the home, makes sure only one program runs on it (a later start
// hands its files to the running one, a home it cannot use is said in a
// window), sets up the fonts and the signals that end the program, then runs
// the application with its delegate.

#include "app/CommandLine.h"
#include "app/SingleInstance.h"
#include "app/StartFailure.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/TerminationSignals.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "shell/OrvantaAppDelegate.h"

#include <climits>
#include <cstdio>
#include <unistd.h>

namespace {

std::string WorkingFolder()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : "/";
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const auto line = ParseOrvantaCommandLine(argc, argv, WorkingFolder(), error);
    if (!line) {
        std::fprintf(stderr, "orvanta: %s\n%s", error.c_str(), OrvantaUsage().c_str());
        return 2;
    }
    if (line->showHelp) {
        std::fputs(OrvantaUsage().c_str(), stdout);
        return 0;
    }
    if (line->showVersion) {
        std::printf("orvanta %s\n", fnd::Bundle::main().version().c_str());
        return 0;
    }
    if (line->home) fnd::Sandbox::setHome(*line->home);
    if (auto fonts = fnd::Bundle::main().pathForResource("fonts", "conf", "fonts")) gfx::UseFontConfiguration(*fonts);
    std::vector<const char*> arguments;
    for (const auto& a : line->toolkitArguments) arguments.push_back(a.c_str());
    const int argumentCount = static_cast<int>(arguments.size());

    SingleInstance instance(fnd::Sandbox::tmpPath());
    switch (instance.start(line->files)) {
    case SingleInstance::Role::HandedOver: return 0;
    case SingleInstance::Role::Failed:
        std::fprintf(stderr, "orvanta: %s\n", instance.error().c_str());
        ShowStartFailure(argumentCount, arguments.data(), fnd::Localized("Orvanta cannot use its home folder."), instance.error());
        return 1;
    case SingleInstance::Role::Primary: break;
    }

    fnd::HandleTerminationSignals([] { ui::Application::shared().terminate(); });
    instance.listen([](const std::vector<std::string>& files) { ui::Application::shared().openFiles(files); });

    // A second monitor shows the lyrics only when asked for.
    if (line->externalDisplay) ui::Screen::setExternalDisplayIndex(*line->externalDisplay);

    const int status = ui::ApplicationMain(argumentCount, arguments.data(),
                                           [](const ui::LaunchOptions&) { return std::make_shared<OrvantaAppDelegate>(); });
    // The delegate, its screens and the engine go before the program's statics.
    ui::Application::shared().setDelegate(nullptr);
    return status;
}
