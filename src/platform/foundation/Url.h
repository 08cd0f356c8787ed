#pragma once
// URLs as the program meets them: files opened from outside, links in help
// pages, the cloud sign-in callback. Parsed leniently into scheme, host, path,
// query and fragment; the path is percent-decoded.

#include <optional>
#include <string>
#include <string_view>

namespace fnd {

class Url {
public:
    // nullopt when there is no "scheme:" at the start.
    static std::optional<Url> parse(std::string_view text);
    // "file://" plus the absolute path, percent-encoded where needed.
    static Url fileUrl(const std::string& absolutePath);

    const std::string& scheme() const { return mScheme; }        // lower case
    const std::string& host() const { return mHost; }
    const std::string& path() const { return mPath; }            // decoded
    const std::string& query() const { return mQuery; }          // as written
    const std::string& fragment() const { return mFragment; }
    const std::string& absoluteString() const { return mText; }
    std::string lastPathComponent() const;
    std::string pathExtension() const;
    bool isFileUrl() const { return mScheme == "file"; }

private:
    std::string mText, mScheme, mHost, mPath, mQuery, mFragment;
};

std::string PercentDecode(std::string_view text);

} // namespace fnd
