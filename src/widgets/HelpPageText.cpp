/*
 * Turns a page into blocks in a single pass. ParseHelpPage cuts the input at each '<' and hands
 * the pieces in turn to a Reader: text() gathers characters into the current block, and tag() ends
 * blocks, sets the heading level or opens and closes links. Entities are decoded both in running
 * text and in attribute values. Malformed input raises no error: the parser keeps what it has read
 * up to there.
 */
#include "widgets/HelpPageText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace {

std::string Lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

void AppendUtf8(std::string& out, uint32_t cp)
{
    // Surrogates and values past U+10FFFF have no UTF-8 form; they and NUL become U+FFFD, the
    // replacement character, so a numeric entity cannot put invalid bytes into the text.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+2022 takes this branch and gives E2 80 A2, the same bytes tag() writes for a list
        // item.
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes the entity at s[i] == '&'; advances i past it. An unknown one stays as written.
void DecodeEntity(std::string_view s, size_t& i, std::string& out)
{
    const size_t end = s.find(';', i);
    // A semicolon missing or more than 10 bytes away means a bare '&'. Only that one byte is
    // consumed, so the characters after it are read as ordinary text.
    if (end == std::string_view::npos || end - i > 10) {
        out += '&';
        ++i;
        return;
    }
    const std::string name = Lower(s.substr(i + 1, end - i - 1));
    static const std::pair<const char*, uint32_t> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0},
        {"copy", 0xA9}, {"reg", 0xAE}, {"trade", 0x2122}, {"mdash", 0x2014}, {"ndash", 0x2013},
        {"hellip", 0x2026}, {"bull", 0x2022}};
    uint32_t cp = 0;
    bool known = false;
    if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x';
        const std::string digits = name.substr(hex ? 2 : 1);
        // Checking the digits first keeps std::stoul from throwing, and seven of them at most fit
        // in 32 bits even in hexadecimal (0xFFFFFFF).
        known = !digits.empty() && digits.size() <= 7 &&
                std::all_of(digits.begin(), digits.end(),
                            [hex](unsigned char c) { return hex ? std::isxdigit(c) : std::isdigit(c); });
        if (known)
            cp = uint32_t(std::stoul(digits, nullptr, hex ? 16 : 10));
    } else {
        for (const auto& [n, v] : kNamed)
            if (name == n) {
                cp = v;
                known = true;
            }
    }
    if (!known) {
        out += '&';
        ++i;
        return;
    }
    AppendUtf8(out, cp);
    i = end + 1;
}

std::string AttributeValue(std::string_view tag, std::string_view attribute)
{
    // Names are matched in a lower-cased copy, so `attribute` must be lower case. The value is cut
    // from the original tag to keep its case; Lower changes byte for byte, so positions in both
    // agree.
    const std::string lower = Lower(tag);
    size_t at = 0;
    while ((at = lower.find(attribute, at)) != std::string::npos) {
        // A match counts only after white space and before '=': in "data-href=" the byte before
        // "href" is '-', so the search goes on.
        const bool startsWord = at > 0 && std::isspace(static_cast<unsigned char>(lower[at - 1]));
        size_t p = at + attribute.size();
        while (p < lower.size() && std::isspace(static_cast<unsigned char>(lower[p])))
            ++p;
        if (!startsWord || p >= lower.size() || lower[p] != '=') {
            at += attribute.size();
            continue;
        }
        ++p;
        while (p < lower.size() && std::isspace(static_cast<unsigned char>(lower[p])))
            ++p;
        if (p >= tag.size())
            return {};
        size_t end;
        if (tag[p] == '"' || tag[p] == '\'') {
            end = tag.find(tag[p], p + 1);
            ++p;
        } else {
            end = tag.find_first_of(" \t\r\n>", p);
        }
        // An unclosed quote or a value at the very end runs to the end of the tag.
        if (end == std::string_view::npos)
            end = tag.size();
        std::string raw(tag.substr(p, end - p));
        std::string decoded;
        for (size_t i = 0; i < raw.size();) {
            if (raw[i] == '&')
                DecodeEntity(raw, i, decoded);
            else
                decoded += raw[i++];
        }
        return decoded;
    }
    return {};
}

// Collects one block at a time in mCurrent and moves it to `blocks` when a block tag comes.
// finish() must be the last call, or the block still being gathered is lost.
class Reader {
public:
    std::vector<HelpBlock> blocks;

    void text(std::string_view chunk)
    {
        for (size_t i = 0; i < chunk.size();) {
            const char c = chunk[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                // White space is only noted here; one space is written once a visible character
                // follows. Runs thus shrink to a single space, and none is added at the start of a
                // block or line.
                mPendingSpace = true;
                ++i;
                continue;
            }
            if (mPendingSpace && !mCurrent.text.empty() && mCurrent.text.back() != '\n') {
                mCurrent.text += ' ';
                // A space noted before the link goes into the text alone, because the title is
                // still empty then.
                if (mInLink && !mLinkTitle.empty())
                    mLinkTitle += ' ';
            }
            mPendingSpace = false;
            const size_t before = mCurrent.text.size();
            if (c == '&')
                DecodeEntity(chunk, i, mCurrent.text);
            else
                mCurrent.text += chunk[i++];
            // Copied from the block's text, so the title holds entities already decoded.
            if (mInLink)
                mLinkTitle += mCurrent.text.substr(before);
        }
    }

    void tag(std::string_view body)
    {
        const bool closing = !body.empty() && body[0] == '/';
        const std::string_view nameStart = body.substr(closing ? 1 : 0);
        const size_t nameEnd = nameStart.find_first_of(" \t\r\n/");
        const std::string name = Lower(nameStart.substr(0, nameEnd));
        if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
            endBlock();
            // Set after endBlock, which resets the level to 0. A closing tag leaves it there, so
            // the text that follows is a paragraph.
            if (!closing)
                mCurrent.headingLevel = name[1] - '0';
        } else if (name == "p" || name == "div" || name == "ul" || name == "ol" || name == "table" ||
                   name == "tr" || name == "blockquote" || name == "hr" || name == "body") {
            endBlock();
        } else if (name == "li") {
            endBlock();
            if (!closing)
                mCurrent.text = "\xE2\x80\xA2 ";
        } else if (name == "br") {
            if (!mCurrent.text.empty())
                mCurrent.text += '\n';
            mPendingSpace = false;
        } else if (name == "a") {
            if (!closing) {
                mInLink = true;
                mLinkHref = AttributeValue(body, "href");
                mLinkTitle.clear();
            } else if (mInLink) {
                closeLink();
            }
        }
    }

    void finish()
    {
        endBlock();
    }

private:
    void closeLink()
    {
        mInLink = false;
        while (!mLinkTitle.empty() && mLinkTitle.back() == ' ')
            mLinkTitle.pop_back();
        // An anchor without href leaves its text but no link; a link without text uses its href as
        // title.
        if (!mLinkHref.empty())
            mCurrent.links.push_back({mLinkTitle.empty() ? mLinkHref : mLinkTitle, mLinkHref});
    }

    void endBlock()
    {
        // A link left open is recorded with the block it began in; a late "</a>" then finds
        // mInLink false and does nothing.
        if (mInLink)
            closeLink();
        while (!mCurrent.text.empty() && (mCurrent.text.back() == '\n' || mCurrent.text.back() == ' '))
            mCurrent.text.pop_back();
        // Nested block tags such as a "p" in a "div" end blocks that hold nothing; these are
        // dropped.
        if (!mCurrent.text.empty() || !mCurrent.links.empty())
            blocks.push_back(std::move(mCurrent));
        mCurrent = {};
        mPendingSpace = false;
    }

    HelpBlock mCurrent;
    bool mPendingSpace = false;
    bool mInLink = false;
    std::string mLinkHref, mLinkTitle;
};

} // namespace

std::vector<HelpBlock> ParseHelpPage(std::string_view htm)
{
    Reader reader;
    size_t i = 0;
    while (i < htm.size()) {
        const size_t lt = htm.find('<', i);
        reader.text(htm.substr(i, lt == std::string_view::npos ? std::string_view::npos : lt - i));
        if (lt == std::string_view::npos)
            break;
        // Comes before the search for '>', because a comment may itself hold '>' or whole tags.
        if (htm.compare(lt, 4, "<!--") == 0) {
            const size_t end = htm.find("-->", lt + 4);
            i = end == std::string_view::npos ? htm.size() : end + 3;
            continue;
        }
        const size_t gt = htm.find('>', lt + 1);
        if (gt == std::string_view::npos)
            break;  // a tag cut short ends the page
        const std::string_view body = htm.substr(lt + 1, gt - lt - 1);
        i = gt + 1;
        // A closing tag such as "/script" gives an empty name here, so a stray one does not start
        // a skip.
        const std::string name = Lower(body.substr(0, body.find_first_of(" \t\r\n/>")));
        if (name == "script" || name == "style" || name == "head" || name == "title") {
            // Their text is never shown.
            const std::string closer = "</" + name;
            // Searches the raw page for the closer, since a script may hold '<' that starts no
            // tag. The closer is lower case already, so only the page's side is lowered.
            const auto hit = std::search(htm.begin() + i, htm.end(), closer.begin(), closer.end(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            });
            if (hit == htm.end())
                break;
            const size_t closeEnd = htm.find('>', size_t(hit - htm.begin()));
            i = closeEnd == std::string_view::npos ? htm.size() : closeEnd + 1;
            continue;
        }
        reader.tag(body);
    }
    reader.finish();
    return std::move(reader.blocks);
}
