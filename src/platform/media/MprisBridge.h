#pragma once
// The program as one of the desktop's media players (MPRIS on the session
// bus): media keys, the shell's media widgets and clients such as playerctl
// see what NowPlayingInfoCenter holds and give their commands through
// RemoteCommandCenter. The program starts it once it runs and stops it when
// it ends; it serves on the main run loop. Main thread only.
//
// What the desktop sees, on the object /org/mpris/MediaPlayer2:
//   bus name        org.mpris.MediaPlayer2.orvanta, or ...orvanta.instance<pid>
//                   while another copy of the program holds that
//   Identity        "Orvanta"; DesktopEntry "orvanta"
//   PlaybackStatus  "Playing" while the playback rate is 1; otherwise "Paused"
//                   past the song's start, "Stopped" at its start or without a song
//   Metadata        mpris:trackid (new whenever the title changes), xesam:title,
//                   mpris:length (microseconds), mpris:artUrl (a file:// URL of the
//                   artwork, written to the sandbox's tmp/) when there is artwork
//   Position        the elapsed time, running on in real time while playing; it is
//                   not sent in PropertiesChanged; Seeked is sent whenever a new
//                   report departs from where the old one ran to (a locate, a loop,
//                   stop, a tempo change)
//   Volume          SystemVolume (read and set)
//
// Desktop method  -> remote command          available as
//   Play             Play                       CanPlay
//   Pause            Pause                      CanPause
//   PlayPause        TogglePlayPause            (CanPlay / CanPause)
//   Stop             Stop                       (always offered)
//   Next             NextTrack                  CanGoNext
//   Previous         PreviousTrack              CanGoPrevious
//   Seek, SetPosition ChangePlaybackPosition    CanSeek (also needs a song with a length)
// A command is available while it is enabled and has a handler
// (RemoteCommandCenter::isAvailable); the Can* properties follow every change.
// Seek past the song's end acts as Next; SetPosition for another track id, or
// outside the song, is ignored.

#include <memory>
#include <string>

namespace media {

class MprisBridge {
public:
    static MprisBridge& shared();

    // Publishes the player until stop(). Without a session bus it does
    // nothing (the bus has said so). Starting again while started does nothing.
    void start();
    void stop();

    bool isStarted() const { return static_cast<bool>(mImpl); }
    // The bus has granted the name: desktop clients can find the player.
    bool isPublished() const;
    // The name asked for (empty before start()).
    std::string busName() const;

private:
    MprisBridge();
    ~MprisBridge();
    struct Impl;
    std::shared_ptr<Impl> mImpl;   // posted work holds it weakly
};

} // namespace media
