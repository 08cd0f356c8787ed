/*
 * Connects the option screens to the running player by forwarding each call to the player view
 * controller.
 */
#include "settings/OptionScreenHosts.h"

#include "player/PlayerViewController.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"

namespace {

class ProgramPlayer final : public OptionPlayerScreen {
public:
    bool isKaraokeMode() const override { return player().isKaraokeMode(); }
    void publicRecomputeAndUpdate() override { player().publicRecomputeAndUpdate(); }
    void publicUpdateSubViews() override { player().publicUpdateSubViews(); }
    PlayerOptions& options() override { return player().options(); }

private:
    // Looked up anew for each call, so no player pointer is kept here; the delegate, its view
    // controller and the player must already exist.
    static PlayerViewController& player() { return *OrvantaAppDelegate::shared()->viewController()->playerViewController(); }
};

} // namespace

OptionPlayerScreen& ProgramPlayerScreen()
{
    static ProgramPlayer link;
    return link;
}
