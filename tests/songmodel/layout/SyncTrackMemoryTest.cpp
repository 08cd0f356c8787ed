// The sync track rewrite when the event pool cannot grow: in a child process
// whose address space is capped just above what it uses, a sync track of a
// million events runs out of memory part way.

#include "LyricLines.h"

#include "engine/PlayerState.h"
#include "songmodel/ChordEvent.h"
#include "songmodel/EventChain.h"
#include "songmodel/KaraokeSyncTrack.h"
#include "songmodel/SongStore.h"
#include "support/songmodel/SongBuilder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORV_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORV_SANITIZED 1
#endif
#endif

#ifndef ORV_SANITIZED
namespace {

long AddressSpaceBytes()
{
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return pages * sysconf(_SC_PAGESIZE);
}

// Exit codes of the child: 0 when everything held, else which check failed.
[[noreturn]] void RunOutOfMemoryAndCheck()
{
    SongBuilder().timeSignature(kSongStartTick, 4, 4).note(0, kSongStartTick, 96, 0, 60, 100).build();
    KaraokeChordList chords;
    constexpr int kTicks = 1'000'000;  // 8 MB of cells, in about 120 pool batches
    chords.reserve(kTicks);
    for (int i = 0; i < kTicks; ++i)
        chords.push_back(std::make_shared<CKaraokeChordEvent>(".", kSongStartTick + i, MusicKey{}, true));
    KaraokeLayoutContext context{chords};
    std::vector<CKaraokeLine> lines = {MakeLine({{3072, "a"}}), MakeLine({{4000, "b"}})};
    gPlayerState->stopped.store(0);  // as if playing: the rewrite must resume it

    // Room for the tick list (6 MB while it grows), not for the chain.
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    rlimit capped = limit;
    capped.rlim_cur = rlim_t(AddressSpaceBytes() + 7 * 1024 * 1024);
    if (setrlimit(RLIMIT_AS, &capped) != 0) std::_Exit(10);
    WriteKaraokeSyncTrack(context, lines);
    setrlimit(RLIMIT_AS, &limit);

    const TrackHeader& track = gSongStore->slots[0].tracks[kSyncTrack];
    if (track.inUse != 0 || track.first != nullptr) std::_Exit(1);  // left free, nothing half-written
    if (gPlayerState->stopped.load() != 0) std::_Exit(2);            // playback resumed
    // The pool is whole: the next rewrite works.
    KaraokeChordList few;
    KaraokeLayoutContext small{few};
    WriteKaraokeSyncTrack(small, lines);
    if (!track.inUse || !track.first || track.first->tick != 3536 || !IsEndCell(NextEvent(track.first)))
        std::_Exit(3);
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace
#endif

TEST(SyncTrackMemory, OutOfMemoryFreesTheTrackAndResumesPlayback)
{
#ifdef ORV_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve address space of their own: no cap can be set under them";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunOutOfMemoryAndCheck(), testing::ExitedWithCode(0), "");
#endif
}
