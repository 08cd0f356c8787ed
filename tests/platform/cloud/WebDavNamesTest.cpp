// Names, paths and listings from a file server are outside input: only a
// single safe name survives, and the change hash follows every field.

#include "platform/cloud/WebDavAccount.h"
#include "platform/cloud/WebDavListing.h"
#include "platform/cloud/WebDavNames.h"
#include "platform/cloud/WebDavTransfer.h"

#include <gtest/gtest.h>

namespace {

TEST(WebDavNames, OnlyASingleSafeNameComponentIsTaken)
{
    struct Case {
        std::string name;
        bool safe;
    } cases[] = {
        {"song.mid", true},
        {"Lied für dich.KAR", true},
        {"日本の歌.mid", true},
        {"..hidden-looking.mid", true},
        {std::string(255, 'n'), true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b.mid", false},
        {"a\\b.mid", false},
        {"line\nbreak.mid", false},
        {std::string("nul\0.mid", 8), false},
        {"tab\t.mid", false},
        {"del\x7f.mid", false},
        {"c1\xc2\x85.mid", false},           // U+0085, a control character
        {"bad\xff\xfe.mid", false},          // not UTF-8
        {"over\xc0\xaflong.mid", false},     // an overlong "/"
        {"sur\xed\xa0\x80.mid", false},      // a surrogate
        {"cut\xe2\x80", false},              // a sequence cut off at the end
        {"\xe2\x80\xae" "dim.kar", false},   // right-to-left override
        {"\xe2\x81\xa6x.mid", false},        // left-to-right isolate
        {std::string(256, 'n'), false},
    };
    for (const auto& c : cases) EXPECT_EQ(cloud::IsSafeNameComponent(c.name), c.safe) << c.name;
}

TEST(WebDavNames, CloudPathsAreBuiltFromSafeNamesAndEncodedForRequests)
{
    EXPECT_TRUE(cloud::IsValidCloudPath("/"));
    EXPECT_TRUE(cloud::IsValidCloudPath("/Songs/a b.mid"));
    for (const char* bad : {"", "Songs", "/Songs/", "//a", "/a/../b", "/a/./b", "/a\nb"})
        EXPECT_FALSE(cloud::IsValidCloudPath(bad)) << bad;

    EXPECT_EQ(cloud::AppendCloudPath("/", "a"), "/a");
    EXPECT_EQ(cloud::AppendCloudPath("/x", "a"), "/x/a");
    EXPECT_EQ(cloud::EncodeCloudPath("/", true), "/");
    EXPECT_EQ(cloud::EncodeCloudPath("/My Songs/für #1?.mid", false), "/My%20Songs/f%C3%BCr%20%231%3F.mid");
    EXPECT_EQ(cloud::EncodeCloudPath("/My Songs", true), "/My%20Songs/");
}

TEST(WebDavNames, HrefsGiveTheirDecodedPathAndNothingElse)
{
    EXPECT_EQ(cloud::HrefServerPath("/dav/My%20Songs/"), "/dav/My Songs/");
    EXPECT_EQ(cloud::HrefServerPath("  https://other.example:8443/dav/a.mid\n"), "/dav/a.mid");
    for (const char* bad : {"", "a.mid", "file:///etc/passwd", "javascript:x", "ftp://h/a.mid"})
        EXPECT_EQ(cloud::HrefServerPath(bad), std::nullopt) << bad;
}

TEST(WebDavNames, AServerAddressIsNormalisedOrRefused)
{
    struct Case {
        const char* typed;
        const char* normalised;   // null: refused
    } cases[] = {
        {"https://files.example.com/remote.php/dav", "https://files.example.com/remote.php/dav/"},
        {"  files.example.com  ", "https://files.example.com/"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/"},
        {"HTTPS://Files.Example.com/Dav/", "https://Files.Example.com/Dav/"},
        {"https://nas.local/My Files", "https://nas.local/My%20Files/"},
        {"https://user:secret@files.example.com/", nullptr},
        {"https://user@files.example.com/", nullptr},
        {"https://files.example.com/?token=1", nullptr},
        {"https://files.example.com/#top", nullptr},
        {"ftp://files.example.com/", nullptr},
        {"file:///home/me", nullptr},
        {"", nullptr},
        {"https://files.example.com/\nHost: x", nullptr},
    };
    for (const auto& c : cases) {
        cloud::WebDavError error;
        auto got = cloud::ServerAddress(c.typed, &error);
        if (c.normalised) {
            EXPECT_EQ(got, std::optional<std::string>(c.normalised)) << c.typed;
        } else {
            EXPECT_EQ(got, std::nullopt) << c.typed;
            EXPECT_EQ(error.kind, cloud::WebDavErrorKind::InvalidAddress) << c.typed;
        }
    }
    EXPECT_EQ(cloud::ServerAddressHost("https://files.example.com:8443/dav/"), "files.example.com:8443");
    EXPECT_EQ(cloud::ServerAddressPath("https://files.example.com/My%20Files/"), "/My Files/");
}

TEST(WebDavNames, PlainHttpCountsAsLocalOnlyForThisComputerAndTheLocalNetwork)
{
    for (const char* local : {"127.0.0.1", "127.8.9.10", "10.1.2.3", "172.16.0.1", "172.31.255.255", "192.168.1.20",
                              "169.254.3.4", "::1", "fd12:3456::1", "fe80::1", "::ffff:192.168.0.1"})
        EXPECT_TRUE(cloud::IsLocalNetworkAddress(local)) << local;
    for (const char* outside : {"8.8.8.8", "172.32.0.1", "172.15.255.255", "192.169.0.1", "11.0.0.1", "2001:db8::1",
                                "::ffff:8.8.8.8", "", "localhost", "not an address"})
        EXPECT_FALSE(cloud::IsLocalNetworkAddress(outside)) << outside;
}

std::string Response(const std::string& href, bool folder, const std::string& extra = {})
{
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:resourcetype>" +
           (folder ? "<d:collection/>" : "") + "</d:resourcetype>" + extra +
           "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

std::string Multistatus(const std::string& responses)
{
    return "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">" + responses + "</d:multistatus>";
}

TEST(WebDavListing, AListingReadsEachEntryOnceAndTakesOnlyWhatIsDirectlyInside)
{
    std::string xml = Multistatus(
        Response("/dav/Songs/", true) +
        Response("/dav/Songs/Sub%20Folder/", true) +
        Response("http://host/dav/Songs/a.mid", false,
                 "<d:getcontentlength>1234</d:getcontentlength><d:getetag>\"e1\"</d:getetag>"
                 "<d:getlastmodified>Mon, 01 Jan 2024 00:00:00 GMT</d:getlastmodified>") +
        Response("/dav/Songs/Sub%20Folder/deep.mid", false) + Response("/dav/Other/x.mid", false) +
        Response("/dav/Songs/a.mid", false) +
        // A property the server could not give sits in a 404 propstat and is not taken.
        "<d:response><d:href>/dav/Songs/b.kar</d:href><d:propstat><d:prop><d:getcontentlength>9</d:getcontentlength>"
        "</d:prop><d:status>HTTP/1.1 404 Not Found</d:status></d:propstat></d:response>");
    auto listing = cloud::ParseFolderListing(xml, "/dav/Songs");
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing->entries.size(), 3u);
    EXPECT_EQ(listing->entries[0], (cloud::WebDavEntry{"Sub Folder", true, -1, "", ""}));
    EXPECT_EQ(listing->entries[1], (cloud::WebDavEntry{"a.mid", false, 1234, "\"e1\"", "Mon, 01 Jan 2024 00:00:00 GMT"}));
    EXPECT_EQ(listing->entries[2], (cloud::WebDavEntry{"b.kar", false, -1, "", ""}));
    EXPECT_EQ(listing->refused, 3u);   // the deep entry, the one elsewhere, the repeated name

    // Behind a proxy the folder comes back under another path: its first collection stands for it.
    auto proxied = cloud::ParseFolderListing(Multistatus(Response("/inner/Songs/", true) + Response("/inner/Songs/c.mid", false)),
                                             "/outer/Songs");
    ASSERT_TRUE(proxied);
    ASSERT_EQ(proxied->entries.size(), 1u);
    EXPECT_EQ(proxied->entries[0].name, "c.mid");

    for (const char* bad : {"", "not xml", "<html><body>Login</body></html>", "<d:multistatus"})
        EXPECT_EQ(cloud::ParseFolderListing(bad, "/"), std::nullopt) << bad;
}

TEST(WebDavListing, TheHashChangesWithEveryFieldAndOnlyWithThem)
{
    const std::vector<cloud::WebDavEntry> base{{"a.mid", false, 10, "\"1\"", "d1"}, {"Sub", true, -1, "", "d2"}};
    EXPECT_EQ(cloud::ListingHash(base), cloud::ListingHash(base));
    EXPECT_EQ(cloud::ListingHash(base).size(), 16u);
    auto changed = [&](auto edit) {
        auto copy = base;
        edit(copy);
        return cloud::ListingHash(copy) != cloud::ListingHash(base);
    };
    EXPECT_TRUE(changed([](auto& e) { e[0].name = "b.mid"; }));
    EXPECT_TRUE(changed([](auto& e) { e[0].isDirectory = true; }));
    EXPECT_TRUE(changed([](auto& e) { e[0].size = 11; }));
    EXPECT_TRUE(changed([](auto& e) { e[0].etag = "\"2\""; }));
    EXPECT_TRUE(changed([](auto& e) { e[1].modified = "d3"; }));
    EXPECT_TRUE(changed([](auto& e) { e.pop_back(); }));
    EXPECT_TRUE(changed([](auto& e) { std::swap(e[0], e[1]); }));
    // Fields run into each other only through the separator, never by accident.
    EXPECT_NE(cloud::ListingHash({{"ab", false, 1, "c", ""}}), cloud::ListingHash({{"a", false, 1, "bc", ""}}));
}

} // namespace
