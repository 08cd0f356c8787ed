#pragma once
// A help page's htm text read as headings and paragraphs with their links.
// Only the few tags the help pages use take effect; every other tag is
// dropped and its text kept, and scripts, styles and the head are skipped,
// so any bytes give a readable page and nothing in a page can run.

#include <string>
#include <string_view>
#include <vector>

struct HelpLink {
    std::string title;
    std::string href;
};

struct HelpBlock {
    int headingLevel = 0;  // 1-6 for a heading, 0 for a paragraph
    std::string text;      // UTF-8; line breaks as '\n'
    std::vector<HelpLink> links;  // in the order they appear in the text
    bool operator==(const HelpBlock&) const = default;
};
inline bool operator==(const HelpLink& a, const HelpLink& b) { return a.title == b.title && a.href == b.href; }

std::vector<HelpBlock> ParseHelpPage(std::string_view htm);
