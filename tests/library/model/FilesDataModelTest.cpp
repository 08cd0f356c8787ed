/*
 * Checks how a folder on disk becomes a list of songs filed under letters, and how the listing
 * functions walk a tree, split its entries and recognise sound banks. The model tests lay out
 * files in a temporary sandbox, set the list settings and build a fresh model after each change of
 * a setting. They compare the result as flat "section:name" strings, which pin down section, order
 * and kind together. Notifications ask a model to rescan and report that it did, and the run loop
 * is turned by hand through virtual time.
 */
#include "library/FileListing.h"
#include "library/ORVFilesDataModel.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "support/foundation/NotificationRecorder.h"
#include "support/foundation/TemporarySandbox.h"
#include "ListSettingsScope.h"
#include "support/foundation/VirtualTime.h"
#include "support/smf/SmfBuilder.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace {

using Strings = std::vector<std::string>;

// What song() writes into the one track of a test file. The defaults write no meta event for name,
// tempo or key, so a bare song shows how the model handles their absence.
struct SongInfo {
    std::string sequenceName;
    uint32_t microsecondsPerQuarter = 0;   // 0: no tempo
    int sharps = 0;
    int minor = -1;                        // -1: no key signature
};

class FilesDataModelTest : public ::testing::Test {
protected:
    std::string docs(const std::string& relative = "") const
    {
        return relative.empty() ? sandbox.documents() : sandbox.documents() + "/" + relative;
    }
    // Writes a real MIDI file with a single note, whatever its extension, so that a test can tell
    // recognition by content from recognition by name.
    void song(const std::string& relative, const SongInfo& info = {}) const
    {
        smf::TrackBuilder track;
        if (!info.sequenceName.empty()) track.TrackName(0, info.sequenceName);
        if (info.microsecondsPerQuarter) track.Tempo(0, info.microsecondsPerQuarter);
        // The test is on minor, not sharps, because 0 sharps is a valid key (C major or A minor).
        // Sharps given without minor are therefore not written.
        if (info.minor >= 0) track.KeySignature(0, info.sharps, info.minor);
        track.NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).EndOfTrack();
        // The parent folder has to exist before the file is written, as for "Samples/inner.mid".
        fnd::FileManager::createDirectory(fnd::DeletingLastPathComponent(docs(relative)), true);
        // A failed ASSERT returns from this helper only; the calling test is marked as failed but
        // runs on.
        ASSERT_TRUE(smf::FileBuilder(0, 96).Track(track).WriteTo(docs(relative)));
    }
    // The bytes are taken as a std::string, so content with embedded zeros must be built with an
    // explicit length; a plain literal would end at its first zero.
    void file(const std::string& relative, const std::string& bytes) const
    {
        sandbox.writeFile("Documents/" + relative, bytes);
    }
    static void setting(const char* key, int64_t value) { ListSettingsScope::set(key, value); }

    // Every entry as "section:name" (folders with a trailing "/"), in model order.
    static Strings filed(const ORVFilesDataModel& model)
    {
        Strings out;
        // Walking the titles gives the order of the sections on screen. Each title must have an
        // array, even an empty one, since the result is dereferenced unchecked.
        for (const auto& title : model.sectionIndexTitles())
            for (const auto& entry : *model.objectForKey(title))
                out.push_back(title + ":" + entry->fileName() + (entry->isFolder() ? "/" : ""));
        return out;
    }
    // Searches by file name through all sections, so a test need not know where an entry was
    // filed. The pointer is borrowed from the model, which must outlive it; nullptr means the file
    // is not listed.
    static const NamePlusAdd* find(const ORVFilesDataModel& model, const std::string& name)
    {
        for (const auto& [title, section] : model.dictionaryOfFiles())
            for (const auto& entry : section)
                if (entry->fileName() == name) return entry.get();
        return nullptr;
    }

    // The test framework builds a new fixture for each test, so files and settings never carry
    // over from one test to the next.
    fndtest::TemporarySandbox sandbox;
    ListSettingsScope listSettings;
    fndtest::VirtualTime time;
};

TEST_F(FilesDataModelTest, AFolderListsMidiFilesAndFoldersAndCollectsTopLevelSoundBanks)
{
    song("Sax.mid");
    song("notes.txt");               // a MIDI file whatever its extension
    song("song.midi");
    song(".hidden.mid");
    file("readme.txt", "not a MIDI file");
    // The length of 12 keeps the zeros of the size field, so the form name "sfbk" lands at bytes 8
    // to 11, where a RIFF file has it.
    file("Bank.SF2", std::string("RIFF\x10\0\0\0sfbk", 12) + "LIST");
    file("fake.dls", "not a RIFF form at all");
    file("Samples/Inner.sf2", std::string("RIFF\x10\0\0\0sfbk", 12));
    song("Samples/inner.mid");
    fnd::FileManager::createDirectory(docs(".git"), false);

    auto model = ORVFilesDataModel::initWithDocumentsFolderContent();
    // notes.txt is listed because its content is MIDI, while readme.txt, fake.dls and the names
    // starting with a dot are left out. The bank is reported through DLSArray and not as an entry.
    EXPECT_EQ(filed(*model), (Strings{"N:notes.txt", "S:Samples/", "S:Sax.mid", "S:song.midi"}));
    ASSERT_NE(model->DLSArray(), nullptr);
    EXPECT_EQ(*model->DLSArray(), Strings{docs("Bank.SF2")});
    EXPECT_TRUE(model->isRootPath());

    auto sub = ORVFilesDataModel::initWithPath(docs("Samples"));
    EXPECT_EQ(filed(*sub), Strings{"I:inner.mid"});
    // Inner.sf2 lies directly in this folder and is still not collected: banks count at the top of
    // Documents, not in a subfolder.
    EXPECT_EQ(*sub->DLSArray(), Strings{});

    // Showing all files adds readme.txt, but still neither the hidden names nor the two files with
    // a sound bank extension.
    setting("ShowAllFiles", 1);
    auto all = ORVFilesDataModel::initWithPath(docs());
    EXPECT_EQ(filed(*all),
              (Strings{"N:notes.txt", "R:readme.txt", "S:Samples/", "S:Sax.mid", "S:song.midi"}));
}

TEST_F(FilesDataModelTest, EntriesAreFiledByTheirFirstLetterAndEverythingElseUnderHash)
{
    for (const char* name : {"1song.mid", "_x.mid", "\xC3\x89lan.mid", "apple.mid", "Zulu.mid", "banana.mid"})
        song(name);
    fnd::FileManager::createDirectory(docs("beats"), false);
    auto model = ORVFilesDataModel::initWithPath(docs());
    // Within B the folder comes before the file, although "banana" sorts before "beats". Élan goes
    // under "#" because its first letter is not a plain A to Z.
    EXPECT_EQ(filed(*model), (Strings{"A:apple.mid", "B:beats/", "B:banana.mid", "Z:Zulu.mid", "#:1song.mid",
                                      "#:_x.mid", "#:\xC3\x89lan.mid"}));
    // 26 letters and "#", counted even when most sections are empty. Keys are upper case and
    // matched exactly, so "a" finds nothing.
    EXPECT_EQ(model->numSections(), 27);
    EXPECT_EQ(model->keyForSection(0), "A");
    EXPECT_EQ(model->keyForSection(26), "#");
    EXPECT_EQ(model->objectForKey("a"), nullptr);
}

TEST_F(FilesDataModelTest, TheFileDisplayTypeDecidesSectionAndOrderBySequenceNameOrFileName)
{
    song("zeta.mid", {.sequenceName = "Alpha"});
    song("able.mid", {.sequenceName = "Zorro"});
    song("apex.mid");
    struct Case {
        int displayType;
        Strings expected;
    };
    // Types 1 and 2 file by sequence name: zeta.mid moves to A as "Alpha" and able.mid to Z as
    // "Zorro". apex.mid has no sequence name, falls back to its file name and sorts after "Alpha".
    // Types 0 and 3 file by file name.
    const Case cases[] = {
        {0, {"A:able.mid", "A:apex.mid", "Z:zeta.mid"}},
        {1, {"A:zeta.mid", "A:apex.mid", "Z:able.mid"}},
        {2, {"A:zeta.mid", "A:apex.mid", "Z:able.mid"}},
        {3, {"A:able.mid", "A:apex.mid", "Z:zeta.mid"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.displayType);
        setting("FileDisplayType", c.displayType);
        auto model = ORVFilesDataModel::initWithPath(docs());
        EXPECT_EQ(filed(*model), c.expected);
        // Type 3 gives the same order as type 0, yet it still reads the sequence name; type 0
        // leaves it empty.
        EXPECT_EQ(find(*model, "zeta.mid")->sequenceName(), c.displayType == 0 ? "" : "Alpha");
    }
}

TEST_F(FilesDataModelTest, TempoAndKeyComeFromTheQuickScanOnlyWhenShown)
{
    song("fast.mid", {.sequenceName = "", .microsecondsPerQuarter = 495909, .sharps = 2, .minor = 1});   // 120.99 BPM, B minor
    song("flat.mid", {.sequenceName = "", .microsecondsPerQuarter = 600000, .sharps = -3, .minor = 0});  // 100 BPM, Eb major
    song("bare.mid");
    file("broken.mid", "MThd");

    // Makes sure broken.mid, which ends after its first four bytes, is listed too, since the loop
    // below looks up an entry for it.
    setting("ShowAllFiles", 1);
    auto hidden = ORVFilesDataModel::initWithPath(docs());
    EXPECT_EQ(find(*hidden, "fast.mid")->bpm(), "--");

    setting("DisplayBPMKeySignature", 1);
    auto model = ORVFilesDataModel::initWithPath(docs());
    struct Case {
        const char* name;
        const char* bpm;
        const char* key;
    };
    // The tempo is cut off, not rounded: 60000000 / 495909 is 120.99 and shows as 120. A file
    // without the events and one that cannot be parsed both show "--".
    for (const Case& c : {Case{"fast.mid", "120 BPM", "Bm"}, Case{"flat.mid", "100 BPM", "Eb"},
                          Case{"bare.mid", "--", "--"}, Case{"broken.mid", "--", "--"}}) {
        SCOPED_TRACE(c.name);
        const NamePlusAdd* entry = find(*model, c.name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->bpm(), c.bpm);
        EXPECT_EQ(entry->key(), c.key);
        EXPECT_EQ(entry->sequenceName(), "");
    }
}

TEST_F(FilesDataModelTest, SequenceNamesAreReadInTheChosenCharacterSet)
{
    song("cafe.mid", {.sequenceName = "Caf\xE9"});
    song("ru.mid", {.sequenceName = "\xCF\xF0\xE8"});
    song("blank.mid", {.sequenceName = "   "});
    setting("FileDisplayType", 1);
    auto latin = ORVFilesDataModel::initWithPath(docs());
    // Under the default setting the single byte E9 is read as é and handed out as UTF-8, C3 A9.
    EXPECT_EQ(find(*latin, "cafe.mid")->sequenceName(), "Caf\xC3\xA9");
    EXPECT_EQ(find(*latin, "blank.mid")->sequenceName(), "");
    // A name of nothing but spaces counts as none, so blank.mid is filed by its file name. ru.mid
    // starts with a non-ASCII letter and goes under "#".
    EXPECT_EQ(filed(*latin), (Strings{"B:blank.mid", "C:cafe.mid", "#:ru.mid"}));

    setting("CharacterEncoding", 6);   // Windows Cyrillic
    auto cyrillic = ORVFilesDataModel::initWithPath(docs());
    // The same three bytes CF F0 E8 now read as the Cyrillic letters При, six bytes in UTF-8.
    EXPECT_EQ(find(*cyrillic, "ru.mid")->sequenceName(), "\xD0\x9F\xD1\x80\xD0\xB8");
}

TEST_F(FilesDataModelTest, AnUnreadableFolderGivesAnEmptyModel)
{
    auto missing = ORVFilesDataModel::initWithPath(docs("nowhere"));
    // filed() dereferences each section, so this also shows that the sections exist when the
    // folder could not be read.
    EXPECT_EQ(filed(*missing), Strings{});
    ASSERT_NE(missing->DLSArray(), nullptr);
    EXPECT_TRUE(missing->DLSArray()->empty());
}

TEST_F(FilesDataModelTest, RescanRequestsNamingAnotherModelAreIgnored)
{
    song("a.mid");
    auto model = ORVFilesDataModel::initWithPath(docs());
    // The folder "Sub" does not exist; this model serves only as a second object to address.
    auto other = ORVFilesDataModel::initWithPath(docs("Sub"));
    // Taken while B is still empty, to compare with the array that later holds b.mid.
    const auto* sectionB = model->objectForKey("B");
    song("b.mid");
    fndtest::NotificationRecorder updates(kFilesDataModelUpdatedNotification);

    fnd::NotificationCenter::defaultCenter().post(kRescanFilesNotification, other.get());
    // b.mid is already on disk, so its absence shows that the request for the other model did not
    // make this one scan.
    EXPECT_EQ(filed(*model), Strings{"A:a.mid"});

    fnd::NotificationCenter::defaultCenter().post(kRescanFilesNotification, model.get());
    EXPECT_EQ(filed(*model), (Strings{"A:a.mid", "B:b.mid"}));
    EXPECT_EQ(model->objectForKey("B"), sectionB);   // the arrays outlive a scan

    fnd::NotificationCenter::defaultCenter().post(kRescanFilesNotification, nullptr);
    // Posted with no object: every model rescans.
    std::vector<const void*> posters;
    for (const auto& r : updates.received()) posters.push_back(r.notification.object);
    // One update for each of the two addressed requests, and two for the request without an
    // object.
    ASSERT_EQ(posters.size(), 4u);
    EXPECT_EQ(posters[0], other.get());
    EXPECT_EQ(posters[1], model.get());
    // The order in which the two models answer a common request is not fixed, so the last two are
    // compared as a set.
    EXPECT_EQ(std::set<const void*>(posters.begin() + 2, posters.end()),
              (std::set<const void*>{model.get(), other.get()}));
}

TEST_F(FilesDataModelTest, TheDocumentsModelAnnouncesItselfAtTheNextTurnOfTheRunLoop)
{
    fndtest::NotificationRecorder updates(kFilesDataModelUpdatedNotification);
    auto model = ORVFilesDataModel::initWithDocumentsFolderContent();
    // Nothing is posted during construction, when the caller does not yet hold the pointer that
    // the notification would name.
    EXPECT_EQ(updates.count(), 0u);
    time.runMs(0);
    ASSERT_EQ(updates.count(), 1u);
    EXPECT_EQ(updates.received()[0].notification.object, model.get());

    // Released before its turn: nothing is posted for it.
    auto released = ORVFilesDataModel::initWithDocumentsFolderContent();
    // The announcement is still pending when the model goes away; the count must stay at 1 after
    // the next turn.
    released.reset();
    time.runMs(0);
    EXPECT_EQ(updates.count(), 1u);
}

TEST(FileListingTest, TheTreeListsMidAndKarFilesDepthFirstWithFoldersBeforeTheirContents)
{
    fndtest::TemporarySandbox sandbox;
    ListSettingsScope listSettings;
    for (const char* relative : {"Pop/Rock/song.kar", "Pop/a.MID", "Pop/notes.txt", "Pop/song.midi",
                                 "top.mid", ".hidden/x.mid", "Pop/.x.mid", "Bank.sf2", "Zed/"}) {
        std::string path = std::string("Documents/") + relative;
        if (path.back() == '/')
            fnd::FileManager::createDirectory(sandbox.home() + "/" + path, true);
        else
            sandbox.writeFile(path, "any bytes: no header check");
    }
    // Here the extension decides, not the content: .mid and .kar in any case, but not .midi. Files
    // and folders are sorted together without regard to case, so "Pop/a.MID" precedes "Pop/Rock/".
    // The empty folder Zed is listed, hidden names are not.
    const Strings expected{"Pop/", "Pop/a.MID", "Pop/Rock/", "Pop/Rock/song.kar", "top.mid", "Zed/"};
    EXPECT_EQ(recursivelyCreateSortedMidiFileList(sandbox.documents()), expected);
    EXPECT_EQ(recursivelyCreateSortedMidiFileList(sandbox.documents() + "/"), expected);
    EXPECT_EQ(recursivelyCreateSortedMidiFileList(sandbox.documents() + "/missing"), Strings{});
}

TEST(FileListingTest, ListEntriesSplitIntoNameParentFolderAndKind)
{
    struct Case {
        const char* entry;
        const char* name;
        const char* parent;
        bool folder;
    };
    // The trailing slash marks a folder and is not part of its name: "Pop/Rock/" gives "Rock" in
    // "Pop". A top-level entry has an empty parent.
    for (const Case& c : {Case{"song.kar", "song.kar", "", false}, Case{"Pop/", "Pop", "", true},
                          Case{"Pop/Rock/song.kar", "song.kar", "Pop/Rock", false},
                          Case{"Pop/Rock/", "Rock", "Pop", true}}) {
        SCOPED_TRACE(c.entry);
        SplitEntry split = extractFilenameAndMore(c.entry);
        EXPECT_EQ(split.fileName, c.name);
        EXPECT_EQ(split.parentFolder, c.parent);
        EXPECT_EQ(split.isFolder, c.folder);
    }
}

TEST(FileListingTest, OnlyRiffFilesOfTheBankFormsAreSoundBanks)
{
    fndtest::TemporarySandbox sandbox;
    ListSettingsScope listSettings;
    struct Case {
        std::string bytes;
        bool bank;
    };
    // The name b.dls stays the same throughout, so the bytes alone decide. WAVE is a RIFF form but
    // not a bank, and the last two are too short to hold a form.
    const Case cases[] = {
        {std::string("RIFF\0\0\0\0DLS ", 12), true}, {std::string("RIFF\0\0\0\0sfbk", 12), true},
        {std::string("RIFF\0\0\0\0WAVE", 12), false}, {"RIFF", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        EXPECT_EQ(IsSoundBankFile(sandbox.writeFile("Documents/b.dls", c.bytes)), c.bank);
    }
    const std::string fifo = sandbox.documents() + "/pipe.sf2";
    // Opening a pipe for reading normally waits for a writer. There is none here, so the check
    // must answer without getting stuck.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(IsSoundBankFile(fifo));
    EXPECT_FALSE(IsSoundBankFile(sandbox.documents()));
}

}  // namespace
