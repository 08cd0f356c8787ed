// The whole audio export as the screens start it: a real render, a real encoder, the
// observer's calls on the main queue, and the files it leaves (or does not).
#include "engine/AudioExport.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/smf/SmfBuilder.h"
#include "support/soundbank/AudioProbe.h"
#include "support/soundbank/SoundBankBuilder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

// What one export told its observer, in order.
struct Report {
    std::vector<float> progress;
    std::vector<std::string> calls;  // "progress", "finishing", "completion"
    bool offMainThread = false;
    std::optional<AudioExportResult> result;

    AudioExportObserver observer()
    {
        auto note = [this](const char* call) {
            offMainThread |= !fnd::RunLoop::isMainThread();
            if (calls.empty() || calls.back() != call) calls.emplace_back(call);
        };
        return {[this, note](float fraction) {
                    note("progress");
                    progress.push_back(fraction);
                },
                [note] { note("finishing"); },
                [this, note](const AudioExportResult& r) {
                    note("completion");
                    result = r;
                }};
    }
};

// The largest file this process may write while it lives; writes past it fail with
// EFBIG (the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &mSaved);
        if (bytes == RLIM_INFINITY) return;
        mSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = mSaved;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        mSet = true;
    }
    ~FileSizeLimit()
    {
        if (!mSet) return;
        setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, mSignal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit mSaved{};
    void (*mSignal)(int) = SIG_DFL;
    bool mSet = false;
};

class AudioExportJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three seconds at 120 bpm of a chord on the sine.
        smf::TrackBuilder track;
        track.Tempo(0, 500000).Program(0, 0, 0).NoteOn(0, 0, 57, 90).NoteOn(0, 0, 64, 90).NoteOff(2880, 0, 57).NoteOff(0, 0, 64);
        track.EndOfTrack(0);
        smf::FileBuilder song(0, 480);
        song.Track(track);
        ASSERT_TRUE(song.WriteTo(midi_));
    }

    AudioExportRequest request(const std::string& m4a) const
    {
        AudioExportRequest request;
        request.midiPath = midi_;
        request.m4aPath = m4a;
        request.aiffFolder = sandbox_.tmp();
        request.bankPath = banks_.soundFont().string();
        return request;
    }

    static void WaitFor(const std::vector<Report*>& reports)
    {
        ASSERT_TRUE(fnd::RunLoop::main().runUntil(
            [&] { return std::all_of(reports.begin(), reports.end(), [](Report* r) { return r->result.has_value(); }); }, 60));
    }

    std::vector<std::string> names(const std::string& folder) const
    {
        std::vector<std::string> list = fnd::FileManager::contentsOfDirectory(folder).value_or(std::vector<std::string>{});
        std::sort(list.begin(), list.end());
        return list;
    }

    fndtest::TemporarySandbox sandbox_;
    soundbank::BankFolder banks_;
    std::string midi_ = fnd::Sandbox::documentsPath() + "/Song.mid";
    std::string m4a_ = fnd::Sandbox::tmpPath() + "/Song.m4a";
};

TEST_F(AudioExportJob, WritesATitledAacFileWithProgressOnTheMainQueueAndLeavesNothingElse)
{
    // A user who shares files with their group gets an export they can share.
    const mode_t usersMask = umask(002);
    struct RestoreMask {
        mode_t mask;
        ~RestoreMask() { umask(mask); }
    } restore{usersMask};
    struct Case { std::optional<std::string> title; const char* tag; };
    for (const Case& c : {Case{"Überall — 桜の歌", "Überall — 桜の歌"}, Case{std::nullopt, ""}}) {
        SCOPED_TRACE(c.tag);
        Report report;
        AudioExportRequest r = request(m4a_);
        r.title = c.title;
        AudioExport::Start(r, report.observer());
        WaitFor({&report});
        ASSERT_EQ(report.result->code, kAudioExportDone) << report.result->reason;
        EXPECT_TRUE(report.result->reason.empty());
        EXPECT_FALSE(report.offMainThread);
        EXPECT_EQ(report.calls, (std::vector<std::string>{"progress", "finishing", "completion"}));
        ASSERT_GT(report.progress.size(), 10u);
        EXPECT_TRUE(std::is_sorted(report.progress.begin(), report.progress.end()));
        EXPECT_EQ(report.progress.back(), 1.0f);
        // The temporary AIFF and the partial file are gone; the song is as it was.
        EXPECT_EQ(names(sandbox_.tmp()), std::vector<std::string>{"Song.m4a"});
        EXPECT_EQ(names(sandbox_.documents()), std::vector<std::string>{"Song.mid"});
        struct stat st{};
        ASSERT_EQ(stat(m4a_.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0664u) << "the mode of a new file of the user's";

        const std::string probe = soundbank::ProbeAudio(m4a_);
        if (probe.empty()) GTEST_SKIP() << "ffprobe is not installed";
        EXPECT_EQ(soundbank::ProbeValue(probe, "codec_name"), "aac");
        EXPECT_EQ(soundbank::ProbeValue(probe, "profile"), "LC");
        EXPECT_EQ(soundbank::ProbeValue(probe, "sample_rate"), "44100");
        EXPECT_EQ(soundbank::ProbeValue(probe, "channels"), "2");
        EXPECT_EQ(soundbank::ProbeValue(probe, "TAG:title"), c.tag);
        // Three seconds of song and the ring-out after it.
        const double seconds = std::stod(soundbank::ProbeValue(probe, "duration"));
        EXPECT_GT(seconds, 3.0);
        EXPECT_LT(seconds, 7.0);
    }
}

// An earlier file at the place stays until a complete export replaces it; a failure says
// what happened (no guess at the bank when the disk refused the audio), naming the song's
// audio file and never a file the export only passes through; a cancel or a failure
// leaves no file of its own.
TEST_F(AudioExportJob, AnEarlierFileIsReplacedOnlyByACompleteExport)
{
    ASSERT_TRUE(fnd::WriteFileAtomically(m4a_, "earlier"));
    struct Case {
        const char* name;
        std::string AudioExportRequest::*field;
        std::string value;
        int code;
        std::string reason;
        rlim_t fileSizeLimit = RLIM_INFINITY;
    };
    const std::string audioFile = "the audio file of \"Song.mid\"";
    const Case cases[] = {
        {"missing bank", &AudioExportRequest::bankPath, banks_.file("missing.sf2").string(), kAudioExportRenderFailed,
         "cannot read the sound bank \"" + banks_.file("missing.sf2").string() + "\": " + std::strerror(ENOENT)},
        {"no bank", &AudioExportRequest::bankPath, midi_, kAudioExportRenderFailed,
         "the sound bank \"Song.mid\" is neither a SoundFont 2 bank nor a DLS bank that can be read"},
        {"not a song", &AudioExportRequest::midiPath, banks_.soundFont().string(), kAudioExportRenderFailed,
         "\"test.sf2\" is missing or not a Standard MIDI File"},
        {"no such folder", &AudioExportRequest::m4aPath, sandbox_.home() + "/gone/Song.m4a", kAudioExportNotCreatable,
         "cannot create " + audioFile + ": " + std::strerror(ENOENT)},
        {"no AIFF folder", &AudioExportRequest::aiffFolder, sandbox_.home() + "/gone", kAudioExportRenderFailed,
         "cannot create " + audioFile + ": " + std::strerror(ENOENT)},
        // Files may not grow past 64 KiB, as a full disk stops them: the system says why.
        {"a disk that takes no more", &AudioExportRequest::aiffFolder, sandbox_.tmp(), kAudioExportRenderFailed,
         "cannot write " + audioFile + ": " + std::strerror(EFBIG), 64 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioExportRequest r = request(m4a_);
        r.*c.field = c.value;
        Report report;
        testing::internal::CaptureStderr();
        {
            FileSizeLimit limit(c.fileSizeLimit);
            AudioExport::Start(r, report.observer());
            WaitFor({&report});
        }
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(report.result->code, c.code);
        EXPECT_EQ(report.result->reason, c.reason);
        EXPECT_NE(log.find(report.result->reason), std::string::npos) << log;
        EXPECT_EQ(std::count(report.calls.begin(), report.calls.end(), "finishing"), 0);
        EXPECT_EQ(report.calls.back(), "completion");
    }
    {
        Report report;
        AudioExport::Start(request(m4a_), report.observer())->cancel();
        WaitFor({&report});
        EXPECT_EQ(report.result->code, kAudioExportCancelled);
        EXPECT_TRUE(report.result->reason.empty());
        EXPECT_EQ(report.calls, std::vector<std::string>{"completion"});  // nothing after a cancel but the end
    }
    std::string bytes;
    ASSERT_TRUE(fnd::ReadWholeFile(m4a_, bytes));
    EXPECT_EQ(bytes, "earlier");
    EXPECT_EQ(names(sandbox_.tmp()), std::vector<std::string>{"Song.m4a"});

    Report report;
    AudioExport::Start(request(m4a_), report.observer());
    WaitFor({&report});
    ASSERT_EQ(report.result->code, kAudioExportDone);
    ASSERT_TRUE(fnd::ReadWholeFile(m4a_, bytes));
    EXPECT_GT(bytes.size(), 10000u);
}

TEST_F(AudioExportJob, ACancelStopsOnlyItsOwnExport)
{
    // The same song twice at once, to the same place and to another: each its own files.
    const std::string other = sandbox_.documents() + "/Song.m4a";
    Report kept, cancelled, elsewhere;
    std::shared_ptr<AudioExport> first = AudioExport::Start(request(m4a_), kept.observer());
    std::shared_ptr<AudioExport> second = AudioExport::Start(request(m4a_), cancelled.observer());
    AudioExport::Start(request(other), elsewhere.observer());
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !cancelled.progress.empty(); }, 60));
    second->cancel();
    WaitFor({&kept, &cancelled, &elsewhere});
    EXPECT_EQ(kept.result->code, kAudioExportDone) << kept.result->reason;
    EXPECT_EQ(elsewhere.result->code, kAudioExportDone) << elsewhere.result->reason;
    EXPECT_EQ(cancelled.result->code, kAudioExportCancelled);
    EXPECT_FALSE(first->isCancelled());
    EXPECT_EQ(std::count(cancelled.calls.begin(), cancelled.calls.end(), "finishing"), 0);
    EXPECT_EQ(names(sandbox_.tmp()), std::vector<std::string>{"Song.m4a"});
    EXPECT_EQ(names(sandbox_.documents()), (std::vector<std::string>{"Song.m4a", "Song.mid"}));
}

TEST_F(AudioExportJob, ExportToDeviceReplacesTheEarlierFileAndKeepsItWhenTheMoveFails)
{
    const std::string documents = sandbox_.documents();
    ASSERT_TRUE(fnd::WriteFileAtomically(documents + "/Song.m4a", "earlier"));
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(MoveAudioExportIntoFolder(m4a_, documents, &error));  // nothing exported yet
    EXPECT_NE(testing::internal::GetCapturedStderr().find("moveItemAtPath failed"), std::string::npos);
    EXPECT_NE(error.find("Song.m4a"), std::string::npos) << error;
    std::string bytes;
    ASSERT_TRUE(fnd::ReadWholeFile(documents + "/Song.m4a", bytes));
    EXPECT_EQ(bytes, "earlier");

    ASSERT_TRUE(fnd::WriteFileAtomically(m4a_, "new"));
    ASSERT_TRUE(MoveAudioExportIntoFolder(m4a_, documents, &error)) << error;
    ASSERT_TRUE(fnd::ReadWholeFile(documents + "/Song.m4a", bytes));
    EXPECT_EQ(bytes, "new");
    EXPECT_TRUE(names(sandbox_.tmp()).empty());
    EXPECT_EQ(names(documents), (std::vector<std::string>{"Song.m4a", "Song.mid"}));
}

}  // namespace
