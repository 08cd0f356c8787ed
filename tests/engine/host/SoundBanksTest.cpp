/*
 * Tests how the engine finds, names, selects and loads sound banks, and how its synthesiser and
 * MIDI set-up apply saved settings. Nested helpers build small RIFF files in memory, the fixture
 * writes them to disk, and they are then read directly by ReadSoundBankName or announced to the
 * engine as a documents scan. The tests compare the engine's bank list, the global
 * gSelectedDLSFile and the loads recorded by the fixture's synth. The built-in bank holds index 0
 * of the list, so files start at index 1, and the expected selections rest on that offset.
 */
#include "EngineHostFixture.h"

#include "engine/CMidiOutput.h"
#include "engine/SoundBankName.h"
#include "platform/audio/AudioSession.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/midi/VirtualEndpoints.h"

#include <cstring>

namespace enginehost_test {
namespace {

// Writes the least significant byte first, as RIFF sizes require, whatever the byte order of the
// host: 300 (0x12C) becomes 2C 01 00 00.
std::string Le32(uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// An odd body is followed by one zero byte that the size field does not count: "abc" has size 3
// but takes 12 bytes with its header. A reader that skips only the stated size loses its place at
// the next chunk.
std::string Chunk(const std::string& id, const std::string& body) { return id + Le32(static_cast<uint32_t>(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : ""); }

// The size covers the four-character form type as well as the chunks, hence the 4. With no chunks
// the size is 4 and the file is 12 bytes long.
std::string Riff(const std::string& form, const std::string& chunks) { return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + form + chunks; }

std::string Info(const std::string& subchunks) { return Chunk("LIST", "INFO" + subchunks); }

class SoundBanks : public EngineHostTest {
protected:
    // Installs the scan result and then posts the notification that makes the engine read it, so
    // the callback has to be in place first. The model is known by its address alone, so a static
    // int will do. The callback holds its own copy of the paths and does not depend on the
    // caller's vector.
    void announceDocuments(const std::vector<std::string>& banks)
    {
        static const int documentsModel = 0;
        engine->setFilesDataModel(&documentsModel, [banks] { return banks; });
        fnd::NotificationCenter::defaultCenter().post(kFilesDataModelUpdatedNotification, &documentsModel);
    }
};

TEST_F(SoundBanks, BankNamesAreReadFromTheInfoListOfDlsAndSoundFontFiles)
{
    struct Case {
        const char* what;
        std::string bytes;
        int named;
        uint8_t isBank;
        std::string name;
    };
    const std::string odd = Chunk("ISFT", "abc"); // padded to an even length
    // Names given with an explicit length keep their NUL inside the chunk, while "Kit" has none,
    // so both forms have to be read. The form type decides isBank and INAM decides the result, so
    // a bank without a name gives 0 with isBank 1. The cut file ends at byte 30, halfway through
    // the INAM size field at bytes 28 to 31, after its form type could still be read.
    const Case cases[] = {
        {"sf2 with INAM", Riff("sfbk", Info(Chunk("ifil", "\2\0\1\0") + Chunk("INAM", std::string("Grand\0", 6)))), 1, 1, "Grand"},
        {"dls with INAM after a padded chunk", Riff("DLS ", Chunk("colh", "\1\0\0\0") + Info(odd + Chunk("INAM", "Kit"))), 1, 1, "Kit"},
        {"other LIST first", Riff("DLS ", Chunk("LIST", "wvplxxxx") + Info(Chunk("INAM", std::string("Pad\0", 4)))), 1, 1, "Pad"},
        {"sf2 without INAM", Riff("sfbk", Info(Chunk("ifil", "\2\0\1\0"))), 0, 1, ""},
        {"wave file", Riff("WAVE", Chunk("fmt ", std::string(16, '\0'))), 0, 0, ""},
        {"cut short in the INFO list", Riff("sfbk", Info(Chunk("INAM", "Long name"))).substr(0, 30), 0, 1, ""},
        {"not RIFF", "MThd", 0, 0, ""},
    };
    for (const Case& c : cases) {
        const std::string path = writeFile("bank.sf2", c.bytes);
        char name[200];
        // The x filling exposes a missing terminator, and 9 matches neither expected flag, so
        // isBank has to be written even for a file that is rejected.
        std::memset(name, 'x', sizeof name);
        uint8_t isBank = 9;
        EXPECT_EQ(ReadSoundBankName(path.c_str(), name, sizeof name, &isBank), c.named) << c.what;
        EXPECT_EQ(isBank, c.isBank) << c.what;
        if (c.named) {
            EXPECT_EQ(std::string(name), c.name) << c.what;
        }
    }
    // A name longer than the buffer is cut and terminated.
    const std::string path = writeFile("long.sf2", Riff("sfbk", Info(Chunk("INAM", std::string(300, 'n')))));
    char name[200];
    uint8_t isBank = 0;
    ASSERT_EQ(ReadSoundBankName(path.c_str(), name, sizeof name, &isBank), 1);
    EXPECT_EQ(std::strlen(name), 199u);
}

TEST_F(SoundBanks, TheDocumentsScanListsBanksClampsTheSavedChoiceAndLoadsItOnce)
{
    const std::string named = writeFile("named.sf2", Riff("sfbk", Info(Chunk("INAM", std::string("Caf\xE9 Piano\0", 11)))));
    const std::string plain = writeFile("plain.dls", Riff("DLS ", Chunk("colh", "\0\0\0\0")));
    const std::string wave = writeFile("sound.wav", Riff("WAVE", ""));
    // The wave file is left out of the list, which becomes Default, named, plain. Its last index
    // is 2, so the saved 3 is brought down to 2.
    gSelectedDLSFile = 3;

    synth.clear();
    announceDocuments({named, wave, plain});
    const auto& banks = engine->getDLSArray();
    ASSERT_EQ(banks.size(), 3u);
    EXPECT_EQ(banks[0].name, "Default");
    EXPECT_EQ(banks[1].name, "Caf\xC3\xA9 Piano") << "the bank's own name, read as Windows-1252";
    EXPECT_EQ(banks[2].name, "plain.dls");
    EXPECT_EQ(gSelectedDLSFile, 2);
    EXPECT_EQ(engine->pathToCurrentSelectedDLSFile(), plain);
    EXPECT_EQ(synth.banks().back(), plain);

    // Later scans only refresh the list.
    const size_t loads = synth.banks().size();
    // With one file the last index is 1, so the choice falls from 2 to 1, yet the synthesiser is
    // not asked to load again.
    announceDocuments({named});
    EXPECT_EQ(engine->getDLSArray().size(), 2u);
    EXPECT_EQ(gSelectedDLSFile, 1);
    EXPECT_EQ(synth.banks().size(), loads);

    // A notification from another files data model (the search model) is ignored.
    static const int searchModel = 0;
    fnd::NotificationCenter::defaultCenter().post(kFilesDataModelUpdatedNotification, &searchModel);
    EXPECT_EQ(engine->getDLSArray().size(), 2u);
}

TEST_F(SoundBanks, TheSynthesiserSetUpAppliesMixingTheBufferSizeAndTheVolume)
{
    gMixWithOtherAudio = true;
    gCurrentHardwareIOBufferSizeBytes = 256;
    gSynthVolume = 0.5f;
    synth.clear();
    engine->setupDLSSynth();
    audio::Session& session = audio::Session::shared();
    EXPECT_TRUE(session.mixWithOthers());
    EXPECT_EQ(session.preferredIOBufferFrames(), 256);
    EXPECT_NEAR(session.preferredIOBufferDuration(), 256 / session.hardwareSampleRate(), 1e-9);
    ASSERT_EQ(engine->getDLSArray().size(), 1u) << "the list starts again with the built-in bank";
    bool volumeSet = false;
    // Other controls may be sent as well, so one matching pair is enough. The saved 0.5 arrives as
    // control value 5.
    for (const auto& [code, value] : synth.controls()) volumeSet = volumeSet || (code == synthkit::kControlMasterVolume && value == 5);
    EXPECT_TRUE(volumeSet) << "the saved synthesiser volume is applied to the new instance";
    // The mixing flag and the shared session outlive this test, so both are put back.
    gMixWithOtherAudio = false;
    session.setMixWithOthers(false);
}

TEST_F(SoundBanks, AChoiceOutsideTheListChangesNothingAndAFailedBankIsReported)
{
    const size_t loads = synth.banks().size();
    engine->selectAndLoadDLSFile(7);
    engine->selectAndLoadDLSFile(-1);
    EXPECT_EQ(synth.banks().size(), loads);
    EXPECT_TRUE(screens.alerts.empty());

    // Bank creation fails from here on, so even the valid index 0 ends in one alert, recorded as
    // title, bar and message.
    synth.createResult = synthkit::kErrBankLoad;
    engine->selectAndLoadDLSFile(0);
    ASSERT_EQ(screens.alerts.size(), 1u);
    EXPECT_EQ(screens.alerts[0], "The sound bank could not be loaded.|" + engine->getDLSArray()[0].filePath +
                                     "\nThe built-in sound bank is missing or damaged: the synthesiser plays nothing until another bank is chosen.");
}

// Once the list is read the choice is a bank: rows that come and go before it
// (a bank added, one that no longer reads as a bank) leave it chosen.
TEST_F(SoundBanks, TheChosenBankStaysWithItsFileAndCopiesNamedAlikeShowTheirFiles)
{
    const std::string bank = Riff("sfbk", Info(Chunk("INAM", std::string("TimGM6mb1.sf2\0", 14))));
    // c has no INAM chunk and is listed under its file name, while a and b carry the same name
    // inside.
    const std::string a = writeFile("a.sf2", bank), b = writeFile("b.sf2", bank), c = writeFile("c.sf2", Riff("DLS ", ""));
    gSelectedDLSFile = 0;
    announceDocuments({a, c});
    gSelectedDLSFile = 2;  // c
    // Inserting b gives Default, a, b, c, so the index has to move from 2 to 3 to stay on c.
    announceDocuments({a, b, c});
    EXPECT_EQ(gSelectedDLSFile, 3);
    // Without a the list is Default, b, c: the choice goes back to 2, and b, now alone with its
    // name, needs no file name added.
    writeFile("a.sf2", "no longer a bank");
    announceDocuments({a, b, c});
    EXPECT_EQ(gSelectedDLSFile, 2);
    std::vector<std::string> names;
    for (const SoundBankEntry& entry : engine->getDLSArray()) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Default", "TimGM6mb1.sf2", "c.sf2"})) << "a name of its own stays as it is";
    // a is still no bank, so the rows are Default, d, b, c. Now d and b clash, and each shows its
    // file name in brackets.
    announceDocuments({a, writeFile("d.sf2", bank), b, c});
    EXPECT_EQ(engine->getDLSArray()[1].name, "TimGM6mb1.sf2 (d.sf2)");
    EXPECT_EQ(engine->getDLSArray()[2].name, "TimGM6mb1.sf2 (b.sf2)");
    EXPECT_EQ(gSelectedDLSFile, 3);
}

TEST_F(SoundBanks, OutputKindIsObservedAndTheMidiSetUpHoldsTheDestinationToTheList)
{
    std::vector<int64_t> seen;
    fnd::ObserverToken token = engine->addObserver("midiManager", [&](const fnd::KeyValueChange& c) { seen.push_back(*c.newValue.asInteger()); });
    engine->setMidiManager(kOutputCoreMIDI);
    engine->setMidiManager(kOutputCoreMIDI);
    engine->setMidiManager(kOutputSynth);
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 1, 3}));

    // A destination made by the test keeps the list from being empty, so a last index exists. The
    // saved 4 is held to that index, and -1 is raised to 0.
    auto destination = midi::VirtualDestination::create({"only", "only", ""});
    gCoreMIDIAvailable = true;
    gLastSelectedCoreMIDIOutputDevice.store(4);
    engine->setupCoreMIDI();
    EXPECT_EQ(gLastSelectedCoreMIDIOutputDevice.load(), g_theMidiOutput.GetNumberOfDestinations() - 1);
    gLastSelectedCoreMIDIOutputDevice.store(-1);
    engine->setupCoreMIDI();
    EXPECT_EQ(gLastSelectedCoreMIDIOutputDevice.load(), 0);
}

} // namespace
} // namespace enginehost_test
