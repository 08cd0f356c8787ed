/*
 * Builds a temporary desktop set-up around a shell script, points the environment at it, and later
 * reads back what the script logged. The script and received() share one format: a NUL ends each
 * argument and a record separator ends each start, so a change to one needs the same change in the
 * other. ParseMailto stands apart and splits a link into its decoded address and fields.
 */
#include "support/ui/DesktopHandler.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "support/foundation/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace uitest {

namespace {

void Write(const std::string& path, const std::string& text)
{
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before anything runs or reads it.
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

DesktopHandler::DesktopHandler(Options o)
{
    mDir = fndtest::MakeTemporaryFolder("orv-desktop");
    mId = "orvtest-handler.desktop";
    std::filesystem::create_directories(mDir + "/data/applications");
    std::filesystem::create_directories(mDir + "/config");
    std::filesystem::create_directories(mDir + "/none");
    std::filesystem::create_directories(mDir + "/home");
    // Each start appends its arguments, each ended by a NUL, then a record separator.
    std::string script = mDir + "/" + o.program;
    // The separator is written even when there are no arguments, so a bare start still counts, as
    // an empty list.
    Write(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done >> \"" + mDir +
                      "/received\"\nprintf '\\036' >> \"" + mDir + "/received\"\nexit " +
                      std::to_string(o.exitStatus) + "\n");
    chmod(script.c_str(), 0755);
    std::string types;
    for (auto& t : o.mimeTypes) types += t + ";";
    Write(mDir + "/data/applications/" + mId, "[Desktop Entry]\nType=Application\nName=" + o.name + "\nExec=" +
                                                   script + " %f\nMimeType=" + types + "\n");
    std::string defaults = "[Default Applications]\n";
    for (auto& t : o.mimeTypes) defaults += t + "=" + mId + "\n";
    Write(mDir + "/data/applications/mimeapps.list", defaults);

    auto set = [&](const char* name, std::optional<std::string> value) { mEnvironment.emplace_back(name, std::move(value)); };
    set("XDG_DATA_HOME", mDir + "/data");
    set("XDG_CONFIG_HOME", mDir + "/config");
    set("XDG_DATA_DIRS", mDir + "/none");
    set("XDG_CONFIG_DIRS", mDir + "/none");
    // Nothing of the person's own set-up is read either.
    set("HOME", mDir + "/home");
    // No desktop session: the opener uses the desktop entries above.
    for (const char* n : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                          "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "DBUS_SESSION_BUS_ADDRESS",
                          "BROWSER"})
        set(n, std::nullopt);
    // The opener only looks for one to be named; nothing is drawn.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) set("DISPLAY", ":99");
}

DesktopHandler::~DesktopHandler()
{
    // The variables set last are put back first.
    while (!mEnvironment.empty()) mEnvironment.pop_back();
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    if (!mDir.empty()) std::filesystem::remove_all(mDir, ec);
}

std::vector<std::vector<std::string>> DesktopHandler::received(size_t starts, double timeoutSeconds) const
{
    std::vector<std::vector<std::string>> out;
    // Each poll parses the whole log afresh. Arguments with no separator after them yet are
    // dropped, so a start still being written is not counted.
    auto read = [&] {
        out.clear();
        std::string all;
        fnd::ReadWholeFile(mDir + "/received", all);
        std::vector<std::string> args;
        std::string arg;
        for (char c : all) {
            if (c == '\036') {
                out.push_back(std::move(args));
                args.clear();
            } else if (c == '\0') {
                args.push_back(std::move(arg));
                arg.clear();
            } else {
                arg += c;
            }
        }
        return out.size() >= starts;
    };
    fnd::RunLoop::main().runUntil(read, timeoutSeconds);
    // The wait's result is ignored: after a timeout this last read returns whatever has arrived,
    // possibly fewer starts than asked for.
    read();
    return out;
}

std::string MailtoLink::field(const std::string& name) const
{
    auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

std::optional<MailtoLink> ParseMailto(const std::string& uri)
{
    // Searching backwards from position 0 can match only at the start, which makes this a
    // case-sensitive prefix test.
    if (uri.rfind("mailto:", 0) != 0) return std::nullopt;
    MailtoLink link;
    const std::string rest = uri.substr(7);
    const size_t query = rest.find('?');
    link.to = fnd::PercentDecode(rest.substr(0, query));
    if (query == std::string::npos) return link;
    // Splitting comes before decoding, so an encoded "&" (%26) stays inside its value.
    // "subject=Hi%20you&body=x" gives subject "Hi you" and body "x".
    for (size_t b = query + 1; b <= rest.size();) {
        size_t e = rest.find('&', b);
        if (e == std::string::npos) e = rest.size();
        const std::string pair = rest.substr(b, e - b);
        const size_t eq = pair.find('=');
        // Only the first "=" divides name from value, so later ones stay in the value. A piece
        // without "=" is skipped, and names are kept undecoded.
        if (eq != std::string::npos) link.fields.emplace(pair.substr(0, eq), fnd::PercentDecode(pair.substr(eq + 1)));
        b = e + 1;
    }
    return link;
}

} // namespace uitest
