#pragma once
// The list behind every file list: the MIDI files and folders of one folder
// of Documents (or of the whole tree, for the search), filed under the 27
// sections "A" to "Z" and "#", each file with the tempo, key and sequence
// name of a quick scan. The Documents model also collects the sound banks at
// the top of Documents for the engine's bank list.
//
// Models live on the main thread. A background scan builds its result on a
// worker of fnd::DispatchQueue::global() and hands it to the main thread,
// which fills the section arrays in place (so references to them stay valid).

#include "engine/EngineNotifications.h"   // kFilesDataModelUpdatedNotification
#include "library/FileListEntry.h"
#include "platform/foundation/ObserverList.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// userInfo: false when a background scan starts, true when it has ended.
inline constexpr const char* kSearchFilesDataModelNotification = "ORVSearchFilesDataModelNotification";
// object: the model to rescan, or null for every model.
inline constexpr const char* kRescanFilesNotification = "RescanFilesNotification";

// The settings a scan reads, taken once at its start on the main thread.
struct FilesListSettings {
    bool showAllFiles = false;
    int fileDisplayType = 0;          // 0 file names, 1 and 2 sequence names, 3 file names (names still read)
    int displayBPMKeySignature = 0;
    int characterEncoding = 0;

    // From the standard user defaults ("ShowAllFiles", "FileDisplayType",
    // "DisplayBPMKeySignature", "CharacterEncoding").
    static FilesListSettings current();
};

class ORVFilesDataModel : public std::enable_shared_from_this<ORVFilesDataModel> {
public:
    using Section = std::vector<std::shared_ptr<NamePlusAdd>>;
    static constexpr int kNumSections = 27;

    // A folder model, scanned at once.
    static std::shared_ptr<ORVFilesDataModel> initWithPath(const std::string& folder);
    // The model of Documents; its first update notification comes at the next turn of the main run loop.
    static std::shared_ptr<ORVFilesDataModel> initWithDocumentsFolderContent();
    // A model that scans in the background (the search model: Documents and `collectSubFolders`).
    static std::shared_ptr<ORVFilesDataModel> initWithPathOnSecondaryThread(const std::string& folder,
                                                                           bool collectSubFolders);
    ~ORVFilesDataModel();
    ORVFilesDataModel(const ORVFilesDataModel&) = delete;
    ORVFilesDataModel& operator=(const ORVFilesDataModel&) = delete;

    int numSections() const { return kNumSections; }
    const std::string& keyForSection(int index) const;   // "#" past the end
    // nullptr for a title that is not one of the 27.
    const Section* objectForKey(const std::string& title) const;
    Section* objectForKey(const std::string& title);
    const std::vector<std::string>& sectionIndexTitles() const { return mSectionIndexTitles; }
    const std::map<std::string, Section>& dictionaryOfFiles() const { return mDictOfFiles; }
    // Full paths of the sound banks; nullptr in a background model.
    const std::vector<std::string>* DLSArray() const { return mDLSArray ? &*mDLSArray : nullptr; }

    const std::string& rootPath() const { return mRootPath; }
    // The errno of the last scan of a folder model that could not read its
    // folder (its list is empty then); 0 when it read it.
    int readError() const { return mReadError; }
    bool isRootPath() const { return mbIsRootPath; }
    bool collectsSubFolders() const { return mbCollectSubFolders; }
    bool isOnSecondaryThread() const { return mbOnSecondaryThread; }
    bool isScanningInBackground() const;

    // One scan on the calling thread (the main thread).
    void setupDictionaryOfFiles();
    // A scan on a background queue; dropped while one of this model runs.
    void collectFilesOnSecondaryThread_PostUpdateNotification(bool post);

private:
    struct ScanResult {
        std::map<std::string, Section> sections;
        std::optional<std::vector<std::string>> soundBanks;
        int readError = 0;
    };

    ORVFilesDataModel(std::string folder, bool onSecondaryThread, bool collectSubFolders);
    void observeRescans();
    void rescanFilesNotification(const void* object);
    // Reads only what does not change after creation, so it runs on any thread.
    ScanResult scan(const FilesListSettings& settings) const;
    void install(ScanResult result);
    void postUpdatedNotification() const;

    std::vector<std::string> mSectionIndexTitles;
    std::map<std::string, Section> mDictOfFiles;
    std::optional<std::vector<std::string>> mDLSArray;
    int mReadError = 0;
    const std::string mRootPath;
    const bool mbIsRootPath;
    const bool mbCollectSubFolders;
    const bool mbOnSecondaryThread;
    fnd::ObserverToken mRescanObserver;
};

// The section an entry is filed under: "A" to "Z" by the first character, "#" for anything else.
std::string SectionTitleForName(const std::string& name);
// The sort of one section: folders first, then by file name or sequence name as `fileDisplayType` says.
bool CompareFileEntries(const NamePlusAdd& a, const NamePlusAdd& b, int fileDisplayType);
