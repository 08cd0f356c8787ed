/*
 * Turns a Value tree into XML property list text and back. Writing recurses through
 * Writer::value(), which appends to one string and takes its indentation from the depth. Reading
 * lets pugixml build a node tree, over which Reader::value() recurses; an error is kept in
 * Reader::failure and the calls above it return early, so a result means nothing until `failure`
 * has been checked. A caller that passes a list for unreadable entries gets the root dictionary
 * without its bad values instead of a refusal. The file functions add disk access and put the path
 * into parse errors.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Utf8.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace fnd {
namespace {

constexpr std::string_view kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

// Deeper nesting than this is refused: no real list needs it, and recursion must end.
constexpr int kMaxDepth = 512;

// The length of a character XML 1.0 cannot hold at all (a control
// character but tab, LF and CR; U+FFFE, U+FFFF) at `i`, 0 when it can hold
// it. Not even a character reference stands for those.
size_t ForbiddenCharacterAt(std::string_view s, size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20) return c == '\t' || c == '\n' || c == '\r' ? 0 : 1;
    // In UTF-8, U+FFFE is EF BF BE and U+FFFF is EF BF BF. The bound keeps a sequence cut off at
    // the end from being read past; such a stump is left to the UTF-8 check.
    const bool nonCharacter = c == 0xEF && i + 2 < s.size() && s[i + 1] == '\xBF' && (s[i + 2] == '\xBE' || s[i + 2] == '\xBF');
    return nonCharacter ? 3 : 0;
}

bool IsXmlText(std::string_view s)
{
    // Stepping byte by byte is enough: in valid UTF-8, 0xEF only starts a character, so it cannot
    // match in the middle of another one.
    for (size_t i = 0; i < s.size(); ++i)
        if (ForbiddenCharacterAt(s, i)) return false;
    return IsValidUtf8(s);
}

// A key must be text: what XML cannot hold becomes U+FFFD.
std::string XmlKeyText(std::string_view key)
{
    if (IsXmlText(key)) return std::string(key);
    // Made valid first, so that the loop below has to deal only with whole characters.
    const std::string valid = MakeValidUtf8(key);
    std::string out;
    out.reserve(valid.size());
    for (size_t i = 0; i < valid.size(); ++i) {
        if (const size_t n = ForbiddenCharacterAt(valid, i)) {
            out += "\xEF\xBF\xBD";
            // The loop's own ++i takes the last byte: a three-byte U+FFFE moves i by 2 here and by
            // 1 there.
            i += n - 1;
        } else {
            out += valid[i];
        }
    }
    return out;
}

// ---- writing ----

class Writer {
public:
    std::string out;

    void value(const Value& v, int depth)
    {
        switch (v.type()) {
        // A null writes nothing. As the root it leaves an empty plist element, which reads back as
        // a null Value.
        case Value::Type::Null: return;
        case Value::Type::Bool: line(depth, *v.asBool() ? "<true/>" : "<false/>"); return;
        case Value::Type::Integer: element(depth, "integer", std::to_string(*v.asInteger())); return;
        case Value::Type::Real: element(depth, "real", realText(*v.asReal())); return;
        case Value::Type::String: return string(*v.asString(), depth);
        case Value::Type::Date: element(depth, "date", dateText(*v.asDate())); return;
        case Value::Type::Data: data(*v.asData(), depth); return;
        case Value::Type::Array: array(*v.asArray(), depth); return;
        case Value::Type::Dictionary: dictionary(*v.asDictionary(), depth); return;
        }
    }

private:
    void indent(int depth) { out.append(static_cast<size_t>(depth), '\t'); }
    void line(int depth, std::string_view text)
    {
        indent(depth);
        out += text;
        out += '\n';
    }
    // `text` goes out as it stands, so callers escape it first where it can hold markup; numbers
    // and dates cannot.
    void element(int depth, std::string_view tag, const std::string& text)
    {
        indent(depth);
        out += '<';
        out += tag;
        out += '>';
        out += text;
        out += "</";
        out += tag;
        out += ">\n";
    }

    // Bytes that are no text (a file name that is not UTF-8) cannot be a
    // <string>: they go out whole as <data>, for the reader that wants them back.
    void string(const std::string& s, int depth)
    {
        if (!IsXmlText(s)) return data(Value::Data(s.begin(), s.end()), depth);
        element(depth, "string", escaped(s));
    }

    static std::string escaped(std::string_view s)
    {
        std::string r;
        r.reserve(s.size());
        for (char c : s) {
            switch (c) {
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            // XML forbids "]]>" in plain text; escaping every > rules it out.
            case '>': r += "&gt;"; break;
            // XML readers turn a bare CR into LF; the reference keeps it.
            case '\r': r += "&#13;"; break;
            default: r += c;
            }
        }
        return r;
    }

    static std::string realText(double d)
    {
        if (std::isnan(d)) return "nan";
        if (std::isinf(d)) return d > 0 ? "+infinity" : "-infinity";
        // The longest shortest form has 24 characters (-2.2250738585072014e-308), so to_chars has
        // room enough and `result.ec` is not looked at. A whole number such as 1.0 comes out as
        // "1"; the element's tag keeps it a real.
        char buffer[64];
        // The shortest text that reads back as exactly this double.
        auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
        return std::string(buffer, result.ptr);
    }

    static std::string dateText(Date date)
    {
        // Days from 1970-01-01 to a civil date and back (proleptic Gregorian calendar).
        int64_t secs = date.secondsSince1970;
        // Rounds down before 1970 too, so that `rem` is never negative: -1 second gives day -1 and
        // rem 86399, which is 1969-12-31T23:59:59Z.
        int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
        int64_t rem = secs - days * 86400;
        // Counts days from 0000-03-01 instead. With years starting in March the leap day is the
        // last of its year, and no month's start depends on it.
        int64_t z = days + 719468;
        // An era is 400 years, or 146097 days, after which the calendar repeats. The subtraction
        // makes the division round down for negative days.
        int64_t era = (z >= 0 ? z : z - 146096) / 146097;
        int64_t doe = z - era * 146097;
        // Takes the leap days out before dividing by 365. On an era's last day, 146096, this is
        // (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would come to 400.
        int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        int64_t y = yoe + era * 400;
        int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        // Months from March run in groups of five with 153 days, and `mp` is 0 for March, 11 for
        // February. For 1970-01-01, doy is 306, so mp = 1532 / 153 = 10 and d = 306 - 306 + 1 = 1,
        // in January.
        int64_t mp = (5 * doy + 2) / 153;
        int64_t d = doy - (153 * mp + 2) / 5 + 1;
        int64_t m = mp < 10 ? mp + 3 : mp - 9;
        // January and February were counted with the year that began the March before.
        if (m <= 2) ++y;
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(y),
                      static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(rem / 3600),
                      static_cast<long long>(rem / 60 % 60), static_cast<long long>(rem % 60));
        return buffer;
    }

    void data(const Value::Data& bytes, int depth)
    {
        line(depth, "<data>");
        // Lines shorten as the indentation (a tab counted as 8 columns) grows.
        size_t width = static_cast<size_t>(std::max(16, 76 - 8 * depth));
        // A multiple of 3 bytes, so that only the last line can end in padding and the lines join
        // into one base64 text. At depth 0, width 76 gives 57 bytes a line; from depth 8 on, width
        // 16 gives 12.
        size_t chunk = width / 4 * 3;
        for (size_t i = 0; i < bytes.size(); i += chunk) {
            size_t n = std::min(chunk, bytes.size() - i);
            line(depth, Base64Encode(std::span(bytes.data() + i, n)));
        }
        line(depth, "</data>");
    }

    void array(const Value::Array& items, int depth)
    {
        // True for no items as well as for nulls only. Nulls in a mixed array are left out, so the
        // items after them move up when read back.
        bool empty = std::all_of(items.begin(), items.end(), [](const Value& v) { return v.isNull(); });
        if (empty) return line(depth, "<array/>");
        line(depth, "<array>");
        for (const Value& item : items) value(item, depth + 1);
        line(depth, "</array>");
    }

    void dictionary(const Value::Dictionary& dict, int depth)
    {
        bool empty = std::all_of(dict.begin(), dict.end(), [](const auto& kv) { return kv.second.isNull(); });
        if (empty) return line(depth, "<dict/>");
        line(depth, "<dict>");
        for (const auto& [key, item] : dict) {
            // The key is skipped along with its null, since the reader refuses a key that has no
            // value.
            if (item.isNull()) continue;
            element(depth + 1, "key", escaped(XmlKeyText(key)));
            value(item, depth + 1);
        }
        line(depth, "</dict>");
    }
};

// ---- reading ----

// A message from its pieces. Put together with `"text" + std::string(...)`,
// GCC 12 reports a false -Wrestrict inside libstdc++ once the reader is inlined.
std::string Joined(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    for (std::string_view piece : pieces) text += piece;
    return text;
}

struct Failure {
    std::string reason;
    // pugixml gives a negative offset when it knows none; it becomes 0 when the failure is handed
    // out.
    ptrdiff_t offset;
};

bool IsXmlSpace(char c)
{
    // The four characters XML counts as white space. isspace() would also take vertical tab and
    // form feed.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && IsXmlSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsXmlSpace(s.back())) s.remove_suffix(1);
    return s;
}

class Reader {
public:
    // Set by fail() and cleared only by setAside(). Every nested value() call must be followed by
    // a check of it, as the null Value returned on failure carries no reason.
    std::optional<Failure> failure;
    // Where the root dictionary's unreadable entries go; null: they refuse the whole.
    std::vector<UnreadableEntry>* unreadableEntries = nullptr;

    Value value(const pugi::xml_node& node, int depth)
    {
        // The root value has depth 0, so depth 512 is still read and 513 is refused.
        if (depth > kMaxDepth) return fail(node, "nesting deeper than " + std::to_string(kMaxDepth) + " levels");
        std::string_view tag = node.name();
        if (tag == "dict") return dictionary(node, depth);
        if (tag == "array") return array(node, depth);
        if (tag == "true" || tag == "false") {
            // The text itself is not used; the call refuses a true or false element that holds
            // anything.
            if (!leafText(node)) return {};
            return Value(tag == "true");
        }
        auto text = leafText(node);
        if (!text) return {};
        // Not trimmed, unlike numbers and dates: spaces around a string belong to it.
        if (tag == "string") return Value(*text);
        if (tag == "integer") return integer(node, Trimmed(*text));
        if (tag == "real") return real(node, Trimmed(*text));
        if (tag == "date") return date(node, Trimmed(*text));
        if (tag == "data") {
            // The decoder gets the text with the line breaks and tabs that Writer::data() put in.
            auto bytes = Base64Decode(*text);
            if (!bytes) return fail(node, "<data> is not valid base64");
            return Value(std::move(*bytes));
        }
        return fail(node, Joined({"unknown element <", tag, ">"}));
    }

    Value fail(const pugi::xml_node& node, std::string reason)
    {
        // The first failure is kept, as it names the innermost cause. Returning a null Value lets
        // callers write `return fail(...)`.
        if (!failure) failure = Failure{std::move(reason), node.offset_debug()};
        return {};
    }

    // The element children of a container; stray text is an error.
    std::optional<std::vector<pugi::xml_node>> elementChildren(const pugi::xml_node& node)
    {
        std::vector<pugi::xml_node> children;
        for (pugi::xml_node child : node.children()) {
            if (child.type() == pugi::node_element) {
                children.push_back(child);
            } else if ((child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) &&
                       !Trimmed(child.value()).empty()) {
                fail(child, Joined({"unexpected text inside <", node.name(), ">"}));
                return std::nullopt;
            }
        }
        return children;
    }

private:
    // The root dictionary goes on without the entry that failed.
    void setAside(const std::string& key)
    {
        // Needs `failure` set and `unreadableEntries` not null; dictionary() checks both before
        // calling.
        const size_t offset = failure->offset < 0 ? 0 : static_cast<size_t>(failure->offset);
        unreadableEntries->push_back({key, PropertyListError{std::move(failure->reason), offset}});
        // Without this the next entry would count as failed too, and ReadPropertyList() would
        // refuse the whole list at the end.
        failure.reset();
    }

    // The text of an element that may hold only text (entities already resolved).
    std::optional<std::string> leafText(const pugi::xml_node& node)
    {
        std::string text;
        for (pugi::xml_node child : node.children()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                // Text may come in several nodes: a, then a CDATA section holding &, then b, is
                // joined to "a&b".
                text += child.value();
            } else if (child.type() == pugi::node_element) {
                fail(child, Joined({"unexpected element <", child.name(), "> inside <", node.name(), ">"}));
                return std::nullopt;
            }
        }
        if ((std::string_view(node.name()) == "true" || std::string_view(node.name()) == "false") &&
            !Trimmed(text).empty()) {
            fail(node, std::string("<") + node.name() + "> must be empty");
            return std::nullopt;
        }
        return text;
    }

    Value dictionary(const pugi::xml_node& node, int depth)
    {
        auto children = elementChildren(node);
        if (!children) return {};
        Value::Dictionary dict;
        for (size_t i = 0; i < children->size(); i += 2) {
            const pugi::xml_node& key = (*children)[i];
            if (std::string_view(key.name()) != "key")
                return fail(key, Joined({"<", key.name(), "> in <dict> where a <key> was expected"}));
            auto name = leafText(key);
            if (!name) return {};
            if (i + 1 >= children->size()) return fail(key, "key \"" + *name + "\" has no value");
            const pugi::xml_node& item = (*children)[i + 1];
            // Two keys in a row. A broken pairing refuses the whole list even at the root, as it
            // is no longer clear which value belongs to which key; only a bad value can be set
            // aside below.
            if (std::string_view(item.name()) == "key") return fail(item, "key \"" + *name + "\" has no value");
            Value v = value(item, depth + 1);
            // Only at depth 0: a failure deeper down first drops every container around it, until
            // the root entry holding them is set aside under its own key. When the root is an
            // array, nothing is set aside.
            if (failure && depth == 0 && unreadableEntries) {
                setAside(*name);
                continue;
            }
            if (failure) return {};
            // Of a key given twice, the last readable value stays.
            dict[*name] = std::move(v);
        }
        return Value(std::move(dict));
    }

    Value array(const pugi::xml_node& node, int depth)
    {
        auto children = elementChildren(node);
        if (!children) return {};
        Value::Array items;
        items.reserve(children->size());
        for (const pugi::xml_node& child : *children) {
            Value v = value(child, depth + 1);
            // One bad item refuses the array; leaving it out would shift the items after it.
            if (failure) return {};
            items.push_back(std::move(v));
        }
        return Value(std::move(items));
    }

    Value integer(const pugi::xml_node& node, std::string_view text)
    {
        std::string_view digits = text;
        bool negative = false;
        // The sign is taken off by hand because from_chars accepts neither a plus nor, for an
        // unsigned type, a minus. What follows may still be hexadecimal: "-0x10" is -16.
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
            negative = digits.front() == '-';
            digits.remove_prefix(1);
        }
        int base = 10;
        // A bare "0x" is too short to match; it is then read as decimal, stops at the x and is
        // refused.
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
            base = 16;
            digits.remove_prefix(2);
        }
        uint64_t magnitude = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
        // from_chars consumes all the digits even when they overflow, so a well-formed but huge
        // number passes here and gets the range message below instead.
        if (digits.empty() || end != digits.data() + digits.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
            return fail(node, Joined({"\"", text, "\" is not an integer"}));
        // The negative side reaches one further: -9223372036854775808 is accepted, while
        // 9223372036854775808 fits `magnitude` but not the result.
        const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
        if (ec == std::errc::result_out_of_range || magnitude > limit)
            return fail(node, Joined({"integer ", text, " is out of the 64-bit range"}));
        // Negated while unsigned, where wrapping is defined; the lowest value has no positive
        // counterpart in int64_t to negate.
        return Value(negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude));
    }

    Value real(const pugi::xml_node& node, std::string_view text)
    {
        std::string lower;
        // The names below match in any case. The cast is needed because tolower() is undefined for
        // negative char values.
        for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "nan") return Value(std::nan(""));
        if (lower == "inf" || lower == "infinity" || lower == "+inf" || lower == "+infinity") return Value(HUGE_VAL);
        if (lower == "-inf" || lower == "-infinity") return Value(-HUGE_VAL);
        std::string_view number = text;
        // from_chars takes no leading plus. It reads a point as the decimal sign in every locale,
        // as to_chars writes it.
        if (!number.empty() && number.front() == '+') number.remove_prefix(1);
        double d = 0;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), d);
        if (number.empty() || end != number.data() + number.size() || ec == std::errc::invalid_argument)
            return fail(node, Joined({"\"", text, "\" is not a real number"}));
        return Value(d);
    }

    Value date(const pugi::xml_node& node, std::string_view text)
    {
        int y, mo, d, h, mi, s;
        char z = 0;
        int consumed = 0;
        std::string copy(text);
        // %n is not counted among the 7 conversions; it tells whether anything follows the Z. The
        // length of 20 refuses short fields such as a one-digit month, and the tests against 0 are
        // needed because %2d also accepts a sign. Second 60 is let through for leap seconds and
        // lands on the start of the next minute.
        if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &y, &mo, &d, &h, &mi, &s, &z, &consumed) != 7 ||
            z != 'Z' || static_cast<size_t>(consumed) != copy.size() || copy.size() != 20 || mo < 1 || mo > 12 ||
            d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0 || s < 0)
            return fail(node, "\"" + copy + "\" is not a date of the form YYYY-MM-DDTHH:MM:SSZ");
        // The reverse of dateText(), again with years that start in March. For 1970-01-01, yy is
        // 1969, era 4, yoe 369, doy 306 and doe 135080, so days = 584388 + 135080 - 719468 = 0.
        int64_t yy = mo <= 2 ? y - 1 : y;
        // Subtracting 399 makes the division round down for negative years, which keeps `yoe`
        // within 0 to 399.
        int64_t era = (yy >= 0 ? yy : yy - 399) / 400;
        int64_t yoe = yy - era * 400;
        int64_t doy = (153 * (mo > 2 ? mo - 3 : mo + 9) + 2) / 5 + d - 1;
        int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        int64_t days = era * 146097 + doe - 719468;
        return Value(Date{days * 86400 + h * 3600 + mi * 60 + s});
    }
};

} // namespace

std::string PropertyListError::message() const
{
    return reason + " (at byte " + std::to_string(offset) + ")";
}

std::string WritePropertyList(const Value& value)
{
    Writer writer;
    writer.out.reserve(4096);
    writer.out += kHeader;
    writer.value(value, 0);
    writer.out += "</plist>\n";
    // A member is not moved by a plain return; without std::move the whole text would be copied.
    return std::move(writer.out);
}

std::optional<Value> ReadPropertyList(std::string_view xml, PropertyListError* error,
                                      std::vector<UnreadableEntry>* unreadableEntries)
{
    // Fills `error` when the caller gave one. On success `error` is left untouched.
    auto refuse = [&](std::string reason, ptrdiff_t offset) -> std::optional<Value> {
        if (error) *error = PropertyListError{std::move(reason), offset < 0 ? 0 : static_cast<size_t>(offset)};
        return std::nullopt;
    };
    if (xml.starts_with("bplist"))
        return refuse("a binary property list; only the XML form is read", 0);
    pugi::xml_document doc;
    // parse_ws_pcdata_single keeps white space that is an element's only content, so a string of
    // two spaces survives, while the indentation between elements is dropped. load_buffer works on
    // a copy, so `xml` stays unchanged.
    pugi::xml_parse_result parsed = doc.load_buffer(
        xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_doctype,
        pugi::encoding_auto);
    if (!parsed) {
        if (parsed.status == pugi::status_no_document_element)
            return refuse("no root element (the file is empty or not XML)", parsed.offset);
        return refuse(std::string("malformed XML: ") + parsed.description(), parsed.offset);
    }
    // The first element at the top level, which passes over the DOCTYPE node that parse_doctype
    // keeps.
    pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "plist")
        return refuse(Joined({"the root element is <", root.name(), ">, not <plist>"}), root.offset_debug());
    Reader reader;
    reader.unreadableEntries = unreadableEntries;
    auto children = reader.elementChildren(root);
    // elementChildren() sets `failure` whenever it returns nullopt, so it can be read here
    // unchecked.
    if (!children) return refuse(reader.failure->reason, reader.failure->offset);
    // What the writer leaves for a null root.
    if (children->empty()) return Value();
    if (children->size() > 1) return refuse("<plist> holds more than one value", (*children)[1].offset_debug());
    Value value = reader.value(children->front(), 0);
    if (reader.failure) return refuse(reader.failure->reason, reader.failure->offset);
    return value;
}

// Undoes the choice made in Writer::string(): a string that was not XML text went out as data, and
// its bytes come back here unchanged. Real data gives its bytes too, as the two look alike once
// written.
std::optional<std::string> WrittenString(const Value& value)
{
    if (const std::string* text = value.asString()) return *text;
    if (const Value::Data* bytes = value.asData()) return std::string(bytes->begin(), bytes->end());
    return std::nullopt;
}

bool WritePropertyListFile(const std::string& path, const Value& value, std::string* error)
{
    return WriteFileAtomically(path, WritePropertyList(value), error);
}

std::optional<Value> ReadPropertyListFile(const std::string& path, PropertyListError* error)
{
    std::string bytes;
    std::string reason;
    if (!ReadWholeFile(path, bytes, &reason)) {
        // Nothing was parsed yet, so the offset is 0.
        if (error) *error = PropertyListError{reason, 0};
        return std::nullopt;
    }
    // No list for unreadable entries is passed, so a single bad value refuses the whole file.
    auto value = ReadPropertyList(bytes, error);
    if (!value && error) error->reason = "\"" + path + "\": " + error->reason;
    return value;
}

} // namespace fnd
