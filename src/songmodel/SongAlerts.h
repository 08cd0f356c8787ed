#pragma once
// The song model's alerts. The song model knows no screens: it hands each text
// to an alert sink that the shell installs at start-up to show an information
// alert with one OK button. Until then (tools, tests, a headless run) the
// headless sink records every text and prints it on standard error.

#include <string>
#include <vector>

class SongAlertSink {
public:
    virtual ~SongAlertSink() = default;
    // One information alert, no title, the UTF-8 text, one OK button.
    virtual void ShowInfoAlert(const std::string& text) = 0;
};

// nullptr puts the headless sink back. The sink must outlive its installation.
void SetSongAlertSink(SongAlertSink* sink);
SongAlertSink& GetSongAlertSink();

// Takes the song model's alerts in place of the installed sink while it
// lives, for a caller that tells the user of a failure in its own way; the
// sink before it is put back at its end. Main thread.
class SongAlertCapture final : public SongAlertSink {
public:
    SongAlertCapture();
    ~SongAlertCapture() override;
    SongAlertCapture(const SongAlertCapture&) = delete;
    SongAlertCapture& operator=(const SongAlertCapture&) = delete;

    void ShowInfoAlert(const std::string& text) override { texts_.push_back(text); }
    const std::vector<std::string>& Texts() const { return texts_; }

private:
    SongAlertSink* previous_;
    std::vector<std::string> texts_;
};

// What the headless sink has been given, oldest first.
std::vector<std::string> RecordedSongAlerts();
void ClearRecordedSongAlerts();

// Message type bits that ask a question; every type the song model passes (3, 5)
// is an information alert.
inline constexpr int kMessageBoxQuestionMask = 0x70;

// Shows `text` through the sink. A question type shows the same alert and
// returns 1; an information alert returns -1. Owner and caption are not used.
int ShowMessageBox(void* owner, const char* text, const char* caption, int type);
