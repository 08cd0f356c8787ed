// The player's keys, for the whole window while no text field, alert,
// popover or search takes them. The transport goes through the desktop's
// remote commands, exactly as a media client's would (and only while those
// are offered); Left and Right are the bar counter's jumps; Escape leaves
// full-screen lyrics.

#include "player/PlayerViewController.h"

#include "platform/media/RemoteCommandCenter.h"
#include "player/widgets/MyLabelPickerBoxes.h"
#include "songmodel/SongStore.h"

#include <optional>

namespace {

using media::RemoteCommand;
using ui::Key;

std::optional<RemoteCommand> TransportCommand(const ui::KeyEvent& key)
{
    const bool plain = key.modifiers == 0, control = key.modifiers == ui::KeyModifierControl;
    switch (key.key) {
    case Key::PlayPause: return RemoteCommand::TogglePlayPause;
    case Key::Stop: return RemoteCommand::Stop;
    case Key::NextTrack: return RemoteCommand::NextTrack;
    case Key::PreviousTrack: return RemoteCommand::PreviousTrack;
    case Key::Space: return plain ? std::optional(RemoteCommand::TogglePlayPause) : std::nullopt;
    case Key::Right: return control ? std::optional(RemoteCommand::NextTrack) : std::nullopt;
    case Key::Left: return control ? std::optional(RemoteCommand::PreviousTrack) : std::nullopt;
    default: return std::nullopt;
    }
}

} // namespace

bool PlayerViewController::handleKey(const ui::KeyEvent& key)
{
    if (auto command = TransportCommand(key)) {
        // A held key toggles once.
        if (!key.repeat) media::RemoteCommandCenter::shared().dispatch({*command});
        return true;
    }
    if (key.modifiers != 0) return false;
    switch (key.key) {
    case Key::Left:
    case Key::Right:
        if (gSongLoaded.load()) MyBarcounterView::locateBarsAway(key.key == Key::Left ? -1 : 1);
        return true;
    case Key::Escape:
        if (!isFullScreen()) return false;
        publicDismissFullScreenView();
        return true;
    default: return false;
    }
}
