#pragma once

#include <cstdint>
#include <vector>

#include "songmodel/ChordAnalyser.h"
#include "songmodel/EventCell.h"

// The events of one track of slot 0 in chain order, each note-on paired with
// its note-off and the pedal and pitch-bend events listed per channel, all in
// one walk: looking ahead from every note-on separately is quadratic on songs
// whose notes never end.
class TrackEvents {
public:
    static constexpr int32_t kNone = -1;

    explicit TrackEvents(int track);

    size_t size() const { return mEvents.size(); }
    EventCell* cell(size_t i) const { return mEvents[i].cell; }
    // The channel the analysis gives the event: its own on a track of several
    // channels, the track's otherwise.
    int channel(size_t i) const { return mEvents[i].channel; }
    // The index of the note-off that ends the note-on at i, or kNone.
    int32_t noteOff(size_t i) const { return mEvents[i].noteOff; }

    // The first sustain-pedal event on the channel after index `after` that
    // is a release (down = false) or a press (down = true), or kNone.
    int32_t nextPedal(int channel, int32_t after, bool down) const;
    // The last pitch-bend event on the channel before index `before`, or kNone.
    int32_t lastBendBefore(int channel, int32_t before) const;

private:
    struct Event {
        EventCell* cell;
        int32_t noteOff;
        int channel;
    };
    std::vector<Event> mEvents;
    std::vector<int32_t> mPresses[kDetectionChannels];
    std::vector<int32_t> mReleases[kDetectionChannels];
    std::vector<int32_t> mBends[kDetectionChannels];
};

// Whole semitones of a pitch-bend cell at the given bend range, rounded half
// away from zero; 0 for a range of 0.
int PitchBendSemitones(const EventCell* cell, int range);

// Feeds the event at `index` of the track to the analyser as an event of the
// channel: notes, pedal, pitch bend, bend range and program.
void CollectChannelNotes(ChordAnalyser& analyser, const TrackEvents& events, size_t index, int channel);

// Every event of a used track.
void CollectTrackNotes(ChordAnalyser& analyser, int track);
