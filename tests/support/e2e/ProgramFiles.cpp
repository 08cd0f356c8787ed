/*
 * Generates the MIDI song and the settings property list a test places in a program's home, and
 * reads the settings back. Writing and reading both take the path from SettingsFile, so they meet
 * at the same file.
 */
#include "support/e2e/ProgramFiles.h"

#include "platform/foundation/PropertyList.h"
#include "support/smf/SmfBuilder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace e2e {

namespace fs = std::filesystem;

void WriteSong(const fs::path& path, int notes, const std::string& name, int step)
{
    smf::TrackBuilder track;
    if (!name.empty()) track.TrackName(0, name);
    // Pitches climb from 60 to 71 and start over. The note-off carries the whole delta, so the
    // next note-on, at delta 0, falls on the same tick: with a step of 240, note 3 starts at tick
    // 720.
    for (int i = 0; i < notes; ++i) track.NoteOn(0, 0, 60 + i % 12, 90).NoteOff(step, 0, 60 + i % 12);
    track.EndOfTrack();
    const smf::Bytes bytes = smf::FileBuilder(0, 480).Track(track).Build();
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

fs::path SettingsFile(const fs::path& home) { return home / "Library/Preferences/org.orvanta.Orvanta.plist"; }

void WriteSettings(const fs::path& home, const fnd::Value::Dictionary& settings)
{
    fs::create_directories(SettingsFile(home).parent_path());
    ASSERT_TRUE(fnd::WritePropertyListFile(SettingsFile(home).string(), fnd::Value(settings)));
}

std::optional<fnd::Value::Dictionary> ReadSettings(const fs::path& home)
{
    auto read = fnd::ReadPropertyListFile(SettingsFile(home).string());
    if (!read || !read->asDictionary()) return std::nullopt;
    return *read->asDictionary();
}

} // namespace e2e
