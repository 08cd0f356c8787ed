/*
 * Turns one track of slot 0 into per-channel notes, pitches, bend bars and programs in the
 * analyser. TrackEvents first walks the chain, pairing and listing its events, so that a note-on
 * can look ahead to its note-off, pedal release and bends. CollectTrackNotes then feeds the events
 * in chain order, because the pedal, bend and bend range kept in the analyser must be those in
 * force when a note-on is read. A note is written at its note-on, its length stretched by the
 * pedal, its start snapped to the grid and its pitch shifted by the bend.
 */
#include "songmodel/NoteCollection.h"

#include <algorithm>
#include <cmath>

#include "songmodel/EventChain.h"
#include "songmodel/SongStore.h"
#include "songmodel/SongTime.h"

namespace {

constexpr int kSustainPedal = 64;
constexpr int kPedalDownValue = 64;
constexpr int kDataEntry = 6;
constexpr int kDataEntryLow = 38;
constexpr int kNonRegisteredLow = 98;
constexpr int kNonRegisteredHigh = 99;
constexpr int kRegisteredLow = 100;
constexpr int kRegisteredHigh = 101;
constexpr uint8_t kUnset = 255;
constexpr int kBendCentre = 8192;

bool IsNoteOn(const EventCell* cell) { return (cell->status & 0xF0) == 0x90 && cell->data2 > 0; }
bool IsNoteOff(const EventCell* cell)
{
    return (cell->status & 0xF0) == 0x80 || ((cell->status & 0xF0) == 0x90 && cell->data2 == 0);
}
bool IsController(const EventCell* cell, int number)
{
    return (cell->status & 0xF0) == 0xB0 && cell->data1 == number;
}

int32_t FirstAfter(const std::vector<int32_t>& indices, int32_t after)
{
    // Binary search needs an ascending list; TrackEvents appends indices as it walks, which keeps
    // it so.
    auto it = std::upper_bound(indices.begin(), indices.end(), after);
    return it == indices.end() ? TrackEvents::kNone : *it;
}

void AppendBarOnce(std::vector<int>& bars, int bar)
{
    if (bars.empty() || bars.back() != bar) bars.push_back(bar);
}

// The note's length reaches the pedal release that holds it: the next one
// when the pedal is down at the note-on, else the release after a press
// during the note when that comes after the note-off.
int32_t SustainedNoteLength(const ChordAnalyser& analyser, const TrackEvents& events, size_t on, int32_t off, int channel,
                            int32_t length)
{
    const int32_t onTick = events.cell(on)->tick;
    if (analyser.pedalDownTick[size_t(channel)] != 0) {
        int32_t release = events.nextPedal(channel, int32_t(on), false);
        // A release before the note-off must not shorten the note. On at 1000, off at 1200 and
        // release at 1500 give max(200, 500) = 500.
        if (release != TrackEvents::kNone) length = std::max(length, events.cell(size_t(release))->tick - onTick);
        return length;
    }
    int32_t press = events.nextPedal(channel, int32_t(on), true);
    if (press == TrackEvents::kNone || press >= off) return length;
    int32_t release = events.nextPedal(channel, press, false);
    if (release != TrackEvents::kNone && events.cell(size_t(release))->tick > events.cell(size_t(off))->tick) {
        length = events.cell(size_t(release))->tick - onTick;
    }
    return length;
}

void AddChannelNote(ChordAnalyser& analyser, const TrackEvents& events, size_t on, int channel)
{
    const int32_t off = events.noteOff(on);
    if (off == TrackEvents::kNone) return;
    const EventCell* cell = events.cell(on);
    int32_t length = events.cell(size_t(off))->tick - cell->tick;
    length = SustainedNoteLength(analyser, events, on, off, channel, length);

    // Offsets up to half the grid snap back and lengthen the note; later ones
    // move to the next grid point.
    int32_t start = cell->tick;
    // The end stays put while the start moves. On a grid of 480, say, an offset of 239 goes back
    // and adds 239 to the length, while 240 goes forward and takes off 240; a note shorter than
    // that move ends up with length 0.
    const int32_t f = int32_t(FloorMod(start, kOnsetGrid));
    if (f <= kOnsetGrid / 2 - 1) {
        start -= f;
        length += f;
    } else {
        start += kOnsetGrid - f;
        length = std::max(0, length + f - kOnsetGrid);
    }

    // The bend in force at the end of the note names its pitch (and, as the
    // note-on is read before that bend, becomes the channel's bend).
    const int32_t bend = events.lastBendBefore(channel, off);
    auto& state = analyser.parameters[size_t(channel)];
    // A bend before the note-on is already in bendSemitones, so just one inside the note needs
    // working out here, with the range known at the note-on.
    if (bend != TrackEvents::kNone && bend > int32_t(on)) {
        analyser.bendSemitones[size_t(channel)] = int8_t(PitchBendSemitones(events.cell(size_t(bend)), state.bendRange));
    }
    int pitch = cell->data1 + analyser.bendSemitones[size_t(channel)];
    // A bend that leaves the MIDI range is ignored for this note, which also keeps the index into
    // pitchSets valid.
    if (pitch < 0 || pitch > 127) pitch = cell->data1;

    analyser.pitchSets[size_t(channel)].set(size_t(pitch));
    analyser.pitchLists[size_t(channel)].push_back(uint8_t(pitch));
    analyser.notes[size_t(channel)].emplace(start, ChannelNote{start, length, uint8_t(pitch), 0});
}

void CollectController(ChordAnalyser& analyser, const EventCell* cell, int channel)
{
    auto& p = analyser.parameters[size_t(channel)];
    const uint8_t value = cell->data2;
    // The bend range arrives as a sequence: 101=0, 100=0, 6=12, 38=0 sets bendRange to 12. The
    // value of 6 waits in pending until 38 arrives, and each step counts just when the ones before
    // it were seen.
    switch (cell->data1) {
    case kRegisteredHigh:
        p.high = value;
        p.low = kUnset;
        p.pending = kUnset;
        break;
    case kRegisteredLow:
        if (p.high != kUnset) p.low = value;
        break;
    case kDataEntry:
        if (p.high != kUnset && p.low != kUnset && p.pending == kUnset) p.pending = value;
        break;
    case kDataEntryLow:
        if (p.high == 0 && p.low == 0 && p.pending != kUnset) p.bendRange = p.pending;
        [[fallthrough]];
    case kNonRegisteredLow:
    case kNonRegisteredHigh:
        p.high = p.low = p.pending = kUnset;
        break;
    case kSustainPedal:
        // 0 doubles as the mark for pedal up, which SustainedNoteLength tests.
        analyser.pedalDownTick[size_t(channel)] = value >= kPedalDownValue ? cell->tick : 0;
        break;
    default:
        break;
    }
}

}  // namespace

TrackEvents::TrackEvents(int track)
{
    const TrackHeader& header = gSongStore->slots[0].tracks[track];
    if (!header.inUse || !header.first) return;
    const bool severalChannels = header.channel >= kDetectionChannels;

    // Note-ons waiting for their note-off, per channel and note: a note-off
    // ends the latest one, which is how nested repeats of a note pair up.
    std::vector<int32_t> open[kDetectionChannels][128];
    for (EventCell* cell = header.first; IsEventStart(cell);) {
        const int32_t index = int32_t(mEvents.size());
        const int own = cell->status & 0x0F;
        const int channel = severalChannels ? own : header.channel;
        mEvents.push_back({cell, kNone, channel});
        if (cell->status < 0xF0) {
            // Pairing goes by the channel in the status byte even when the track's channel
            // overrides it, so equal notes of different channels don't end each other.
            std::vector<int32_t>& waiting = open[own][cell->data1 & 0x7F];
            if (IsNoteOn(cell)) {
                waiting.push_back(index);
            } else if (IsNoteOff(cell) && !waiting.empty()) {
                // Note-ons at indices 0 and 1 followed by note-offs at 2 and 3 pair 1 with 2 and 0
                // with 3.
                mEvents[size_t(waiting.back())].noteOff = index;
                waiting.pop_back();
            } else if (IsController(cell, kSustainPedal)) {
                (cell->data2 >= kPedalDownValue ? mPresses : mReleases)[channel].push_back(index);
            } else if ((cell->status & 0xF0) == 0xE0) {
                mBends[channel].push_back(index);
            }
        }
        EventCell* next = NextEvent(cell);
        if (next == cell) break;
        cell = next;
    }
}

int32_t TrackEvents::nextPedal(int channel, int32_t after, bool down) const
{
    return FirstAfter(down ? mPresses[channel] : mReleases[channel], after);
}

int32_t TrackEvents::lastBendBefore(int channel, int32_t before) const
{
    const std::vector<int32_t>& bends = mBends[channel];
    auto it = std::lower_bound(bends.begin(), bends.end(), before);
    return it == bends.begin() ? kNone : *(it - 1);
}

int PitchBendSemitones(const EventCell* cell, int range)
{
    if (range <= 0) return 0;
    const int value = (cell->data1 & 0x7F) | ((cell->data2 & 0x7F) << 7);
    // Data bytes 0 and 96 make 12288, 4096 above the centre; at range 2 a semitone is 8192 / 2 =
    // 4096 steps, so the result is 1.
    const double semitones = double(value - kBendCentre) / (double(kBendCentre) / double(range));
    // The limits let callers store the result in an int8_t.
    return int(std::clamp(std::round(semitones), -128.0, 127.0));
}

void CollectChannelNotes(ChordAnalyser& analyser, const TrackEvents& events, size_t index, int channel)
{
    const EventCell* cell = events.cell(index);
    if (cell->status >= 0xF0 || channel < 0 || channel >= kDetectionChannels) return;
    switch (cell->status & 0xF0) {
    case 0x90:
        if (cell->data2 > 0 && channel != kDrumChannelIndex) AddChannelNote(analyser, events, index, channel);
        break;
    case 0xB0:
        CollectController(analyser, cell, channel);
        break;
    case 0xE0:
        analyser.bendSemitones[size_t(channel)] =
            int8_t(PitchBendSemitones(cell, analyser.parameters[size_t(channel)].bendRange));
        AppendBarOnce(analyser.bendBars[size_t(channel)], BarOfTick(cell->tick, nullptr, nullptr));
        break;
    case 0xC0:
        if (channel != kDrumChannelIndex) {
            // -1 means none seen yet and -2 several different ones. Programs 5, 5, 9 give 5, 5,
            // -2, and -2 then stays, as no data byte equals it.
            int& program = analyser.programs[size_t(channel)];
            // A program sent again is still the one program.
            if (program == -1) program = cell->data1;
            else if (program != cell->data1) program = -2;
        }
        break;
    default:
        break;
    }
}

void CollectTrackNotes(ChordAnalyser& analyser, int track)
{
    TrackEvents events(track);
    for (size_t i = 0; i < events.size(); ++i) CollectChannelNotes(analyser, events, i, events.channel(i));
}
