#include "platform/foundation/LocalNotifications.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SessionBus.h"
#include "support/foundation/PrivateSessionBus.h"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace {

using fnd::LocalNotifications;
using fnd::SessionBus;

// A desktop notification service of the test's own, on its own connection and
// thread: it records what it is asked to show and close, and answers unless
// told to stay silent.
class NotificationService {
public:
    struct Notice {
        std::string app, icon, summary, body;
        std::map<std::string, std::string> hints;   // the text-valued ones
    };

    // The object and the name are registered before the peer's thread starts, so a call cannot
    // arrive before its handler is there, and mReady is not written while that thread runs.
    // Without a connection the constructor returns early and ready() stays false, which the tests
    // assert on.
    explicit NotificationService(const std::string& address, bool answers = true) : mAnswers(answers), mPeer(address)
    {
        if (!mPeer.connected()) return;
        // The last argument comes back as "self" in the static handlers.
        sd_bus_add_object_vtable(mPeer.bus(), nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications", kVtable, this);
        mReady = sd_bus_request_name(mPeer.bus(), "org.freedesktop.Notifications", 0) >= 0;
        mPeer.start();
    }

    bool ready() const { return mReady; }
    // Returns a copy made under the lock, because Notify appends on the peer's thread while the
    // test looks on from the main one.
    std::vector<Notice> notices() const
    {
        std::lock_guard lock(mMutex);
        return mNotices;
    }
    std::vector<uint32_t> closed() const
    {
        std::lock_guard lock(mMutex);
        return mClosed;
    }

private:
    // Reads the arguments in the order of the signature "susssasa{sv}i"; the reading position
    // moves along the message, so what is not wanted has to be skipped. The final integer is left
    // unread.
    static int Notify(sd_bus_message* m, void* self, sd_bus_error*)
    {
        auto* service = static_cast<NotificationService*>(self);
        Notice notice;
        const char *app, *icon, *summary, *body;
        uint32_t replaces;
        sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body);
        // Copies the text, since the pointers belong to the message and end with it.
        notice = {app, icon, summary, body, {}};
        sd_bus_message_skip(m, "as");
        sd_bus_message_enter_container(m, 'a', "{sv}");
        while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
            const char* key;
            sd_bus_message_read(m, "s", &key);
            const char* contents = nullptr;
            // Looks at the type inside the variant without moving on. Text is kept as a hint;
            // another type is skipped whole, or the next entry would be read from the wrong place.
            sd_bus_message_peek_type(m, nullptr, &contents);
            const char* text;
            if (contents && std::string(contents) == "s" && sd_bus_message_read(m, "v", "s", &text) >= 0)
                notice.hints[key] = text;
            else
                sd_bus_message_skip(m, "v");
            sd_bus_message_exit_container(m);
        }
        sd_bus_message_exit_container(m);
        uint32_t id;
        {
            std::lock_guard lock(service->mMutex);
            service->mNotices.push_back(notice);
            // The count is taken after the push, so the first notice gets 101 and the second 102.
            // Taking it under the lock keeps the number in step with the record.
            id = static_cast<uint32_t>(service->mNotices.size()) + 100;
        }
        // A positive return tells sd-bus that the call was handled. With zero it would go on
        // looking for a handler and end by sending an error, and the caller would have its answer.
        if (!service->mAnswers) return 1;   // the call waits for an answer that never comes
        return sd_bus_reply_method_return(m, "u", id);
    }
    static int Close(sd_bus_message* m, void* self, sd_bus_error*)
    {
        auto* service = static_cast<NotificationService*>(self);
        uint32_t id;
        sd_bus_message_read(m, "u", &id);
        {
            std::lock_guard lock(service->mMutex);
            service->mClosed.push_back(id);
        }
        return sd_bus_reply_method_return(m, "");
    }
    // sd-bus keeps a pointer to this table rather than a copy, so it has static storage.
    static constexpr sd_bus_vtable kVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", Notify, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("CloseNotification", "u", "", Close, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };

    // Constant after construction, so the peer's thread reads it without the lock.
    const bool mAnswers;
    bool mReady = false;
    mutable std::mutex mMutex;
    std::vector<Notice> mNotices;
    std::vector<uint32_t> mClosed;
    fndtest::BusPeer mPeer;   // last: its thread ends before what it records goes
};

// Pumps the main loop until the condition holds or the time is up, and tells which. Replies are
// dispatched in this loop, so merely sleeping would never see them.
bool RunUntil(const std::function<bool()>& done, double seconds = 5) { return fnd::RunLoop::main().runUntil(done, seconds); }

class SessionBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a bus.
        ASSERT_FALSE(bus.address().empty()) << bus.error();
        LocalNotifications::cancelAll();
    }
    void TearDown() override { LocalNotifications::cancelAll(); }

    fndtest::PrivateSessionBus bus;
};

TEST(SessionBusAbsent, TheProgramGoesOnAndSaysSoOnceAndNoticesArePrinted)
{
    fndtest::NoSessionBus none;
    LocalNotifications::cancelAll();
    ::testing::internal::CaptureStderr();
    // Asked twice on purpose: the second call must return null again without adding a second line
    // to the captured text.
    EXPECT_EQ(SessionBus::shared().connection(), nullptr);
    EXPECT_EQ(SessionBus::shared().connection(), nullptr);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "session bus: cannot connect (No such file or directory); media keys, the desktop's media controls "
                    "and desktop notifications are off\n");

    ::testing::internal::CaptureStdout();
    LocalNotifications::presentNow("Idle for 2 minutes.");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "notification: Idle for 2 minutes.\n") << "printed at once";
    EXPECT_EQ(LocalNotifications::awaitingAnswer(), 0u);
    LocalNotifications::cancelAll();
}

TEST_F(SessionBusTest, ANoticeReachesTheDesktopServiceFromAnyThreadAndCancellingClosesIt)
{
    NotificationService service(bus.address());
    ASSERT_TRUE(service.ready());
    ::testing::internal::CaptureStdout();
    LocalNotifications::presentNow("No MIDI events has arrived for the last 2 minutes.");
    // Joining at once fixes the order of the two notices, which the indexes and the ids 101 and
    // 102 below rely on.
    std::thread([] { LocalNotifications::presentNow("From the receive thread."); }).join();
    // Waits for the answers as well as the arrivals, because the ids that cancelAll closes are
    // chosen by the service and come back in its replies.
    EXPECT_TRUE(RunUntil([&] { return service.notices().size() == 2 && LocalNotifications::awaitingAnswer() == 0; }));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no line while the desktop shows it";

    const auto notices = service.notices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].app, "Orvanta");
    EXPECT_EQ(notices[0].summary, "Orvanta");
    EXPECT_EQ(notices[0].body, "No MIDI events has arrived for the last 2 minutes.");
    EXPECT_EQ(notices[0].hints.at("desktop-entry"), "orvanta");
    EXPECT_EQ(notices[1].body, "From the receive thread.");
    EXPECT_EQ(LocalNotifications::presented().size(), 2u);

    LocalNotifications::cancelAll();
    EXPECT_TRUE(RunUntil([&] { return service.closed().size() == 2; }));
    EXPECT_EQ(service.closed(), (std::vector<uint32_t>{101, 102}));
}

TEST_F(SessionBusTest, WithoutANotificationServiceTheNoticeIsPrinted)
{
    // Shows that the bus itself is up, so the line printed below is due to the missing service
    // alone.
    ASSERT_NE(SessionBus::shared().connection(), nullptr);
    ::testing::internal::CaptureStdout();
    LocalNotifications::presentNow("Nobody listens.");
    // The failure is known only once the loop runs; until then the notice counts as waiting and is
    // not printed.
    EXPECT_EQ(LocalNotifications::awaitingAnswer(), 1u);
    EXPECT_TRUE(RunUntil([] { return LocalNotifications::awaitingAnswer() == 0; }));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "notification: Nobody listens.\n");
}

TEST_F(SessionBusTest, ACallThatIsNeverAnsweredTimesOutOnTheMainLoop)
{
    NotificationService silent(bus.address(), false);
    ASSERT_TRUE(silent.ready());
    // The call is made by hand on the shared connection, to set a short time-out and to see the
    // error that comes back.
    sd_bus* connection = SessionBus::shared().connection();
    ASSERT_NE(connection, nullptr);
    sd_bus_message* call = nullptr;
    sd_bus_message_new_method_call(connection, &call, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                   "org.freedesktop.Notifications", "Notify");
    // The two zeros after the body are the lengths of an empty action list and an empty hint
    // dictionary; -1 fills the final integer.
    sd_bus_message_append(call, "susssasa{sv}i", "t", 0u, "", "s", "b", 0, 0, -1);
    std::string error;
    // It captures nothing, so it converts to the plain function pointer sd-bus takes; the string
    // to fill arrives through the user pointer.
    auto answered = [](sd_bus_message* reply, void* user, sd_bus_error*) {
        const sd_bus_error* e = sd_bus_message_get_error(reply);
        *static_cast<std::string*>(user) = e ? e->name : "answered";
        return 0;
    };
    sd_bus_slot* slot = nullptr;
    // The time-out is in microseconds: 300'000 is 0.3 seconds. The bounds below allow 0.25 to 1.5
    // seconds, well under the 5 seconds after which RunUntil gives up.
    ASSERT_GE(sd_bus_call_async(connection, &slot, call, answered, &error, 300'000), 0);
    // The connection holds its own reference to the queued message.
    sd_bus_message_unref(call);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(RunUntil([&] { return !error.empty(); }));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(error, "org.freedesktop.DBus.Error.NoReply");
    EXPECT_GT(waited, 0.25);
    EXPECT_LT(waited, 1.5) << "the loop woke for the time-out, not for something else";
    sd_bus_slot_unref(slot);
}

TEST_F(SessionBusTest, WhenTheBusGoesAwayWaitingNoticesArePrintedAndTheLossIsSaidOnce)
{
    NotificationService silent(bus.address(), false);
    ASSERT_TRUE(silent.ready());
    ASSERT_NE(SessionBus::shared().connection(), nullptr);
    LocalNotifications::presentNow("Waiting for an answer.");
    // Once the service has recorded the notice, the call is known to be out and unanswered, which
    // is the state the loss of the bus must find.
    EXPECT_TRUE(RunUntil([&] { return silent.notices().size() == 1; }));

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    bus.kill();
    // The loss is noticed while the loop runs, and the waiting notice is printed by the time the
    // connection counts as gone.
    EXPECT_TRUE(RunUntil([] { return !SessionBus::shared().isConnected(); }));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "notification: Waiting for an answer.\n");
    EXPECT_NE(err.find("session bus: the connection was lost"), std::string::npos) << err;
    EXPECT_EQ(LocalNotifications::awaitingAnswer(), 0u);

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(SessionBus::shared().connection(), nullptr) << "no second try";
    ::testing::internal::CaptureStdout();
    // With the connection gone this prints at once, without a turn of the loop.
    LocalNotifications::presentNow("Later.");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "notification: Later.\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "said once";
}

} // namespace
