#pragma once

#include <cstdint>
#include <iconv.h>
#include <memory>
#include <string_view>

// The 16 character sets a song's texts may be written in, indexed by the
// `CharacterEncoding` setting: the iconv name and the name shown to the user.
struct ORVLang {
    static constexpr int kCount = 16;
    static const char* const kIconvNames[kCount];
    static const char* const kDisplayNames[kCount];

    // Index 16 or more (or negative) falls back to the first set.
    static const char* IconvName(int index);
    static const char* DisplayName(int index);
};

// A converter into a fixed output buffer of n bytes (plus a terminator).
// Whatever cannot be converted becomes "?"; output that does not fit stops
// at the last whole character. Without a descriptor it copies bytes as they are.
class CIconvert {
public:
    explicit CIconvert(int32_t n);
    virtual ~CIconvert();
    CIconvert(const CIconvert&) = delete;
    CIconvert& operator=(const CIconvert&) = delete;

    bool Open(const char* from, const char* to);
    void Close();
    bool IsOpen() const { return m_cd != kNoDescriptor; }

    // The result stays valid until the next conversion or the destruction.
    const char* Convert(std::string_view text);
    // Whether the last conversion put a "?" in place of something it could
    // not convert: a text the user types must not be saved with its letters
    // silently lost.
    bool ReplacedUnconvertible() const { return mbReplaced; }

    int32_t BufferLength() const { return m_n; }

private:
    static inline const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

    void ConvertOpen(std::string_view text, size_t& produced);
    bool ConvertDecomposed(std::string_view character, char*& out, size_t& outLeft);
    void ComposeOutput(size_t& produced);

    iconv_t m_cd = kNoDescriptor;
    int32_t m_n;
    std::unique_ptr<char[]> m_buffer;
    bool mbFromUTF8 = false;      // an unmappable character skips its whole UTF-8 sequence
    bool mbComposeResult = false; // the source set decodes into decomposed characters
    bool mbDecomposeInput = false; // the target set holds some letters only as base + mark
    bool mbReplaced = false;
};

struct ORVConvertToUTF8 : CIconvert, ORVLang {
    explicit ORVConvertToUTF8(int32_t n) : CIconvert(n) {}
    bool Open(int index);
};

struct ORVConvertFromUTF8 : CIconvert, ORVLang {
    explicit ORVConvertFromUTF8(int32_t n) : CIconvert(n) {}
    bool Open(int index);
};

// The length of the longest start of `text`, at most `limit` bytes, that
// ends between two whole characters of the character set `index` (an
// ORVLang index): a cut there never leaves half a character behind. A byte
// the set does not know counts as one character.
size_t WholeCharacterPrefixLength(std::string_view text, size_t limit, int index);

// The converter a karaoke view holds for its lyric lines.
struct PKaraokeLanguage : ORVConvertToUTF8 {
    static constexpr int32_t kBufferLength = 2000;
    explicit PKaraokeLanguage(int index);
    ~PKaraokeLanguage() override;
};
