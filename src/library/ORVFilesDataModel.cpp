/*
 * Lists the songs and folders under one path and groups them into sections A to Z and "#". A scan
 * builds a complete result apart from the lists on show, and install then moves it into them.
 * Depending on how the model was made, the scan runs at once on the calling thread, or on a global
 * queue with the install on the main queue. A rescan notification repeats the work the same way,
 * and observers are told when the new lists are in place.
 */
#include "library/ORVFilesDataModel.h"

#include "library/FileListing.h"
#include "library/LibraryPaths.h"
#include "library/SequenceNameText.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "engine/EngineSettings.h"
#include "shell/AppSettings.h"
#include "songmodel/MidiFileProbe.h"
#include "songmodel/MusicNames.h"
#include "songmodel/TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <set>

namespace {

constexpr int32_t kSequenceNameBufferSize = 100;
constexpr int kSequenceNamesOnly = 3;   // FileDisplayType: sorted by file name, names still read

// Models whose background scan runs; main thread only.
std::set<const ORVFilesDataModel*> gModelsBeingScanned;

// Copies into the entry what the scan found and the settings ask for. The section name arrives as
// the file name and is replaced by the decoded sequence name, except in type 3, so that in types 1
// and 2 a song lands under the letter it is sorted by. A name that decodes to nothing leaves the
// file name in charge.
void ApplyQuickScan(NamePlusAdd& entry, const SongQuickScan& scan, const FilesListSettings& settings,
                    ORVConvertToUTF8& converter, bool converterOpen, std::string& sectionName)
{
    if (settings.displayBPMKeySignature != 0) {
        // The tempo is held in hundredths: 12000 is shown as "120 BPM".
        if (scan.found & kMidiInfoTempo) entry.setBpm(std::to_string(scan.tempo / 100) + " BPM");
        if (scan.found & kMidiInfoKey) entry.setKey(KeySignatureName(scan.sharps, scan.minor));
    }
    if (settings.fileDisplayType != 0 && (scan.found & kMidiInfoName) && !scan.sequenceName.empty()) {
        std::string sequenceName = DecodeSequenceName(converter, converterOpen, scan.sequenceName.c_str());
        if (!sequenceName.empty()) {
            if (settings.fileDisplayType != kSequenceNamesOnly) sectionName = sequenceName;
            entry.setSequenceName(std::move(sequenceName));
        }
    }
}

void finalSortOfFiles(std::map<std::string, ORVFilesDataModel::Section>& sections, int fileDisplayType)
{
    for (auto& [title, section] : sections) {
        // Two entries of the same kind tie only when the compared names are identical, as with one
        // file name in two subfolders; the stable sort then keeps the order of the listing.
        std::stable_sort(section.begin(), section.end(), [&](const auto& a, const auto& b) {
            return CompareFileEntries(*a, *b, fileDisplayType);
        });
    }
}

// The order here is the order of the sections, which the map cannot give, since "#" sorts before
// "A" there. "#" must stay last because keyForSection falls back on the last title.
const std::vector<std::string>& SectionTitles()
{
    static const std::vector<std::string> titles = [] {
        std::vector<std::string> t;
        for (char c = 'A'; c <= 'Z'; ++c) t.emplace_back(1, c);
        t.emplace_back("#");
        return t;
    }();
    return titles;
}

}  // namespace

FilesListSettings FilesListSettings::current()
{
    // The settings in memory: the defaults file is written only when the
    // program resigns active, so it can be behind what the user just chose.
    FilesListSettings settings;
    settings.showAllFiles = gShowAllFiles;
    settings.fileDisplayType = gFileDisplayType;
    settings.displayBPMKeySignature = gDisplayBPMKeySignature;
    settings.characterEncoding = gCharacterEncoding;
    return settings;
}

std::string SectionTitleForName(const std::string& name)
{
    if (name.empty()) return "#";
    const unsigned char first = static_cast<unsigned char>(name.front());
    // "anna" goes to "A", "12 bars" and "élan" to "#". Testing for ASCII first keeps the locale
    // from calling another byte a letter and yielding a title that has no section.
    if (first < 0x80 && std::isalpha(first)) return std::string(1, static_cast<char>(std::toupper(first)));
    return "#";
}

bool CompareFileEntries(const NamePlusAdd& a, const NamePlusAdd& b, int fileDisplayType)
{
    // Folders come first, but only within their section, since sections are filled by letter
    // before they are sorted.
    if (a.isFolder() != b.isFolder()) return a.isFolder();
    if (fileDisplayType == 1 || fileDisplayType == 2) {
        // A song without a sequence name takes part with its file name, so named and unnamed songs
        // mix in one order.
        const std::string& left = a.sequenceName().empty() ? a.fileName() : a.sequenceName();
        const std::string& right = b.sequenceName().empty() ? b.fileName() : b.sequenceName();
        return CompareNamesCaseInsensitive(left, right) < 0;
    }
    return CompareNamesCaseInsensitive(a.fileName(), b.fileName()) < 0;
}

// mbIsRootPath reads mRootPath because folder has been moved from by then, so mRootPath must be
// declared before it in the class. Every section is created here, so lookups succeed even before
// the first scan has ended.
ORVFilesDataModel::ORVFilesDataModel(std::string folder, bool onSecondaryThread, bool collectSubFolders)
    : mSectionIndexTitles(SectionTitles()),
      mRootPath(std::move(folder)),
      mbIsRootPath(mRootPath == fnd::Sandbox::documentsPath()),
      mbCollectSubFolders(collectSubFolders),
      mbOnSecondaryThread(onSecondaryThread)
{
    for (const auto& title : mSectionIndexTitles) mDictOfFiles[title];
}

ORVFilesDataModel::~ORVFilesDataModel() = default;

std::shared_ptr<ORVFilesDataModel> ORVFilesDataModel::initWithPath(const std::string& folder)
{
    std::shared_ptr<ORVFilesDataModel> model(new ORVFilesDataModel(folder, false, false));
    model->observeRescans();
    model->setupDictionaryOfFiles();
    return model;
}

std::shared_ptr<ORVFilesDataModel> ORVFilesDataModel::initWithDocumentsFolderContent()
{
    auto model = initWithPath(fnd::Sandbox::documentsPath());
    std::weak_ptr<ORVFilesDataModel> weak = model;
    // The post waits for the main run loop, which gives the caller time to receive the model and
    // start observing. The weak pointer lets a model dropped meanwhile go without a post.
    fnd::RunLoop::main().performAfter(0, [weak] {
        if (auto alive = weak.lock()) alive->postUpdatedNotification();
    });
    return model;
}

std::shared_ptr<ORVFilesDataModel> ORVFilesDataModel::initWithPathOnSecondaryThread(const std::string& folder,
                                                                                   bool collectSubFolders)
{
    std::shared_ptr<ORVFilesDataModel> model(new ORVFilesDataModel(folder, true, collectSubFolders));
    model->observeRescans();
    // Returns while the scan is still running, with all sections empty. Passing false means that
    // this first scan ends with the search notification alone, not the updated one.
    model->collectFilesOnSecondaryThread_PostUpdateNotification(false);
    return model;
}

void ORVFilesDataModel::observeRescans()
{
    mRescanObserver = fnd::NotificationCenter::defaultCenter().addObserver(
        kRescanFilesNotification, nullptr,
        [this](const fnd::Notification& notification) { rescanFilesNotification(notification.object); });
}

void ORVFilesDataModel::rescanFilesNotification(const void* object)
{
    // A notification without an object is meant for every model, one with an object for that model
    // alone.
    if (object != nullptr && object != this) return;
    if (mbOnSecondaryThread) {
        collectFilesOnSecondaryThread_PostUpdateNotification(true);
    } else {
        setupDictionaryOfFiles();
        postUpdatedNotification();
    }
}

const std::string& ORVFilesDataModel::keyForSection(int index) const
{
    if (index < 0 || index >= kNumSections) return mSectionIndexTitles.back();
    return mSectionIndexTitles[static_cast<size_t>(index)];
}

// Null for an unknown title. install fills the same Section objects again, so a pointer kept
// across a rescan shows the new entries, and row numbers taken earlier no longer fit.
const ORVFilesDataModel::Section* ORVFilesDataModel::objectForKey(const std::string& title) const
{
    auto it = mDictOfFiles.find(title);
    return it == mDictOfFiles.end() ? nullptr : &it->second;
}

ORVFilesDataModel::Section* ORVFilesDataModel::objectForKey(const std::string& title)
{
    auto it = mDictOfFiles.find(title);
    return it == mDictOfFiles.end() ? nullptr : &it->second;
}

bool ORVFilesDataModel::isScanningInBackground() const
{
    return gModelsBeingScanned.contains(this);
}

// Reads only the settings passed in and members set by the constructor, and changes nothing in the
// model. That is what lets it run on another thread while the main thread reads the sections; keep
// mDictOfFiles out of it.
ORVFilesDataModel::ScanResult ORVFilesDataModel::scan(const FilesListSettings& settings) const
{
    ScanResult result;
    const bool quickScan = settings.fileDisplayType != 0 || settings.displayBPMKeySignature != 0;
    std::vector<std::string> listed;
    // A folder's listing scans its songs as it checks their headers; the tree's are scanned below.
    std::vector<std::optional<SongQuickScan>> listedScans;
    if (mbCollectSubFolders) {
        listed = recursivelyCreateSortedMidiFileList(mRootPath);
    } else {
        // Present, though perhaps empty, for a single folder even when reading it fails; a model
        // that collects subfolders leaves it unset.
        result.soundBanks.emplace();
        fnd::FileError error;
        if (auto folder = createSortedFileListAndCollectDLSFiles(mRootPath, settings.showAllFiles, mbIsRootPath, quickScan, &error)) {
            listed = std::move(folder->entries);
            listedScans = std::move(folder->scans);
            *result.soundBanks = std::move(folder->soundBanks);
        } else {
            // A failure that carries no code is recorded as EIO, so that it does not look like
            // success.
            result.readError = error.code ? error.code : EIO;
        }
    }
    for (const auto& title : mSectionIndexTitles) result.sections[title];

    // The quick scans read a file each, on several threads; each thread converts names with a converter of its own.
    struct Scanned {
        std::shared_ptr<NamePlusAdd> entry;
        std::string sectionName;
    };
    // Sized beforehand so that each job writes its own slot: no lock is needed, and the listing's
    // order survives whichever thread finishes first.
    std::vector<Scanned> scanned(listed.size());
    fnd::DispatchApply(listed.size(), [&](size_t i) {
        thread_local std::unique_ptr<ORVConvertToUTF8> converter;
        thread_local int converterEncoding = -1;
        thread_local bool converterOpen = false;
        SplitEntry split = extractFilenameAndMore(listed[i]);
        auto entry = std::make_shared<NamePlusAdd>(split.fileName);
        entry->setIsFolder(split.isFolder);
        entry->setParentFolder(split.parentFolder);
        std::string sectionName = split.fileName;
        if (!split.isFolder && quickScan) {
            // The converter stays with its thread after this scan, so a later scan with another
            // encoding must replace it. The starting value of -1 goes with there being no
            // converter yet.
            if (!converter || converterEncoding != settings.characterEncoding) {
                converter = std::make_unique<ORVConvertToUTF8>(kSequenceNameBufferSize);
                converterOpen = converter->Open(settings.characterEncoding);
                converterEncoding = settings.characterEncoding;
            }
            std::optional<SongQuickScan> scan;
            // The folder's scans run parallel to its entries, index by index. An empty one is
            // taken as it is and the file is not read again; for a tree the list is empty, so each
            // song is read below.
            if (i < listedScans.size()) {
                scan = std::move(listedScans[i]);
            } else {
                std::string path = mRootPath;
                if (!split.parentFolder.empty()) path += "/" + split.parentFolder;
                path += "/" + split.fileName;
                scan = QuickScanSong(path);
            }
            if (scan) ApplyQuickScan(*entry, *scan, settings, *converter, converterOpen, sectionName);
        }
        scanned[i] = {std::move(entry), std::move(sectionName)};
    });
    // Back on one thread, since the jobs have ended and the sections are shared. A folder is filed
    // under its own name.
    for (auto& item : scanned) result.sections[SectionTitleForName(item.sectionName)].push_back(std::move(item.entry));
    finalSortOfFiles(result.sections, settings.fileDisplayType);
    return result;
}

void ORVFilesDataModel::install(ScanResult result)
{
    // A title missing from the result yields an empty section, so old entries never linger. After
    // a failed read all sections end up empty and mReadError says why.
    for (auto& [title, section] : mDictOfFiles) section = std::move(result.sections[title]);
    mDLSArray = std::move(result.soundBanks);
    mReadError = result.readError;
}

void ORVFilesDataModel::setupDictionaryOfFiles()
{
    install(scan(FilesListSettings::current()));
}

void ORVFilesDataModel::collectFilesOnSecondaryThread_PostUpdateNotification(bool post)
{
    // One scan at a time for each model: a call during a running scan returns without posting
    // anything. The set belongs to the main thread, so this must be called there.
    if (gModelsBeingScanned.contains(this)) return;
    gModelsBeingScanned.insert(this);
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The value false announces the start of a scan, true its end.
    center.postOnMainThread({kSearchFilesDataModelNotification, this, fnd::Value(false)}, true);

    // The jobs hold the model, so it lives until its scan has ended.
    auto self = shared_from_this();
    // Taken before the job starts, so the whole scan works with one set of settings even if the
    // user changes them meanwhile.
    const FilesListSettings settings = FilesListSettings::current();
    fnd::DispatchQueue::global().async([self, settings, post] {
        auto result = std::make_shared<ScanResult>(self->scan(settings));
        // Installing on the main queue keeps the sections from changing while the main thread is
        // reading them.
        fnd::DispatchQueue::main().async([self, result, post] {
            self->install(std::move(*result));
            auto& center = fnd::NotificationCenter::defaultCenter();
            center.post(kSearchFilesDataModelNotification, self.get(), fnd::Value(true));
            if (post) self->postUpdatedNotification();
            // Removed after the posts, so isScanningInBackground still answers true while they are
            // made. self keeps the model alive until here, so the set holds no pointer to a
            // destroyed model.
            gModelsBeingScanned.erase(self.get());
        });
    });
}

void ORVFilesDataModel::postUpdatedNotification() const
{
    // The model is sent as the object, which lets observers tell one model's update from
    // another's.
    fnd::NotificationCenter::defaultCenter().post(kFilesDataModelUpdatedNotification, this);
}
