/*
 * Shows the current song to the desktop over MPRIS on the session bus and turns the desktop's
 * calls into remote commands. Song reports go to follow(), which updates the state in Impl;
 * changes of commands or volume leave that state alone. Both end in announceSoon(), and announce()
 * then sends what differs from the last announcement. The bus callbacks in the two vtables get the
 * Impl as a raw pointer and answer from the same state. Observers move their work to the main
 * thread before they touch it. stop() therefore has to drop the bus slots before the Impl goes.
 */
#include "platform/media/MprisBridge.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SessionBus.h"
#include "platform/foundation/Url.h"
#include "platform/media/NowPlayingInfo.h"
#include "platform/media/RemoteCommandCenter.h"
#include "platform/media/SystemVolume.h"

#include <systemd/sd-bus.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace media {
namespace {

constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* kBusName = "org.mpris.MediaPlayer2.orvanta";
constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
constexpr const char* kTrackPathPrefix = "/org/orvanta/Orvanta/track/";
constexpr uint32_t kNameOwned = 1;      // RequestName's DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER
constexpr uint32_t kNameTaken = 3;      // ... _EXISTS
// A report this far from where the last one ran to is a jump, not drift; the
// tempo may run the song up to four times faster or slower than real time.
constexpr int64_t kJumpToleranceUs = 500'000;
constexpr uint64_t kEmits = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;

// Negative for a time before the song's start (a count-in).
int64_t SecondsToUs(const fnd::Value* value)
{
    const double seconds = value ? value->toReal() : 0.0;
    if (!std::isfinite(seconds)) return 0;
    // The clamp keeps the product within 1e15 either way, well inside int64_t, where llround has a
    // defined result. 2.5 seconds become 2500000.
    return static_cast<int64_t>(std::llround(std::clamp(seconds, -1e9, 1e9) * 1e6));
}

// One Now Playing report as the desktop sees it.
struct Report {
    bool present = false;       // a song to show
    std::string title;
    int64_t lengthUs = 0;
    int64_t elapsedUs = 0;
    bool playing = false;
    // Points into the value given to Read(), so it is good only as long as that value lives;
    // follow() clears it before it keeps the report.
    const fnd::Value::Data* artwork = nullptr;
};

// A report without a title that is a non-empty string counts as no song, and its other entries are
// not read.
Report Read(const fnd::Value& info)
{
    Report report;
    const fnd::Value* title = info.find(kNowPlayingTitle);
    if (!title || !title->asString() || title->asString()->empty()) return report;
    report.present = true;
    report.title = *title->asString();
    report.lengthUs = std::max<int64_t>(0, SecondsToUs(info.find(kNowPlayingPlaybackDuration)));
    // Capped at the length but not at 0: with a length of 180 s, 200 s becomes 180 s while -2 s
    // stays, as a count-in. Without a duration the cap is 0.
    report.elapsedUs = std::min(SecondsToUs(info.find(kNowPlayingElapsedPlaybackTime)), report.lengthUs);
    const fnd::Value* rate = info.find(kNowPlayingPlaybackRate);
    report.playing = rate && rate->toReal() > 0.5;
    if (const fnd::Value* art = info.find(kNowPlayingArtwork)) report.artwork = art->asData();
    return report;
}

// FNV-1a, to give each artwork its own file name (desktops cache images by URL).
uint64_t Fingerprint(const fnd::Value::Data& bytes)
{
    uint64_t hash = 1469598103934665603ull;
    for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// What the desktop was last told, to announce only what changed.
struct Announced {
    std::string status;
    std::string trackId;
    std::string title;
    // Read() never gives a length below 0, so the first announcement always includes the metadata.
    int64_t lengthUs = -1;
    std::string artUrl;
    // Indexed like kCapabilities, so a row added there needs a place here too, or announce()
    // writes past the end.
    bool can[5] = {};
    double volume = -1;
};

// The Can* properties and the commands they stand for, in one order.
struct Capability {
    const char* property;
    RemoteCommand command;
};
// The property names must match rows of kPlayerVtable, where sd-bus looks up the value to send.
constexpr Capability kCapabilities[] = {
    {"CanPlay", RemoteCommand::Play},
    {"CanPause", RemoteCommand::Pause},
    {"CanGoNext", RemoteCommand::NextTrack},
    {"CanGoPrevious", RemoteCommand::PreviousTrack},
    {"CanSeek", RemoteCommand::ChangePlaybackPosition},
};

} // namespace

// Held by shared_ptr so that observers and posted work can keep weak pointers and do nothing once
// stop() has let it go.
struct MprisBridge::Impl : std::enable_shared_from_this<Impl> {
    sd_bus* bus = nullptr;
    sd_bus_slot* rootSlot = nullptr;
    sd_bus_slot* playerSlot = nullptr;
    sd_bus_slot* nameSlot = nullptr;
    // The bus name last asked for; `owned` tells whether it was granted.
    std::string name;
    bool owned = false;
    fnd::ObserverToken infoToken, commandsToken, volumeToken;

    // The song as last reported, and when.
    Report song;
    // Clock reading at the last report; while the song plays, the position is counted on from
    // here.
    int64_t reportNs = 0;
    // Goes up with each new song and is never set back, so a track id is not used twice by one
    // Impl.
    uint64_t trackNumber = 0;
    std::string trackId = kNoTrack;
    // A copy of the image bytes behind artPath, kept to tell whether a new report brings another
    // image.
    fnd::Value::Data artwork;
    std::string artPath, artUrl;

    // Set by follow() and used up by announce(), so several jumps before one announcement give one
    // signal.
    bool seeked = false;
    bool flushPosted = false;
    Announced announced;

    // Takes the artwork file along, so none is left behind after stop().
    ~Impl() { removeArtwork(); }

    // ---- following the program ----

    // Where the song has run to since the report; before its start during a count-in.
    int64_t ranToUs() const
    {
        // Nanoseconds over 1000 are microseconds: a report of 10 s made 2 s ago gives 12000000
        // while playing. Not held at 0, so a count-in reported at -2 s is expected at -1 s one
        // second later and is not taken for a jump.
        int64_t position = song.elapsedUs;
        if (song.playing) position += (fnd::Clock::nowNs() - reportNs) / 1000;
        return position;
    }

    // A count-in holds the position at 0 until the song starts.
    int64_t positionUs() const { return std::clamp<int64_t>(ranToUs(), 0, song.lengthUs); }

    std::string status() const
    {
        if (!song.present) return "Stopped";
        if (song.playing) return "Playing";
        // A song that is loaded but not begun is Stopped, not Paused. The reported time will do
        // here, as it does not run on while the song stands still.
        return song.elapsedUs > 0 ? "Paused" : "Stopped";
    }

    bool can(RemoteCommand command) const
    {
        if (!RemoteCommandCenter::shared().isAvailable(command)) return false;
        // Seeking needs more than an available command: without a song of known length there is no
        // range to move in.
        return command != RemoteCommand::ChangePlaybackPosition || (song.present && song.lengthUs > 0);
    }

    void follow(const fnd::Value& info)
    {
        Report next = Read(info);
        // The title alone decides: a report with the same title keeps the track id, even if its
        // length or artwork changed.
        const bool sameSong = song.present && next.present && next.title == song.title;
        if (sameSong) {
            // Taken before the new report replaces `song` and `reportNs`, from which it is worked
            // out.
            const int64_t ranTo = ranToUs();
            // Nanoseconds over 4000 are a quarter of the time passed, in microseconds. Playing on
            // for 4 s after a report at 10 s, the song is expected at 14 s with a tolerance of 0.5
            // + 1 = 1.5 s: a report of 15 s is drift, one of 16 s a jump.
            const int64_t tolerance = kJumpToleranceUs + (song.playing ? (fnd::Clock::nowNs() - reportNs) / 4000 : 0);
            if (std::llabs(next.elapsedUs - ranTo) > tolerance) seeked = true;
        } else if (next.present) {
            trackId = kTrackPathPrefix + std::to_string(++trackNumber);
        } else {
            trackId = kNoTrack;
        }
        // The artwork is copied to its file while the pointer still holds; the pointer is then
        // cleared, as the report outlives `info`.
        followArtwork(next.artwork);
        next.artwork = nullptr;
        song = std::move(next);
        reportNs = fnd::Clock::nowNs();
        announceSoon();
    }

    void followArtwork(const fnd::Value::Data* bytes)
    {
        if (!bytes || bytes->empty()) {
            removeArtwork();
            return;
        }
        // The same image keeps its file and URL, so a report that only moves the time does not
        // make the metadata look changed.
        if (*bytes == artwork && !artUrl.empty()) return;
        // The old file goes before the new one is written. If writing fails, the song has no
        // artwork rather than that of the song before.
        removeArtwork();
        // The name takes 39 characters and the closing zero, so it fits. It brings its own slash,
        // as it is added straight to the folder path.
        char name[48];
        std::snprintf(name, sizeof name, "/NowPlayingArtwork-%016llx.png", static_cast<unsigned long long>(Fingerprint(*bytes)));
        const std::string path = fnd::Sandbox::tmpPath() + name;
        std::string error;
        if (!fnd::WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &error)) {
            std::fprintf(stderr, "media: cannot keep the artwork for the desktop: %s\n", error.c_str());
            return;
        }
        // Set only after the file is written, so a path here always stands for a file this Impl
        // made.
        artwork = *bytes;
        artPath = path;
        artUrl = fnd::Url::fileUrl(path).absoluteString();
    }

    void removeArtwork()
    {
        // A failed removal is passed over; the fields are cleared either way.
        if (!artPath.empty()) fnd::FileManager::removeItem(artPath, nullptr);
        artPath.clear();
        artUrl.clear();
        artwork.clear();
    }

    // Changes come in bursts (a load, a handler registered per command), so
    // they go out together on the next turn.
    void announceSoon()
    {
        if (flushPosted) return;
        flushPosted = true;
        // The weak pointer keeps the queue from holding the Impl alive: after stop() the posted
        // work finds nothing and ends.
        fnd::RunLoop::main().post([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->announce();
        });
    }

    // From any thread: on the main thread now, else on its next turn.
    void onMainThread(std::function<void(Impl&)> work)
    {
        if (fnd::RunLoop::isMainThread()) {
            work(*this);
            return;
        }
        fnd::RunLoop::main().post([weak = weak_from_this(), work = std::move(work)] {
            if (auto self = weak.lock()) work(*self);
        });
    }

    void announce()
    {
        // Cleared before anything can return; left set, it would keep announceSoon() from ever
        // posting again.
        flushPosted = false;
        // Neither `announced` nor `seeked` is touched without a connection, so the changes are
        // still pending at the next call.
        if (!fnd::SessionBus::shared().isConnected()) return;
        std::vector<std::string> changed;
        // Stores the new value and lists the property in one step; comparing without storing would
        // announce the same change again each time.
        auto note = [&](auto& announcedValue, const auto& now, const char* property) {
            if (announcedValue == now) return;
            announcedValue = now;
            changed.emplace_back(property);
        };
        note(announced.status, status(), "PlaybackStatus");
        // Four values make up one property, so it is listed once however many of them changed.
        const bool metadataChanged = announced.trackId != trackId || announced.title != song.title ||
                                     announced.lengthUs != song.lengthUs || announced.artUrl != artUrl;
        if (metadataChanged) {
            announced.trackId = trackId;
            announced.title = song.title;
            announced.lengthUs = song.lengthUs;
            announced.artUrl = artUrl;
            changed.emplace_back("Metadata");
        }
        for (size_t i = 0; i < std::size(kCapabilities); ++i) note(announced.can[i], can(kCapabilities[i].command), kCapabilities[i].property);
        note(announced.volume, static_cast<double>(SystemVolume::shared().volume()), "Volume");
        if (!changed.empty()) {
            // sd-bus wants an array of names ended by a null pointer. The pointers lead into
            // `changed`, which must not grow from here on. Only names are passed: sd-bus gets the
            // values from the getters in the vtable.
            std::vector<char*> names;
            for (std::string& n : changed) names.push_back(n.data());
            names.push_back(nullptr);
            sd_bus_emit_properties_changed_strv(bus, kObjectPath, kPlayerInterface, names.data());
        }
        // Sent after the properties, so that a client already knows the song when it hears the
        // position.
        if (seeked) {
            seeked = false;
            sd_bus_emit_signal(bus, kObjectPath, kPlayerInterface, "Seeked", "x", static_cast<int64_t>(positionUs()));
        }
    }

    // ---- the bus side ----

    static Impl& Of(void* userdata) { return *static_cast<Impl*>(userdata); }

    // The empty answer only confirms the call. What the command brought about reaches the desktop
    // later, through announce().
    static int Command(sd_bus_message* call, RemoteCommand command)
    {
        RemoteCommandCenter::shared().dispatch({command});
        return sd_bus_reply_method_return(call, "");
    }
    static int Play(sd_bus_message* m, void*, sd_bus_error*) { return Command(m, RemoteCommand::Play); }
    static int Pause(sd_bus_message* m, void*, sd_bus_error*) { return Command(m, RemoteCommand::Pause); }
    static int PlayPause(sd_bus_message* m, void*, sd_bus_error*) { return Command(m, RemoteCommand::TogglePlayPause); }
    static int Stop(sd_bus_message* m, void*, sd_bus_error*) { return Command(m, RemoteCommand::Stop); }
    static int Next(sd_bus_message* m, void*, sd_bus_error*) { return Command(m, RemoteCommand::NextTrack); }
    static int Previous(sd_bus_message* m, void*, sd_bus_error*) { return Command(m, RemoteCommand::PreviousTrack); }

    void moveTo(int64_t positionUs, int seekDirection = 0) const
    {
        // The command takes seconds. The direction stays 0 for a move to a given place and is 1 or
        // -1 for a Seek forward or back.
        RemoteCommandCenter::shared().dispatch(
            {RemoteCommand::ChangePlaybackPosition, static_cast<double>(positionUs) / 1e6, seekDirection});
    }

    static int Seek(sd_bus_message* m, void* userdata, sd_bus_error*)
    {
        Impl& self = Of(userdata);
        int64_t offset = 0;
        if (int r = sd_bus_message_read(m, "x", &offset); r < 0) return r;
        // Where seeking is not possible the call still gets its empty answer and changes nothing.
        if (self.can(RemoteCommand::ChangePlaybackPosition)) {
            const int64_t current = self.positionUs();   // within 0..length, so nothing below overflows
            const int64_t length = self.song.lengthUs;
            // The offset comes from the caller and may be huge, so it is compared with the room
            // left instead of being added first. With a length of 200 s at 190 s, 20 s is more
            // than the 10 s left and gives length + 1, which means the next track; 10 s lands on
            // the end and stays in the song; -195 s gives 0.
            int64_t target;
            if (offset >= 0)
                target = offset > length - current ? length + 1 : current + offset;
            else
                target = offset < -current ? 0 : current + offset;
            if (target > self.song.lengthUs)
                RemoteCommandCenter::shared().dispatch({RemoteCommand::NextTrack});
            else
                self.moveTo(target, offset > 0 ? 1 : offset < 0 ? -1 : 0);
        }
        return sd_bus_reply_method_return(m, "");
    }

    static int SetPosition(sd_bus_message* m, void* userdata, sd_bus_error*)
    {
        Impl& self = Of(userdata);
        const char* track = nullptr;
        int64_t position = 0;
        if (int r = sd_bus_message_read(m, "ox", &track, &position); r < 0) return r;
        // The track id guards against a call meant for a song that has since changed. A wrong id
        // or a position outside the song is passed over without an error.
        if (self.can(RemoteCommand::ChangePlaybackPosition) && self.trackId == track && position >= 0 &&
            position <= self.song.lengthUs)
            self.moveTo(position);
        return sd_bus_reply_method_return(m, "");
    }

    static int OpenUri(sd_bus_message*, void*, sd_bus_error* error)
    {
        // Returns a negative code with the error filled in, which sd-bus sends as the answer.
        return sd_bus_error_set(error, SD_BUS_ERROR_NOT_SUPPORTED, "Orvanta opens songs from its own library");
    }

    // Serves Raise and Quit, in line with CanRaise and CanQuit, which answer false.
    static int NoEffect(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, ""); }

    static int Status(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error*)
    {
        // The text is copied into the reply, so the temporary string need only last for this call.
        return sd_bus_message_append(reply, "s", Of(userdata).status().c_str());
    }

    static int Metadata(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error*)
    {
        const Impl& self = Of(userdata);
        // Each step runs only if the one before went well, and the first failure is returned. The
        // track id is always there, kNoTrack without a song; the title and length need a song, the
        // URL also an artwork file.
        int r = sd_bus_message_open_container(reply, 'a', "{sv}");
        if (r >= 0) r = sd_bus_message_append(reply, "{sv}", "mpris:trackid", "o", self.trackId.c_str());
        if (r >= 0 && self.song.present) {
            r = sd_bus_message_append(reply, "{sv}", "xesam:title", "s", self.song.title.c_str());
            if (r >= 0) r = sd_bus_message_append(reply, "{sv}", "mpris:length", "x", self.song.lengthUs);
            if (r >= 0 && !self.artUrl.empty()) r = sd_bus_message_append(reply, "{sv}", "mpris:artUrl", "s", self.artUrl.c_str());
        }
        if (r >= 0) r = sd_bus_message_close_container(reply);
        return r;
    }

    static int Position(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error*)
    {
        // Worked out at the time of asking, so clients get a running position without any
        // announcement.
        return sd_bus_message_append(reply, "x", Of(userdata).positionUs());
    }

    static int Volume(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
    {
        return sd_bus_message_append(reply, "d", static_cast<double>(SystemVolume::shared().volume()));
    }

    static int SetVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void*, sd_bus_error*)
    {
        double volume = 0;
        if (int r = sd_bus_message_read(value, "d", &volume); r < 0) return r;
        // No announcement is made here; that is left to the volume observer set in start().
        SystemVolume::shared().setVolume(static_cast<float>(volume));
        // A result that is not negative makes sd-bus confirm the change.
        return 1;
    }

    // A getter is not told which command it is for, so each Can property gets an instance of its
    // own.
    template <RemoteCommand command>
    static int Can(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error*)
    {
        return sd_bus_message_append(reply, "b", static_cast<int>(Of(userdata).can(command)));
    }

    static int Yes(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
    {
        return sd_bus_message_append(reply, "b", 1);
    }
    static int No(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
    {
        return sd_bus_message_append(reply, "b", 0);
    }
    static int One(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
    {
        // Must be 1.0: the arguments are variadic, and an int would be read wrongly as a double.
        return sd_bus_message_append(reply, "d", 1.0);
    }
    static int Identity(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
    {
        return sd_bus_message_append(reply, "s", "Orvanta");
    }
    static int DesktopEntry(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
    {
        return sd_bus_message_append(reply, "s", "orvanta");
    }
    static int NoneOf(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
    {
        // The 0 is the number of strings that follow, so this is an empty array.
        return sd_bus_message_append(reply, "as", 0);
    }

    static int NameAnswer(sd_bus_message* reply, void* userdata, sd_bus_error*)
    {
        Impl& self = Of(userdata);
        // The unref returns null and so clears the field. This has to come before requestName()
        // below, which puts the slot of the second request there.
        self.nameSlot = sd_bus_slot_unref(self.nameSlot);
        uint32_t answer = 0;
        // On an error reply the read is skipped and `owned` stays false: the objects remain on the
        // bus, but without the well-known name.
        if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "u", &answer) < 0) {
            const sd_bus_error* error = sd_bus_message_get_error(reply);
            std::fprintf(stderr, "media: the desktop's media controls are off: cannot own %s (%s)\n", self.name.c_str(),
                         error && error->message ? error->message : "no answer");
            return 0;
        }
        // The comparison with kBusName allows one second try: if the instance name is taken as
        // well, `owned` just stays false.
        if (answer == kNameTaken && self.name == kBusName) {
            // Another copy of the program plays: this one is a second instance.
            self.requestName(std::string(kBusName) + ".instance" + std::to_string(getpid()));
            return 0;
        }
        self.owned = answer == kNameOwned;
        return 0;
    }

    void requestName(std::string wanted)
    {
        // Kept before the answer comes, as NameAnswer compares it and stop() may have to give it
        // back.
        name = std::move(wanted);
        // Without the queue flag a taken name is refused at once, which is the answer NameAnswer
        // looks for.
        sd_bus_request_name_async(bus, &nameSlot, name.c_str(), 0, NameAnswer, this);
    }

    static const sd_bus_vtable kRootVtable[];
    static const sd_bus_vtable kPlayerVtable[];
};

// sd-bus keeps a pointer to the table and does not copy it, hence the static storage. The offset
// of 0 in a row means that the getter receives the Impl pointer unchanged.
const sd_bus_vtable MprisBridge::Impl::kRootVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Raise", "", "", NoEffect, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Quit", "", "", NoEffect, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("CanQuit", "b", No, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanRaise", "b", No, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("HasTrackList", "b", No, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Identity", "s", Identity, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("DesktopEntry", "s", DesktopEntry, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SupportedUriSchemes", "as", NoneOf, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SupportedMimeTypes", "as", NoneOf, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};

// A property named in announce() needs kEmits here, as sd-bus refuses to announce one marked
// constant. The signatures must match what the callbacks read and append.
const sd_bus_vtable MprisBridge::Impl::kPlayerVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Next", "", "", Next, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Previous", "", "", Previous, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Pause", "", "", Pause, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("PlayPause", "", "", PlayPause, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Stop", "", "", Stop, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Play", "", "", Play, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_ARGS("Seek", SD_BUS_ARGS("x", Offset), SD_BUS_NO_RESULT, Seek, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_ARGS("SetPosition", SD_BUS_ARGS("o", TrackId, "x", Position), SD_BUS_NO_RESULT, SetPosition,
                            SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_ARGS("OpenUri", SD_BUS_ARGS("s", Uri), SD_BUS_NO_RESULT, OpenUri, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL_WITH_ARGS("Seeked", SD_BUS_ARGS("x", Position), 0),
    SD_BUS_PROPERTY("PlaybackStatus", "s", Status, 0, kEmits),
    SD_BUS_PROPERTY("Rate", "d", One, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MinimumRate", "d", One, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MaximumRate", "d", One, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Metadata", "a{sv}", Metadata, 0, kEmits),
    SD_BUS_WRITABLE_PROPERTY("Volume", "d", Volume, SetVolume, 0, kEmits | SD_BUS_VTABLE_UNPRIVILEGED),
    // The position runs on by itself; clients ask for it, or hear Seeked.
    SD_BUS_PROPERTY("Position", "x", Position, 0, 0),
    SD_BUS_PROPERTY("CanGoNext", "b", Can<RemoteCommand::NextTrack>, 0, kEmits),
    SD_BUS_PROPERTY("CanGoPrevious", "b", Can<RemoteCommand::PreviousTrack>, 0, kEmits),
    SD_BUS_PROPERTY("CanPlay", "b", Can<RemoteCommand::Play>, 0, kEmits),
    SD_BUS_PROPERTY("CanPause", "b", Can<RemoteCommand::Pause>, 0, kEmits),
    SD_BUS_PROPERTY("CanSeek", "b", Can<RemoteCommand::ChangePlaybackPosition>, 0, kEmits),
    SD_BUS_PROPERTY("CanControl", "b", Yes, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};

MprisBridge& MprisBridge::shared()
{
    static MprisBridge bridge;
    return bridge;
}

// What the bridge uses is made first, so that it is still there when the
// bridge stops at exit.
MprisBridge::MprisBridge()
{
    (void)fnd::SessionBus::shared();
    (void)NowPlayingInfoCenter::defaultCenter();
    (void)RemoteCommandCenter::shared();
    (void)SystemVolume::shared();
}

// Gives the name back and removes the artwork file if the program did not call stop() itself.
MprisBridge::~MprisBridge() { stop(); }

void MprisBridge::start()
{
    // A second call does nothing. Without a bus, or after a failure below, mImpl stays empty and a
    // later call may try again.
    if (mImpl) return;
    sd_bus* bus = fnd::SessionBus::shared().connection();
    if (!bus) return;
    auto impl = std::make_shared<Impl>();
    impl->bus = bus;
    // Both interfaces are in place before the name is asked for, so a client that sees the name
    // appear finds the object complete.
    int r = sd_bus_add_object_vtable(bus, &impl->rootSlot, kObjectPath, kRootInterface, Impl::kRootVtable, impl.get());
    if (r >= 0) r = sd_bus_add_object_vtable(bus, &impl->playerSlot, kObjectPath, kPlayerInterface, Impl::kPlayerVtable, impl.get());
    if (r < 0) {
        std::fprintf(stderr, "media: the desktop's media controls are off: sd_bus_add_object_vtable() failed: %s\n", std::strerror(-r));
        // The first table may be registered although the second failed. Its slot has to go before
        // the return, which destroys the Impl it points to; unref accepts null.
        sd_bus_slot_unref(impl->rootSlot);
        sd_bus_slot_unref(impl->playerSlot);
        return;
    }
    // The Impl holds the observer tokens, so observers holding it strongly would keep it alive in
    // a circle.
    std::weak_ptr<Impl> weak = impl;
    impl->infoToken = NowPlayingInfoCenter::defaultCenter().addObserver([weak](const fnd::Value& info) {
        // `info` is captured by value because the work may run on a later turn, when the reference
        // is no longer good.
        if (auto self = weak.lock()) self->onMainThread([info](Impl& s) { s.follow(info); });
    });
    impl->commandsToken = RemoteCommandCenter::shared().addChangeObserver([weak] {
        if (auto self = weak.lock()) self->onMainThread([](Impl& s) { s.announceSoon(); });
    });
    impl->volumeToken = SystemVolume::shared().addObserver([weak](float) {
        if (auto self = weak.lock()) self->onMainThread([](Impl& s) { s.announceSoon(); });
    });
    // Picks up a song that was reported before the bridge started.
    impl->follow(NowPlayingInfoCenter::defaultCenter().nowPlayingInfo());
    // The first report tells where the song stands and is no jump.
    impl->seeked = false;
    // The answer comes later through NameAnswer; until then isPublished() is false.
    impl->requestName(kBusName);
    mImpl = std::move(impl);
}

void MprisBridge::stop()
{
    if (!mImpl) return;
    // mImpl is empty from here on, so isPublished() is false at once. The Impl itself lives to the
    // end of this function, past the last use of its slots.
    std::shared_ptr<Impl> impl = std::move(mImpl);
    // The observers go first, so no further report is taken in while the rest is dismantled.
    impl->infoToken.reset();
    impl->commandsToken.reset();
    impl->volumeToken.reset();
    // After a lost or replaced connection there is nothing to give back.
    fnd::SessionBus& session = fnd::SessionBus::shared();
    // A nameSlot still set means the request is not answered yet and may still be granted, so the
    // name is given back in that case too.
    if (session.isConnected() && session.connection() == impl->bus && (impl->owned || impl->nameSlot))
        sd_bus_release_name_async(impl->bus, nullptr, impl->name.c_str(), nullptr, nullptr);
    // Dropping the slot also cancels the pending answer, which would otherwise reach NameAnswer
    // with a pointer to a destroyed Impl.
    sd_bus_slot_unref(impl->nameSlot);
    sd_bus_slot_unref(impl->playerSlot);
    sd_bus_slot_unref(impl->rootSlot);
    impl->nameSlot = impl->playerSlot = impl->rootSlot = nullptr;
}

bool MprisBridge::isPublished() const
{
    // `owned` is not reset when the connection is lost, so the connection is asked as well.
    return mImpl && mImpl->owned && fnd::SessionBus::shared().isConnected();
}

// The name asked for, even before it is granted or when it was refused; empty while the bridge is
// not started.
std::string MprisBridge::busName() const { return mImpl ? mImpl->name : std::string(); }

} // namespace media
