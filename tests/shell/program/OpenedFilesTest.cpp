// Files handed to the program (command line, dropped on the window, a file
// manager): MIDI files and sound banks are copied into Documents; the user's
// own file is never changed, moved or deleted, whatever becomes of it.

#include "engine/MySynthEngine.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Application.h"
#include "shell/OrvantaAppDelegate.h"
#include "support/shell/ShellFixture.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class OpenedFilesTest : public shelltest::ShellFixture {
protected:
    void SetUp() override { launch(); }

    bool open(const std::string& path) { return ui::Application::shared().openFile(path); }
    bool inDocuments(const std::string& name) const { return fnd::FileManager::fileExists(sandbox.documents() + "/" + name); }
    // The alert shown, "title|message", empty when none; pressing OK closes it.
    std::string takeAlert()
    {
        ui().settle();
        std::string shown;
        for (const char* title : {"This is not a MIDI file.", "The file could not be opened.",
                                  "The file could not be copied into Documents."})
            if (ui().findByTitle(title)) shown = title;
        if (!shown.empty()) ui().pressAlertButton("OK");
        return shown;
    }
};

TEST_F(OpenedFilesTest, AMidiFileIsCopiedUnderAFreeNameAndTheOriginalStaysAsItWas)
{
    const std::string song = writeSongOutside("Song.mid");
    const std::string before = Contents(song);
    ASSERT_TRUE(open(song));
    ASSERT_TRUE(open(song));
    ASSERT_TRUE(open(song));
    EXPECT_TRUE(inDocuments("Song.mid"));
    EXPECT_TRUE(inDocuments("Song-1.mid"));
    EXPECT_TRUE(inDocuments("Song-2.mid"));
    EXPECT_EQ(Contents(sandbox.documents() + "/Song-2.mid"), before);
    EXPECT_EQ(Contents(song), before) << "the opened file is the user's: left where and as it was";
    EXPECT_EQ(takeAlert(), "");
    auto left = fnd::FileManager::contentsOfDirectory(sandbox.tmp());
    ASSERT_TRUE(left);
    for (const auto& name : *left) EXPECT_EQ(name.rfind("import-", 0), std::string::npos) << name;
}

TEST_F(OpenedFilesTest, ASoundBankIsCopiedOnlyWhenItsNameIsFree)
{
    // A RIFF form of type "sfbk" is a SoundFont bank, even an empty one.
    sandbox.writeFile("Outside/Piano.sf2", std::string("RIFF\x04\0\0\0sfbk", 12));
    ASSERT_TRUE(open(outside() + "/Piano.sf2"));
    EXPECT_TRUE(inDocuments("Piano.sf2"));
    // Listed at once: the folder watch passes over the program's own copy.
    time.runMs(10);
    const auto& banks = delegate->mySynthEngine()->getDLSArray();
    ASSERT_EQ(banks.size(), 2u);
    EXPECT_EQ(banks[1].name, "Piano.sf2");
    sandbox.writeFile("Documents/Piano.sf2", "mine");
    EXPECT_TRUE(open(outside() + "/Piano.sf2"));
    EXPECT_EQ(Contents(sandbox.documents() + "/Piano.sf2"), "mine");
    EXPECT_FALSE(inDocuments("Piano-1.sf2"));
    EXPECT_TRUE(fnd::FileManager::fileExists(outside() + "/Piano.sf2"));
}

TEST_F(OpenedFilesTest, WhatIsNoSongIsRefusedAndLeftAlone)
{
    const std::string text = sandbox.writeFile("Outside/notes.txt", "not a song");
    const std::string fifo = outside() + "/pipe.mid";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* alert;
    } cases[] = {
        {text, "This is not a MIDI file."},
        {outside(), "This is not a MIDI file."},
        {fifo, "This is not a MIDI file."},   // never read: it would wait for a writer
        {outside() + "/gone.mid", "The file could not be opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(open(c.path));
        EXPECT_EQ(takeAlert(), c.alert);
    }
    EXPECT_EQ(Contents(text), "not a song");
    EXPECT_FALSE(inDocuments("notes.txt"));
    EXPECT_TRUE(fnd::FileManager::fileExists(fifo));
}

TEST_F(OpenedFilesTest, AFileAlreadyInDocumentsIsNotCopiedAgain)
{
    const std::string song = writeSongOutside("Song.mid");
    fnd::FileManager::createDirectory(sandbox.documents() + "/Pop", true);
    ASSERT_TRUE(fnd::FileManager::copyItem(song, sandbox.documents() + "/Pop/Song.mid"));
    EXPECT_TRUE(open(sandbox.documents() + "/Pop/Song.mid"));
    EXPECT_FALSE(inDocuments("Song.mid"));
    EXPECT_EQ(fnd::FileManager::contentsOfDirectory(sandbox.documents() + "/Pop")->size(), 1u);
}

TEST_F(OpenedFilesTest, AFailedCopyIsReportedWithTheFileAndTheReason)
{
    const std::string song = writeSongOutside("Song.mid");
    // The staging folder is not a folder: the copy cannot be made.
    ASSERT_TRUE(fnd::FileManager::removeItem(sandbox.tmp()));
    sandbox.writeFile("tmp", "in the way");
    EXPECT_TRUE(open(song));
    ui().settle();
    EXPECT_NE(ui().findByTitle("The file could not be copied into Documents."), nullptr);
    EXPECT_NE(ui().findAll([](const ui::View& v) {
        return v.accessibilityTitle().find("Song.mid\n") == 0;
    }).size(), 0u) << "the message names the file, then the reason";
    EXPECT_FALSE(inDocuments("Song.mid"));
    EXPECT_TRUE(fnd::FileManager::fileExists(song));
}

TEST_F(OpenedFilesTest, LinksOfNoConcernAreTakenWithoutAction)
{
    for (const char* link : {"org.orvanta.orvanta://open", "db-key://1/connect", "https://orvanta.invalid/x.mid"}) {
        SCOPED_TRACE(link);
        EXPECT_TRUE(delegate->openURL(ui::Application::shared(), *fnd::Url::parse(link)));
        EXPECT_EQ(takeAlert(), "");
    }
}

} // namespace
