// The orders of an open playlist: by name as the list shows it, by tempo, by
// key signature, shuffled; each song read once, ties and songs without the
// value keeping their order.

#include "library/PlaylistSorting.h"
#include "songmodel/MidiFileProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using Strings = std::vector<std::string>;

// The reader captures `this`, so the Library must outlive each sort that uses it. A lookup is
// counted in `reads` before the song is searched for, which means entries missing from `songs` are
// counted too and get a default PlaylistSongInfo.
struct Library {
    std::map<std::string, PlaylistSongInfo> songs;
    std::map<std::string, int> reads;
    PlaylistSongReader reader()
    {
        return [this](const std::string& entry, int32_t) {
            ++reads[entry];
            auto it = songs.find(entry);
            return it == songs.end() ? PlaylistSongInfo{} : it->second;
        };
    }
};

// Tempo is held in hundredths of a beat per minute: Tempo(120) stores 12000.
PlaylistSongInfo Tempo(int bpm) { PlaylistSongInfo i; i.scanned = true; i.tempo = bpm * 100; return i; }
PlaylistSongInfo Key(int sharps, bool minor) { PlaylistSongInfo i; i.scanned = true; i.sharps = sharps; i.minor = minor; return i; }
PlaylistSongInfo Named(const std::string& name) { PlaylistSongInfo i; i.scanned = true; i.name = name; return i; }

TEST(PlaylistSorting, TempoFasterFirstAndSongsWithoutTempoKeepTheirOrderAtTheEnd)
{
    Library library;
    // c, e and g are left out on purpose and so have no tempo. From c a b e d f g, d (140) comes
    // first, a and f tie at 120 and stay in that order, b (90) follows, then c, e, g as they
    // stood.
    library.songs = {{"a", Tempo(120)}, {"b", Tempo(90)}, {"d", Tempo(140)}, {"f", Tempo(120)}};
    Strings entries{"c", "a", "b", "e", "d", "f", "g"};
    SortPlaylistEntries(entries, kPlaylistSortTempo, 0, library.reader());
    EXPECT_EQ(entries, (Strings{"d", "a", "f", "b", "c", "e", "g"}));
    for (const auto& [entry, count] : library.reads) EXPECT_EQ(count, 1) << entry << " is read once for the whole sort";
    // Seven entries, seven lookups: the three unknown songs were asked for as well.
    EXPECT_EQ(library.reads.size(), 7u);
}

TEST(PlaylistSorting, KeyMajorsThenMinorsEachFromCThroughTheSharpsThenTheFlats)
{
    Library library;
    // Flats are negative sharps, yet they sort after the sharps: the majors run 0, 1, 7, -1, -7
    // and the minors 0, 1, -1. A plain numeric sort would put Cb first.
    library.songs = {{"Am", Key(0, true)}, {"C", Key(0, false)}, {"G", Key(1, false)},  {"C#", Key(7, false)},
                     {"F", Key(-1, false)}, {"Cb", Key(-7, false)}, {"Em", Key(1, true)}, {"Dm", Key(-1, true)}};
    Strings entries{"none1", "Dm", "Cb", "Am", "F", "C#", "none2", "Em", "G", "C"};
    SortPlaylistEntries(entries, kPlaylistSortKey, 0, library.reader());
    EXPECT_EQ(entries, (Strings{"C", "G", "C#", "F", "Cb", "Am", "Em", "Dm", "none1", "none2"}));
}

TEST(PlaylistSorting, NameFollowsWhatTheListShows)
{
    Library library;
    // Only two songs have names. With names shown the keys are apple, B.kar, c.mid and Zebra, so
    // b.mid moves from second place to last.
    library.songs = {{"b.mid", Named("Zebra")}, {"Pop/a.mid", Named("apple")}};
    struct Case {
        int32_t displayType;
        Strings expected;
    } cases[] = {
        {0, {"B.kar", "b.mid", "c.mid", "Pop/a.mid"}},   // the paths, folders included, without regard to case
        {1, {"Pop/a.mid", "B.kar", "c.mid", "b.mid"}},   // sequence names, else the entry
        {2, {"Pop/a.mid", "B.kar", "c.mid", "b.mid"}},   // "name - entry"
        {3, {"B.kar", "b.mid", "c.mid", "Pop/a.mid"}},   // "entry - name"
        {7, {"c.mid", "Pop/a.mid", "b.mid", "B.kar"}},   // nothing to sort by: the order stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayType);
        // The sort works in place, so each case needs a fresh list in the same starting order;
        // type 7 is checked against exactly this order.
        Strings entries{"c.mid", "Pop/a.mid", "b.mid", "B.kar"};
        SortPlaylistEntries(entries, kPlaylistSortName, c.displayType, library.reader());
        EXPECT_EQ(entries, c.expected);
    }
}

TEST(PlaylistSorting, ShuffleKeepsEverySongAndNoneLeavesTheOrder)
{
    Library library;
    Strings entries;
    // Forty distinct entries have 40! orders, so a fair shuffle that happens to return the
    // starting one is no practical concern for the EXPECT_NE below.
    for (int i = 0; i < 40; ++i) entries.push_back("song" + std::to_string(i) + ".mid");
    Strings shuffled = entries;
    SortPlaylistEntries(shuffled, kPlaylistSortRandom, 0, library.reader());
    EXPECT_NE(shuffled, entries);
    EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), entries.begin(), entries.end()));
    Strings unsorted = entries;
    SortPlaylistEntries(unsorted, kPlaylistSortNone, 0, library.reader());
    EXPECT_EQ(unsorted, entries);
    EXPECT_TRUE(library.reads.empty()) << "neither reads a file";
}

} // namespace
