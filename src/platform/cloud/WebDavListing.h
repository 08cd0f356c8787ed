#pragma once
// A folder listing read from a depth-1 PROPFIND reply (a WebDAV multistatus
// document), and the hash that tells whether a folder changed. Servers need
// not give folders an ETag, so the hash is ours: over the names, kinds,
// sizes, entry ETags and dates of the listing, in its order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cloud {

struct WebDavEntry {
    std::string name;          // one safe name component (WebDavNames.h)
    bool isDirectory = false;
    int64_t size = -1;         // bytes, -1 when the server gave none
    std::string etag;          // as the server wrote it, may be empty
    std::string modified;      // the server's date text, may be empty

    friend bool operator==(const WebDavEntry&, const WebDavEntry&) = default;
};

struct FolderListing {
    std::vector<WebDavEntry> entries;   // in the reply's order, the folder itself left out
    size_t refused = 0;                 // responses left out: outside the folder, unsafe or repeated names
};

// The entries directly inside the folder at `folderServerPath` (decoded: the
// server address's path joined with the cloud path). A server behind a proxy
// may name the folder by another path; then the reply's first collection
// counts as the folder. nullopt when the reply is no multistatus document.
std::optional<FolderListing> ParseFolderListing(std::string_view xml, std::string_view folderServerPath);

// 16 hex digits; equal listings give equal hashes.
std::string ListingHash(const std::vector<WebDavEntry>& entries);

} // namespace cloud
