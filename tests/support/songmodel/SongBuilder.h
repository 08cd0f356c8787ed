#pragma once

// Builds a song straight into slot 0 of the song store, as a load would leave
// it, without writing a file. Ticks are store ticks: kSongStartTick (3072) is
// the first beat of the song.
//
//   EnsureSongStore();
//   SongBuilder song;
//   song.tempo(kSongStartTick, 9000).timeSignature(kSongStartTick, 3, 4)
//       .note(1, kSongStartTick, 96, 0, 60, 100)
//       .build();

#include "songmodel/KeptEvents.h"
#include "songmodel/TimeBase.h"

#include <cstdint>
#include <string>
#include <vector>

// Initialises the song store (and with it the sequencer's buffers) once per
// process; false when that fails.
bool EnsureSongStore();

class SongBuilder {
public:
    // Empties the store (ResetSong).
    SongBuilder();

    SongBuilder& message(int track, int32_t tick, uint8_t status, uint8_t data1, uint8_t data2 = 0);
    SongBuilder& noteOn(int track, int32_t tick, int channel, int note, int velocity);
    SongBuilder& noteOff(int track, int32_t tick, int channel, int note);  // a note-on with velocity 0
    SongBuilder& note(int track, int32_t tick, int32_t length, int channel, int note, int velocity);
    SongBuilder& controller(int track, int32_t tick, int channel, int number, int value);
    SongBuilder& program(int track, int32_t tick, int channel, int program);
    SongBuilder& pitchBend(int track, int32_t tick, int channel, int value14);
    SongBuilder& sysEx(int track, int32_t tick, std::vector<uint8_t> bytes);  // F0 ... F7
    SongBuilder& text(int track, int32_t tick, uint8_t kind, const std::string& text);
    SongBuilder& lyric(int track, int32_t tick, const std::string& text);
    SongBuilder& trackName(int track, const std::string& name);
    SongBuilder& songName(const std::string& name);
    // An event of the file the store keeps by its bytes (KeptEvents.h), in
    // a track, or in a format 1 file's first chunk (track -1).
    SongBuilder& kept(int track, const KeptEvent& event);

    // Conductor events. The first tempo and the first signature apply from the
    // song start whatever their tick, as in a loaded file; later ones follow the
    // tempo map and the signature changes.
    SongBuilder& tempo(int32_t tick, int32_t bpmTimes100);
    SongBuilder& timeSignature(int32_t tick, int numerator, int denominator);
    SongBuilder& keySignature(int32_t tick, int sharps, bool minor);

    // Writes every track (events in tick order, equal ticks in the order
    // given), sets each track's channel and name, the first-note tick, the
    // song end and loop range, and marks the song loaded.
    void build();

private:
    struct Event {
        int32_t tick;
        uint8_t status;
        uint8_t data1;
        uint8_t data2;
        uint8_t aux;
        std::vector<uint8_t> payload;
    };
    struct Track {
        std::vector<Event> events;
        std::vector<KeptEvent> kept;
        std::string name;
        bool named = false;
    };
    Track& trackAt(int track);

    std::vector<Track> mTracks;
    std::vector<Event> mTempos;
    std::vector<Event> mSignatures;
    std::vector<Event> mKeys;
    std::vector<KeptEvent> mConductorKept;
    std::string mSongName;
};
