/*
 * Checks that Url splits text into decoded parts while keeping the original text, and that a file
 * path turned into a URL comes back unchanged.
 */
#include "platform/foundation/Url.h"

#include <gtest/gtest.h>

using fnd::Url;

TEST(Url, ParsesTheSchemeHostPathAndLastComponentOfTheUrlsWeMeet)
{
    struct Case {
        const char* text;
        const char* scheme;
        const char* host;
        const char* path;
        const char* last;
        const char* query;
    };
    // The scheme is lowered but the host keeps its case; user and port are left out of it, and
    // "localhost" in a file URL becomes an empty host. The path is percent-decoded, so "a%23b.mid"
    // gives "a#b.mid", and a malformed escape such as "%zz" stays as written. A path of "/" is its
    // own last component.
    const Case cases[] = {
        {"file:///home/u/My%20Songs/a%23b.mid", "file", "", "/home/u/My Songs/a#b.mid", "a#b.mid", ""},
        {"file://localhost/tmp/x.kar", "file", "", "/tmp/x.kar", "x.kar", ""},
        {"HTTPS://user@Example.org:8080/help/index.htm?lang=en#top", "https", "Example.org", "/help/index.htm", "index.htm", "lang=en"},
        {"db-abc123://1/connect?oauth_token=t", "db-abc123", "1", "/connect", "connect", "oauth_token=t"},
        {"mailto:someone@example.org", "mailto", "", "someone@example.org", "someone@example.org", ""},
        {"org.orvanta.orvanta:", "org.orvanta.orvanta", "", "", "", ""},
        {"http://[::1]:80/", "http", "[::1]", "/", "/", ""},
        {"file:///odd%zzpercent%", "file", "", "/odd%zzpercent%", "odd%zzpercent%", ""},
    };
    for (const Case& c : cases) {
        auto url = Url::parse(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->scheme(), c.scheme) << c.text;
        EXPECT_EQ(url->host(), c.host) << c.text;
        EXPECT_EQ(url->path(), c.path) << c.text;
        EXPECT_EQ(url->lastPathComponent(), c.last) << c.text;
        EXPECT_EQ(url->query(), c.query) << c.text;
        EXPECT_EQ(url->absoluteString(), c.text);
    }
    EXPECT_EQ(Url::parse("HTTPS://x/#top")->fragment(), "top");
    EXPECT_TRUE(Url::parse("file:///a")->isFileUrl());
    EXPECT_FALSE(Url::parse("http://a")->isFileUrl());
    // A scheme is required, must not be empty and cannot begin with a digit.
    for (const char* notUrl : {"", "/just/a/path", ":nothing", "1abc:x", "no scheme here"})
        EXPECT_FALSE(Url::parse(notUrl)) << notUrl;
}

TEST(Url, FileUrlsEncodeWhatAPathMayHoldAndDecodeBackToIt)
{
    const std::string path = "/home/u/Songs & Lyrics/100% #1?.mid";
    Url url = Url::fileUrl(path);
    // Space, percent, "#" and "?" are escaped, as they would otherwise be misread; "&" and "/"
    // stay.
    EXPECT_EQ(url.absoluteString(), "file:///home/u/Songs%20&%20Lyrics/100%25%20%231%3F.mid");
    EXPECT_EQ(url.path(), path);
    EXPECT_EQ(url.pathExtension(), "mid");
    EXPECT_EQ(Url::fileUrl("/Ünïcode/ß.kar").path(), "/Ünïcode/ß.kar");
}
