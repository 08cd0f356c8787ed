#pragma once
// The five lyric colours and the colour runs of one drawn line.

#include <cstdint>
#include <vector>

// Indices of CKaraokeColors.
enum KaraokeColorIndex : int {
    kKaraokeBackgroundColor = 0,
    kKaraokeInfoColor = 1,      // information lines
    kKaraokeSungColor = 2,      // text already sung
    kKaraokeToSingColor = 3,    // text still to be sung
    kKaraokeNextPageColor = 4,  // lines of the next page and other lines that are not current
};
inline constexpr int kKaraokeColorCount = 5;

struct KaraokeColor {
    float red = 0, green = 0, blue = 0, alpha = 1;
};

struct CKaraokeColors {
    KaraokeColor colors[kKaraokeColorCount];
    // Black background, green information, red sung, yellow to sing, white next page.
    static CKaraokeColors Defaults();
};

// Runs of one line from its first byte: a colour index (1-4) and a length in
// bytes of the line's text in the song's character set.
struct KaraokeColorRuns {
    std::vector<int> colors;
    std::vector<int> lengths;

    void Add(int color, int count)
    {
        colors.push_back(color);
        lengths.push_back(count);
    }
    // The count of the first run with the colour, 0 when there is none.
    int CountOf(int color) const;
    int Count() const { return int(colors.size()); }
    void Clear()
    {
        colors.clear();
        lengths.clear();
    }
};
