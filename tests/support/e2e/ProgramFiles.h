#pragma once
// What the end-to-end tests put into a program's home before it starts and
// read back after it ends: songs, the stored settings.

#include "platform/foundation/Value.h"

#include <filesystem>
#include <optional>
#include <string>

namespace e2e {

// A one-track song of `notes` notes, `step` ticks apart (480 per quarter),
// named `name` in its first track when one is given.
void WriteSong(const std::filesystem::path& path, int notes = 200, const std::string& name = "", int step = 240);

// The program's preferences file below `home`.
std::filesystem::path SettingsFile(const std::filesystem::path& home);
// Writes the settings the program starts with.
void WriteSettings(const std::filesystem::path& home, const fnd::Value::Dictionary& settings);
// The stored settings, nullopt when the file is missing or unreadable.
std::optional<fnd::Value::Dictionary> ReadSettings(const std::filesystem::path& home);

} // namespace e2e
