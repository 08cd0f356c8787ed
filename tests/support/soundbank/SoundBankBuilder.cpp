#include "SoundBankBuilder.h"

#include "support/foundation/TemporaryFolder.h"


#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <stdlib.h>
#include <string_view>

namespace soundbank {
namespace {

// 44 periods of 440 Hz fill exactly 4410 frames at 44.1 kHz, so the loop is seamless.
constexpr int kSineFrames = 4410;
constexpr int kNoiseFrames = 8820;  // 0.2 s
constexpr int kSoundFontPadFrames = 46;  // the format's zero tail after every sample

std::vector<int16_t> SineWave()
{
    std::vector<int16_t> frames(kSineFrames);
    for (int i = 0; i < kSineFrames; ++i) {
        frames[i] = static_cast<int16_t>(std::lround(16000.0 * std::sin(2.0 * M_PI * kSineFrequency * i / kSampleRate)));
    }
    return frames;
}

// A fixed linear congruential sequence: the same noise on every run and machine.
std::vector<int16_t> NoiseBurst()
{
    std::vector<int16_t> frames(kNoiseFrames);
    uint32_t state = 0x12345678u;
    for (int i = 0; i < kNoiseFrames; ++i) {
        state = state * 1664525u + 1013904223u;
        frames[i] = static_cast<int16_t>((static_cast<int32_t>(state >> 16) - 32768) / 2);
    }
    return frames;
}

// Little-endian byte writer with RIFF chunks that patch their own sizes.
class RiffWriter {
public:
    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint16_t v) { u8(v & 0xFF); u8(v >> 8); }
    void u32(uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    void s16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void fourcc(std::string_view id) { for (char c : id.substr(0, 4)) u8(static_cast<uint8_t>(c)); }
    void name(std::string_view text, size_t width)  // fixed-width, zero-padded
    {
        for (size_t i = 0; i < width; ++i) u8(i < text.size() && i + 1 < width ? static_cast<uint8_t>(text[i]) : 0);
    }
    void samples(const std::vector<int16_t>& frames) { for (int16_t f : frames) s16(f); }

    size_t begin(std::string_view id)
    {
        fourcc(id);
        u32(0);
        return bytes_.size();
    }
    size_t beginList(std::string_view id, std::string_view type)
    {
        size_t start = begin(id);
        fourcc(type);
        return start;
    }
    void end(size_t start)
    {
        uint32_t size = static_cast<uint32_t>(bytes_.size() - start);
        std::memcpy(&bytes_[start - 4], &size, 4);  // the build machine is little-endian like the format
        if (size % 2) u8(0);                        // chunks are word-aligned
    }
    size_t size() const { return bytes_.size(); }
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

void InfoName(RiffWriter& w, std::string_view text)
{
    size_t inam = w.begin("INAM");
    w.name(text, text.size() + 1 + (text.size() + 1) % 2);
    w.end(inam);
}

// SoundFont generator operators used here.
enum : uint16_t { kGenInstrument = 41, kGenSampleModes = 54, kGenSampleId = 53, kGenReleaseVolEnv = 38 };

}  // namespace

std::vector<uint8_t> BuildSoundFont()
{
    const auto sine = SineWave();
    const auto noise = NoiseBurst();
    RiffWriter w;
    size_t riff = w.beginList("RIFF", "sfbk");

    size_t info = w.beginList("LIST", "INFO");
    size_t ifil = w.begin("ifil");
    w.u16(2);
    w.u16(1);
    w.end(ifil);
    size_t isng = w.begin("isng");
    w.name("EMU8000", 8);
    w.end(isng);
    InfoName(w, "Test Bank");
    w.end(info);

    size_t sdta = w.beginList("LIST", "sdta");
    size_t smpl = w.begin("smpl");
    const uint32_t sineStart = 0;
    w.samples(sine);
    w.samples(std::vector<int16_t>(kSoundFontPadFrames));
    const uint32_t noiseStart = kSineFrames + kSoundFontPadFrames;
    w.samples(noise);
    w.samples(std::vector<int16_t>(kSoundFontPadFrames));
    w.end(smpl);
    w.end(sdta);

    size_t pdta = w.beginList("LIST", "pdta");
    // Presets: 0 "Sine" (bank 0), 1 "Drums" (bank 128), then the terminal record.
    size_t phdr = w.begin("phdr");
    struct Preset { const char* name; uint16_t program, bank, bag; };
    for (const Preset& p : {Preset{"Sine", 0, 0, 0}, Preset{"Drums", 0, 128, 1}, Preset{"EOP", 0, 0, 2}}) {
        w.name(p.name, 20);
        w.u16(p.program);
        w.u16(p.bank);
        w.u16(p.bag);
        w.u32(0);
        w.u32(0);
        w.u32(0);
    }
    w.end(phdr);
    size_t pbag = w.begin("pbag");
    for (uint16_t i = 0; i <= 2; ++i) {  // one zone per preset, one generator each
        w.u16(i);
        w.u16(0);
    }
    w.end(pbag);
    size_t pmod = w.begin("pmod");
    for (int i = 0; i < 10; ++i) w.u8(0);
    w.end(pmod);
    size_t pgen = w.begin("pgen");
    for (uint16_t instrument : {0, 1}) {
        w.u16(kGenInstrument);
        w.u16(instrument);
    }
    w.u32(0);
    w.end(pgen);

    size_t inst = w.begin("inst");
    struct Instrument { const char* name; uint16_t bag; };
    for (const Instrument& i : {Instrument{"Sine", 0}, Instrument{"Noise", 1}, Instrument{"EOI", 2}}) {
        w.name(i.name, 20);
        w.u16(i.bag);
    }
    w.end(inst);
    size_t ibag = w.begin("ibag");
    const uint16_t igenStarts[] = {0, 3, 5};  // sine: release, loop, sample; noise: release, sample
    for (uint16_t start : igenStarts) {
        w.u16(start);
        w.u16(0);
    }
    w.end(ibag);
    size_t imod = w.begin("imod");
    for (int i = 0; i < 10; ++i) w.u8(0);
    w.end(imod);
    size_t igen = w.begin("igen");
    const int16_t release50ms = -5186;  // timecents: 1200 * log2(0.05)
    w.u16(kGenReleaseVolEnv);
    w.s16(release50ms);
    w.u16(kGenSampleModes);
    w.u16(1);  // loop continuously
    w.u16(kGenSampleId);
    w.u16(0);
    w.u16(kGenReleaseVolEnv);
    w.s16(release50ms);
    w.u16(kGenSampleId);
    w.u16(1);
    w.u32(0);
    w.end(igen);

    size_t shdr = w.begin("shdr");
    struct Sample { const char* name; uint32_t start, frames; bool looped; uint8_t key; };
    for (const Sample& s : {Sample{"Sine440", sineStart, kSineFrames, true, kSineUnityKey},
                            Sample{"Noise", noiseStart, kNoiseFrames, false, 60}}) {
        w.name(s.name, 20);
        w.u32(s.start);
        w.u32(s.start + s.frames);
        w.u32(s.looped ? s.start : s.start + 8);
        w.u32(s.looped ? s.start + s.frames : s.start + s.frames - 8);
        w.u32(kSampleRate);
        w.u8(s.key);
        w.u8(0);
        w.u16(0);
        w.u16(1);  // mono
    }
    w.name("EOS", 20);
    for (int i = 0; i < 26; ++i) w.u8(0);
    w.end(shdr);
    w.end(pdta);

    w.end(riff);
    return w.take();
}

namespace {

constexpr uint32_t kDlsDrumBank = 0x80000000u;  // the Locale's drum-instrument flag

void DlsWaveSample(RiffWriter& w, uint16_t unityNote, bool looped, uint32_t frames)
{
    size_t wsmp = w.begin("wsmp");
    w.u32(20);         // cbSize
    w.u16(unityNote);
    w.s16(0);          // fine tune
    w.u32(0);          // attenuation
    w.u32(0);          // options
    w.u32(looped ? 1 : 0);
    if (looped) {
        w.u32(16);     // cbSize of the loop record
        w.u32(0);      // forward loop
        w.u32(0);
        w.u32(frames);
    }
    w.end(wsmp);
}

void DlsInstrument(RiffWriter& w, const char* name, uint32_t bank, uint32_t program, uint32_t wave,
                   uint16_t unityNote, bool looped, uint32_t frames)
{
    size_t ins = w.beginList("LIST", "ins ");
    size_t insh = w.begin("insh");
    w.u32(1);  // regions
    w.u32(bank);
    w.u32(program);
    w.end(insh);
    size_t lrgn = w.beginList("LIST", "lrgn");
    size_t rgn = w.beginList("LIST", "rgn ");
    size_t rgnh = w.begin("rgnh");
    w.u16(0);
    w.u16(127);  // keys
    w.u16(0);
    w.u16(127);  // velocities
    w.u16(0);
    w.u16(0);
    w.end(rgnh);
    DlsWaveSample(w, unityNote, looped, frames);
    size_t wlnk = w.begin("wlnk");
    w.u16(0);
    w.u16(0);
    w.u32(1);  // left/mono channel
    w.u32(wave);
    w.end(wlnk);
    w.end(rgn);
    w.end(lrgn);
    size_t info = w.beginList("LIST", "INFO");
    InfoName(w, name);
    w.end(info);
    w.end(ins);
}

void DlsWave(RiffWriter& w, const std::vector<int16_t>& frames, uint16_t unityNote, bool looped)
{
    size_t wave = w.beginList("LIST", "wave");
    size_t fmt = w.begin("fmt ");
    w.u16(1);  // PCM
    w.u16(1);  // mono
    w.u32(kSampleRate);
    w.u32(kSampleRate * 2);
    w.u16(2);
    w.u16(16);
    w.end(fmt);
    DlsWaveSample(w, unityNote, looped, static_cast<uint32_t>(frames.size()));
    size_t data = w.begin("data");
    w.samples(frames);
    w.end(data);
    w.end(wave);
}

}  // namespace

std::vector<uint8_t> BuildDls()
{
    const auto sine = SineWave();
    const auto noise = NoiseBurst();

    // The pool table holds each wave's offset inside the wave pool; build the pool first.
    RiffWriter pool;
    std::vector<uint32_t> offsets;
    offsets.push_back(0);
    DlsWave(pool, sine, kSineUnityKey, true);
    offsets.push_back(static_cast<uint32_t>(pool.size()));
    DlsWave(pool, noise, 60, false);
    const std::vector<uint8_t> poolBytes = pool.take();

    RiffWriter w;
    size_t riff = w.beginList("RIFF", "DLS ");
    size_t colh = w.begin("colh");
    w.u32(2);
    w.end(colh);
    size_t vers = w.begin("vers");
    w.u32(0x00010000);
    w.u32(0);
    w.end(vers);
    size_t lins = w.beginList("LIST", "lins");
    DlsInstrument(w, "Sine", 0, 0, 0, kSineUnityKey, true, kSineFrames);
    DlsInstrument(w, "Drums", kDlsDrumBank, 0, 1, 60, false, kNoiseFrames);
    w.end(lins);
    size_t ptbl = w.begin("ptbl");
    w.u32(8);
    w.u32(static_cast<uint32_t>(offsets.size()));
    for (uint32_t offset : offsets) w.u32(offset);
    w.end(ptbl);
    size_t wvpl = w.beginList("LIST", "wvpl");
    for (uint8_t b : poolBytes) w.u8(b);
    w.end(wvpl);
    size_t info = w.beginList("LIST", "INFO");
    InfoName(w, "Test DLS");
    w.end(info);
    w.end(riff);
    return w.take();
}

bool WriteBankFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace soundbank

namespace soundbank {

BankFolder::BankFolder()
{
    std::string error;
    path_ = fndtest::MakeTemporaryFolder("orv-banks", &error);
    if (path_.empty()) throw std::runtime_error(error);
    if (!WriteBankFile(soundFont(), BuildSoundFont()) || !WriteBankFile(dls(), BuildDls())) {
        throw std::runtime_error("cannot write the test banks");
    }
}

BankFolder::~BankFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace soundbank

// FluidSynth's DLS loader (libinstpatch on GLib) keeps a few bytes per load for the life of
// the process. Linked into every test program that builds a DLS bank, which is every one
// that loads such a bank. Fontconfig keeps the fonts it matched the same way, for the
// programs that also draw text (and so cannot link ProjectFonts.cpp beside this).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libglib-2.0.so\nleak:libinstpatch-1.0.so\nleak:libfontconfig.so\n";
}

// FluidSynth renders and loads samples with OpenMP, whose runtime ThreadSanitizer cannot see
// into: its own hand-offs look like races. Fontconfig's start-up thread fills its cache
// through mmap, which the race detector cannot see as ordered before pango reads it, as
// ProjectFonts.cpp says for the programs that only draw text.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libgomp.so.1\nrace:libgomp.so.1\nrace:libfontconfig.so.1\n";
}
