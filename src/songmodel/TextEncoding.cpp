#include "songmodel/TextEncoding.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <glib.h>
#include <string>
#include <vector>

const char* const ORVLang::kIconvNames[kCount] = {
    "CP1252", "MACROMAN", "BIG5",   "CP936",  "SHIFT_JIS", "CP1253", "CP1251", "ISO-8859-11",
    "CP1250", "CP1254",   "CP1255", "CP1256", "CP1257",    "CP1129", "CP949",  "UTF-8",
};

const char* const ORVLang::kDisplayNames[kCount] = {
    "English (Windows Latin 1)",
    "English (Mac Roman)",
    "Chinese (Traditional)",
    "Chinese (Simplified)",
    "Japanese",
    "Greek (Windows)",
    "Cyrillic (Windows)",
    "Thai (ISO-8859-11)",
    "Central Europe (Windows Latin 2)",
    "Turkish (Windows Latin 5)",
    "Hebrew (Windows)",
    "Arabic (Windows)",
    "Baltic (Windows)",
    "Vietnamese",
    "Korean",
    "UTF-8",
};

const char* ORVLang::IconvName(int index)
{
    return kIconvNames[index >= 0 && index < kCount ? index : 0];
}

const char* ORVLang::DisplayName(int index)
{
    return kDisplayNames[index >= 0 && index < kCount ? index : 0];
}

namespace {

bool SameCharset(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// glibc knows Mac Roman only by its older name.
const char* SystemCharsetName(const char* name)
{
    return SameCharset(name, "MACROMAN") ? "MACINTOSH" : name;
}

bool IsUTF8(const char* name) { return SameCharset(name, "UTF-8") || SameCharset(name, "UTF8"); }

// The number of bytes of the UTF-8 sequence at p (at most `left`), so that a
// character the target lacks is replaced as a whole, not byte by byte.
size_t UTF8SequenceLength(const char* p, size_t left)
{
    auto lead = static_cast<unsigned char>(*p);
    size_t expected = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
    size_t n = 1;
    while (n < expected && n < left && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80) ++n;
    return n;
}

// Cuts a UTF-8 text of `length` bytes back to the last whole character
// within `limit` bytes.
size_t WholeUTF8Prefix(const char* text, size_t length, size_t limit)
{
    if (length <= limit) return length;
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

} // namespace

CIconvert::CIconvert(int32_t n) : m_n(n < 0 ? 0 : n), m_buffer(new char[size_t(m_n) + 1])
{
    m_buffer[0] = 0;
}

CIconvert::~CIconvert() { Close(); }

bool CIconvert::Open(const char* from, const char* to)
{
    Close();
    m_cd = iconv_open(SystemCharsetName(to), SystemCharsetName(from));
    if (m_cd == kNoDescriptor) {
        printf("Unable to create a conversion descriptor\n");
        return false;
    }
    mbFromUTF8 = IsUTF8(from);
    mbComposeResult = SameCharset(from, "CP1129") && IsUTF8(to);
    mbDecomposeInput = IsUTF8(from) && SameCharset(to, "CP1129");
    return true;
}

void CIconvert::Close()
{
    if (m_cd != kNoDescriptor) {
        iconv_close(m_cd);
        m_cd = kNoDescriptor;
    }
}

const char* CIconvert::Convert(std::string_view text)
{
    size_t produced = 0;
    mbReplaced = false;
    if (m_cd == kNoDescriptor) {
        produced = text.size() < size_t(m_n) ? text.size() : size_t(m_n);
        memcpy(m_buffer.get(), text.data(), produced);
    } else {
        ConvertOpen(text, produced);
        if (mbComposeResult) ComposeOutput(produced);
    }
    m_buffer[produced] = 0;
    return m_buffer.get();
}

// glibc's iconv has no fallback hooks, so a byte it refuses is replaced here
// and the walk goes on after it. Every text ends with a flush (CP1255 holds
// back its last letter until then) and a reset, so no state leaks into the next.
void CIconvert::ConvertOpen(std::string_view text, size_t& produced)
{
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* out = m_buffer.get();
    size_t outLeft = size_t(m_n);

    while (inLeft > 0) {
        if (iconv(m_cd, &in, &inLeft, &out, &outLeft) != size_t(-1)) break;
        if (errno == E2BIG || outLeft == 0) break; // the buffer is full: cut here
        if (errno != EILSEQ && errno != EINVAL) break;
        size_t skip = mbFromUTF8 ? UTF8SequenceLength(in, inLeft) : 1;
        const bool converted = mbDecomposeInput && ConvertDecomposed(std::string_view(in, skip), out, outLeft);
        in += skip;
        inLeft -= skip;
        if (!converted) {
            *out++ = '?';
            --outLeft;
            mbReplaced = true;
        }
    }
    iconv(m_cd, nullptr, nullptr, &out, &outLeft);
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    produced = size_t(out - m_buffer.get());
}

// CP1129 holds the Vietnamese letters with a vowel mark (a-circumflex, o-horn
// ...) but writes the tone as a combining mark after them, so a composed
// letter such as U+1EC7 is tried as its base letter with one mark composed
// in and the other mark after it, then fully decomposed.
bool CIconvert::ConvertDecomposed(std::string_view character, char*& out, size_t& outLeft)
{
    gchar* nfd = g_utf8_normalize(character.data(), gssize(character.size()), G_NORMALIZE_NFD);
    if (nfd == nullptr) return false;
    std::vector<std::string> candidates;
    const char* base = nfd;
    const char* marks = g_utf8_next_char(base);
    std::vector<std::string> markList;
    for (const char* m = marks; *m; m = g_utf8_next_char(m)) markList.emplace_back(m, size_t(g_utf8_next_char(m) - m));
    for (size_t drop = markList.size(); drop-- > 0;) {
        std::string rest(base, size_t(marks - base));
        for (size_t i = 0; i < markList.size(); ++i)
            if (i != drop) rest += markList[i];
        gchar* composed = g_utf8_normalize(rest.c_str(), gssize(rest.size()), G_NORMALIZE_NFC);
        if (composed != nullptr) {
            candidates.push_back(std::string(composed) + markList[drop]);
            g_free(composed);
        }
    }
    if (!markList.empty()) candidates.emplace_back(nfd);
    g_free(nfd);

    for (const std::string& candidate : candidates) {
        char* in = const_cast<char*>(candidate.data());
        size_t inLeft = candidate.size();
        char* tryOut = out;
        size_t tryLeft = outLeft;
        if (iconv(m_cd, &in, &inLeft, &tryOut, &tryLeft) != size_t(-1) && inLeft == 0) {
            out = tryOut;
            outLeft = tryLeft;
            return true;
        }
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    }
    return false;
}

// Vietnamese comes out of CP1129 as base letters and combining marks; users
// expect composed letters, which also measure and match as they look.
void CIconvert::ComposeOutput(size_t& produced)
{
    gchar* composed = g_utf8_normalize(m_buffer.get(), gssize(produced), G_NORMALIZE_NFC);
    if (composed == nullptr) return; // not valid UTF-8: leave it as converted
    size_t length = WholeUTF8Prefix(composed, strlen(composed), size_t(m_n));
    memcpy(m_buffer.get(), composed, length);
    produced = length;
    g_free(composed);
}

bool ORVConvertToUTF8::Open(int index) { return CIconvert::Open(IconvName(index), "UTF-8"); }

bool ORVConvertFromUTF8::Open(int index) { return CIconvert::Open("UTF-8", IconvName(index)); }

PKaraokeLanguage::PKaraokeLanguage(int index) : ORVConvertToUTF8(kBufferLength) { Open(index); }

PKaraokeLanguage::~PKaraokeLanguage() { Close(); }

size_t WholeCharacterPrefixLength(std::string_view text, size_t limit, int index)
{
    if (text.size() <= limit) return text.size();
    const char* charset = SystemCharsetName(ORVLang::IconvName(index));
    if (IsUTF8(charset)) return WholeUTF8Prefix(text.data(), text.size(), limit);
    iconv_t cd = iconv_open("UTF-32LE", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return limit;
    // One character at a time: an output room of one code point makes iconv
    // stop after each, so the input it took is that character's bytes (a
    // character that decodes into a letter and a mark gets the room of two).
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    size_t whole = 0;
    while (inLeft > 0) {
        const size_t before = inLeft;
        size_t rc = 0;
        for (size_t room : {size_t(4), size_t(16)}) {
            char codePoints[16];
            char* out = codePoints;
            size_t outLeft = room;
            rc = iconv(cd, &in, &inLeft, &out, &outLeft);
            if (inLeft != before || rc != static_cast<size_t>(-1) || errno != E2BIG) break;
        }
        if (inLeft == before) {
            if (rc == static_cast<size_t>(-1) && errno == EINVAL) break;   // the text ends inside a character
            ++in;                                                          // a byte the set does not know
            --inLeft;
        }
        const size_t consumed = text.size() - inLeft;
        if (consumed > limit) break;
        whole = consumed;
    }
    iconv_close(cd);
    return whole;
}
