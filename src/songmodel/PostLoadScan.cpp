#include "songmodel/PostLoadScan.h"

#include "engine/ControllerCache.h"
#include "engine/OutputRouting.h"
#include "engine/PlaybackCompanions.h"
#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "engine/Sequencer.h"
#include "engine/Transport.h"
#include "songmodel/ChannelMixerTables.h"
#include "songmodel/EventChain.h"
#include "songmodel/SongLocate.h"
#include "songmodel/SongStore.h"
#include "songmodel/TrackInsertion.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

uint8_t gChannelUsed[16];
int32_t gChannelSetupEndTick[16];
uint8_t gVolumeConvertedToExpression[16];
int16_t gChannelMaxVolume[16];
uint8_t gChannelVolumeSetByUser[16];

namespace {

constexpr int kAnyChannel = 16;
constexpr int kWhereToStartFirstNote = 1;

struct SetupValue {
    uint8_t kind;    // 0xB0 or 0xC0
    uint8_t number;  // controller number (program: unused)
    SongChannelRow row;
    uint8_t defaultValue;
};

// By SetupValueIndex: the order missing values are inserted in.
constexpr SetupValue kSetupValues[kSetupValueCount] = {
    {0xC0, 0, kSongChannelProgram, kDefaultProgram},
    {0xB0, 7, kSongChannelVolume, kDefaultVolume},
    {0xB0, 93, kSongChannelChorus, kDefaultChorus},
    {0xB0, 10, kSongChannelPan, kDefaultPan},
    {0xB0, 91, kSongChannelReverb, kDefaultReverb},
};
constexpr uint8_t kFoundAll = (1u << kSetupValueCount) - 1;

bool IsChannelMessage(uint8_t status) { return status >= 0x80 && status <= 0xEF; }

int EventChannel(const TrackHeader& track, const EventCell* cell)
{
    return track.channel == kAnyChannel ? (cell->status & 0x0F) : track.channel;
}

// The tracks with events: one kept for its name alone plays no channel and
// must not take a channel's set-up.
template <typename Visit>
void ForEachUsedTrack(Visit visit)
{
    SongSlot& slot = gSongStore->slots[0];
    for (int t = 0; t < kSyncTrack; ++t)
        if (HoldsEvents(slot.tracks[t])) visit(t, slot.tracks[t]);
}

SongChannelScan WalkSongChannels()
{
    SongChannelScan scan;
    ForEachUsedTrack([&](int, TrackHeader& track) {
        ForEachEventFrom(track.first, kEveryEvent, [&](EventCell* cell) {
            if (IsChannelMessage(cell->status)) scan.Add(*cell, EventChannel(track, cell));
        });
    });
    return scan;
}

// The track a channel's missing values go into: its first track, else the
// first track of several channels; -1 when there is neither.
int TargetTrackOf(int channel)
{
    int own = -1, shared = -1;
    ForEachUsedTrack([&](int t, TrackHeader& track) {
        if (own < 0 && track.channel == channel) own = t;
        if (shared < 0 && track.channel == kAnyChannel) shared = t;
    });
    return own >= 0 ? own : shared;
}

// Collects every missing value per target track in the order one insertion
// after another would make them, then inserts each track's share at once.
void InsertMissingSetup(const SongChannelScan& setup)
{
    std::map<int, std::vector<NewTrackEvent>> inserts;
    for (int channel = 0; channel < 16; ++channel) {
        if (!gChannelUsed[channel] || setup.found[channel] == kFoundAll) continue;
        const int target = TargetTrackOf(channel);
        if (target < 0) {
            printf("Did NOT find a track to insert the missing event!\n");
            continue;
        }
        for (int i = 0; i < kSetupValueCount; ++i) {
            const SetupValue& v = kSetupValues[i];
            if (setup.found[channel] & (1u << i)) continue;
            gSongChannelTable[v.row][channel] = v.defaultValue;
            inserts[target].push_back(v.kind == 0xC0 ? NewTrackEvent{0xC0, uint8_t(channel), v.defaultValue, 0}
                                                     : NewTrackEvent{0xB0, uint8_t(channel), v.number, v.defaultValue});
        }
    }
    for (int channel = 0; channel < 16; ++channel) {
        if (!gChannelUsed[channel]) continue;
        const int target = TargetTrackOf(channel);
        if (target >= 0 && !setup.HasOwnExpression(channel, InsertionTick(target)))
            inserts[target].push_back({0xB0, uint8_t(channel), 11, kDefaultExpression});
    }
    for (const auto& [track, events] : inserts) InsertNewEventsIntoExistingTrack(track, events);
}

} // namespace

void GiveAnUnusedClickChannelAVolume()
{
    // A load that neither resets nor inserts leaves the mixer's tables alone, and so does this.
    if (!(gAfterLoadingOptions & (kAfterLoadingResetControllers | kAfterLoadingInsertMissing))) return;
    PlayerState& s = *gPlayerState;
    const uint8_t channel = s.clickChannel & 0x0F;
    if (!s.clickOn || !ClickSoundsOnTheSongOutput()) return;
    if (gChannelUsed[channel] || gChannelVolumeSetByUser[channel] || s.sentVolume[channel] != 0) return;
    s.pendingVolume[channel] = kDefaultVolume;
    s.mixerPending.store(1, std::memory_order_release);
    // As a value the sequencer sent: the player's next tick moves the fader to it.
    s.sentVolume[channel] = kDefaultVolume;
    s.mixerSent = 1;
}

void ApplySongChannelTable()
{
    PlayerState& s = *gPlayerState;
    for (int c = 0; c < kMidiChannels; ++c) {
        const int16_t volume = gSongChannelTable[kSongChannelVolume][c];
        const int16_t pan = gSongChannelTable[kSongChannelPan][c];
        const int16_t reverb = gSongChannelTable[kSongChannelReverb][c];
        const int16_t chorus = gSongChannelTable[kSongChannelChorus][c];
        const int16_t program = gSongChannelTable[kSongChannelProgram][c];
        s.sentVolume[c] = volume, s.shownVolume[c] = volume, s.pendingVolume[c] = volume;
        s.sentPan[c] = pan, s.shownPan[c] = pan, s.pendingPan[c] = pan;
        s.sentReverb[c] = reverb, s.shownReverb[c] = reverb, s.pendingReverb[c] = reverb;
        s.sentChorus[c] = chorus, s.shownChorus[c] = chorus, s.pendingChorus[c] = chorus;
        s.sentProgram[c] = program, s.shownProgram[c] = program;
    }
    s.mixerPending.store(1, std::memory_order_release); // publishes the pending tables
}

void RestoreChannelMixerState()
{
    PlayerState& s = *gPlayerState;
    bool any = false;
    for (int c = 0; c < kMidiChannels; ++c) {
        s.soloChannels[c] = gSongChannelTable[kSongChannelSavedSolo][c];
        any = any || gSongChannelTable[kSongChannelSavedSolo][c] != 0;
    }
    s.anySolo = any ? 1 : 0;
}

void AnalyseLoadedSong() { AnalyseLoadedSong(WalkSongChannels()); }

void AnalyseLoadedSong(const SongChannelScan& setup)
{
    ClearControllerCache();
    memset(gVolumeConvertedToExpression, 0, sizeof gVolumeConvertedToExpression);
    memset(gChannelMaxVolume, 0, sizeof gChannelMaxVolume);
    memset(gChannelVolumeSetByUser, 0, sizeof gChannelVolumeSetByUser);
    for (int c = 0; c < 16; ++c) {
        gChannelUsed[c] = (setup.used >> c) & 1;
        gChannelSetupEndTick[c] = setup.setupEnd[c];
        for (int i = 0; i < kSetupValueCount; ++i)
            if (setup.found[c] & (1u << i)) gSongChannelTable[kSetupValues[i].row][c] = setup.values[i][c];
    }
    gFirstNoteTick = setup.firstNote;

    const int32_t options = gAfterLoadingOptions;
    if (options & kAfterLoadingInsertMissing) InsertMissingSetup(setup);
    if (options & (kAfterLoadingResetControllers | kAfterLoadingInsertMissing)) {
        RequestControllerReset(gPlayerState->stopped.load(std::memory_order_acquire));
        ApplySongChannelTable();
        GiveAnUnusedClickChannelAVolume();
    }
    RestoreChannelMixerState();
    // A song without notes starts at the song start, not at the "no note" mark.
    if (gPlayerState->clockOut)
        SendSongPositionPointer(gWhereToStart == kWhereToStartFirstNote ? FirstNoteTick() : kSongStartTick, 0);
    if (options & kAfterLoadingResetControllers) {
        SendMasterFineTune(gPlayerState->masterFineTuneCents);
        SendMasterVolume(gPlayerState->coreMidiMasterVolume);
        RequestPitchBendRange(gPlayerState->stopped.load(std::memory_order_acquire));
    }
}

void SkipToFirstNote()
{
    if (gFirstNoteTick == kNoFirstNote) return;
    LocateSong(kSongStartTick, 0);
    const int sent = FastForwardToTick(gFirstNoteTick);
    // A MIDI receiver needs time to take in a burst of set-up messages.
    if (gPlayerState->clockOut) std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(sent, 1, 350)));
    LocateSong(gFirstNoteTick, 0);
}
