// Tiny sound banks built in code, so that renders in tests are deterministic
// whatever General MIDI bank the machine has installed.
//
// Both banks hold the same two instruments:
//   - "Sine": bank 0, program 0, a looped 440 Hz sine with its unity key at A4 (69),
//     so key k sounds at 440 * 2^((k - 69) / 12) Hz;
//   - "Drums": the drum kit (bank 128, program 0), an unlooped burst of white noise
//     on every key, so a channel switched to a rhythm part is told by its noise.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace soundbank {

inline constexpr double kSineFrequency = 440.0;  // at key 69
inline constexpr int kSineUnityKey = 69;
inline constexpr int kSampleRate = 44100;

// A SoundFont 2 bank (RIFF "sfbk").
std::vector<uint8_t> BuildSoundFont();

// A DLS Level 1 bank (RIFF "DLS ").
std::vector<uint8_t> BuildDls();

// Writes bytes to path; false when the file cannot be written.
bool WriteBankFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace soundbank

namespace soundbank {

// A folder of its own under the system's temporary folder, removed with the object,
// holding the two banks as "test.sf2" and "test.dls".
class BankFolder {
public:
    BankFolder();
    ~BankFolder();
    BankFolder(const BankFolder&) = delete;
    BankFolder& operator=(const BankFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path soundFont() const { return path_ / "test.sf2"; }
    std::filesystem::path dls() const { return path_ / "test.dls"; }
    std::filesystem::path file(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace soundbank
