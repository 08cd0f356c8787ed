#include "platform/cloud/WebDavListing.h"

#include "platform/cloud/WebDavNames.h"

#include <pugixml.hpp>

#include <cstdio>
#include <set>

namespace cloud {
namespace {

// ETags and dates are only hashed, never shown; longer ones are cut so a
// hostile reply cannot make every entry carry megabytes.
constexpr size_t kMaxAttributeBytes = 512;

// Element names are compared without their namespace prefix ("D:href",
// "d:href" and "href" with a default namespace all occur).
std::string_view LocalName(const pugi::xml_node& node)
{
    std::string_view name = node.name();
    size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node Child(const pugi::xml_node& parent, std::string_view localName)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && LocalName(c) == localName) return c;
    return {};
}

std::string Text(const pugi::xml_node& node)
{
    std::string text = node.text().get();
    if (text.size() > kMaxAttributeBytes) text.resize(kMaxAttributeBytes);
    return text;
}

// A propstat without a status line, or with a 2xx one, carries real values.
bool IsSuccessStatus(const pugi::xml_node& propstat)
{
    pugi::xml_node status = Child(propstat, "status");
    if (!status) return true;
    std::string_view line = status.text().get();   // "HTTP/1.1 200 OK"
    size_t space = line.find(' ');
    return space != std::string_view::npos && space + 1 < line.size() && line[space + 1] == '2';
}

int64_t ParseLength(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty() || text.size() > 18) return -1;   // 18 digits always fit in int64
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string_view WithoutTrailingSlashes(std::string_view path)
{
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    return path;
}

struct Response {
    std::string path;   // decoded, without trailing slashes
    WebDavEntry entry;
};

std::optional<Response> ReadResponse(const pugi::xml_node& response)
{
    auto href = HrefServerPath(Text(Child(response, "href")));
    if (!href) return std::nullopt;
    Response r;
    r.path = std::string(WithoutTrailingSlashes(*href));
    for (pugi::xml_node ps = response.first_child(); ps; ps = ps.next_sibling()) {
        if (LocalName(ps) != "propstat" || !IsSuccessStatus(ps)) continue;
        pugi::xml_node prop = Child(ps, "prop");
        if (pugi::xml_node type = Child(prop, "resourcetype"); type && Child(type, "collection"))
            r.entry.isDirectory = true;
        if (pugi::xml_node length = Child(prop, "getcontentlength")) r.entry.size = ParseLength(length.text().get());
        if (pugi::xml_node etag = Child(prop, "getetag")) r.entry.etag = Text(etag);
        if (pugi::xml_node date = Child(prop, "getlastmodified")) r.entry.modified = Text(date);
    }
    return r;
}

} // namespace

std::optional<FolderListing> ParseFolderListing(std::string_view xml, std::string_view folderServerPath)
{
    // pugixml expands only the predefined and numeric entities and never
    // loads a DTD, so neither an entity bomb nor an outside file can come in.
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto)) return std::nullopt;
    pugi::xml_node root = doc.document_element();
    if (LocalName(root) != "multistatus") return std::nullopt;

    std::vector<Response> responses;
    FolderListing listing;
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element || LocalName(n) != "response") continue;
        if (auto r = ReadResponse(n)) responses.push_back(std::move(*r));
        else ++listing.refused;
    }

    std::string folder(WithoutTrailingSlashes(folderServerPath));
    bool named = false;
    for (const auto& r : responses) named = named || r.path == folder;
    if (!named && !responses.empty() && responses.front().entry.isDirectory) folder = responses.front().path;

    std::set<std::string> seen;
    for (auto& r : responses) {
        if (r.path == folder) continue;
        std::string_view path = r.path;
        bool inside = path.size() > folder.size() + 1 && path.substr(0, folder.size()) == folder &&
                      path[folder.size()] == '/';
        std::string_view name = inside ? path.substr(folder.size() + 1) : std::string_view();
        if (!inside || !IsSafeNameComponent(name) || !seen.insert(std::string(name)).second) {
            ++listing.refused;
            continue;
        }
        r.entry.name = std::string(name);
        listing.entries.push_back(std::move(r.entry));
    }
    return listing;
}

std::string ListingHash(const std::vector<WebDavEntry>& entries)
{
    // FNV-1a: a change detector, not a defence (a collision only shows an old list).
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](std::string_view bytes) {
        for (unsigned char c : bytes) {
            h ^= c;
            h *= 1099511628211ull;
        }
        h ^= 0xFF;   // a separator byte no UTF-8 text holds
        h *= 1099511628211ull;
    };
    for (const auto& e : entries) {
        mix(e.name);
        mix(e.isDirectory ? "d" : "f");
        mix(std::to_string(e.size));
        mix(e.etag);
        mix(e.modified);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

} // namespace cloud
