#include "platform/foundation/LocalNotifications.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SessionBus.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>

namespace fnd {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// A service that takes longer than this is as good as none: the line is printed.
constexpr uint64_t kAnswerTimeoutUsec = 10'000'000;

struct Sent {
    std::string body;
    uint64_t generation;   // a reply for an older generation was cancelled meanwhile
};

std::mutex gMutex;
std::vector<std::string> gPresented;
uint64_t gGeneration = 0;
uint64_t gNextKey = 1;
std::map<uint64_t, Sent> gAwaiting;      // by the key the reply callback carries
size_t gPosted = 0;                      // handed to the main loop, not yet sent
std::vector<uint32_t> gShownIds;         // the desktop's ids of what it shows now

void PrintLine(const std::string& body)
{
    std::printf("notification: %s\n", body.c_str());
    std::fflush(stdout);
}

void CloseOnDesktop(sd_bus* bus, uint32_t id)
{
    sd_bus_call_method_async(bus, nullptr, kService, kPath, kService, "CloseNotification", nullptr, nullptr, "u", id);
}

int OnNotifyAnswer(sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    const uint64_t key = reinterpret_cast<uintptr_t>(userdata);
    Sent sent;
    uint64_t generation;
    {
        std::lock_guard lock(gMutex);
        auto it = gAwaiting.find(key);
        if (it == gAwaiting.end()) return 0;
        sent = std::move(it->second);
        gAwaiting.erase(it);
        generation = gGeneration;
    }
    uint32_t id = 0;
    if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "u", &id) < 0) {
        PrintLine(sent.body);
        return 0;
    }
    if (sent.generation != generation) {
        // cancelAll() came between the call and its answer.
        if (sd_bus* bus = SessionBus::shared().connection()) CloseOnDesktop(bus, id);
        return 0;
    }
    std::lock_guard lock(gMutex);
    gShownIds.push_back(id);
    return 0;
}

// The call's slot goes with its answer, or unanswered with the connection
// (dropped, or the program ends): then the line is printed after all.
void OnCallGone(void* userdata)
{
    const uint64_t key = reinterpret_cast<uintptr_t>(userdata);
    std::string body;
    {
        std::lock_guard lock(gMutex);
        auto it = gAwaiting.find(key);
        if (it == gAwaiting.end()) return;
        body = std::move(it->second.body);
        gAwaiting.erase(it);
    }
    PrintLine(body);
}

// Main thread.
void Send(const std::string& body, uint64_t generation)
{
    sd_bus* bus = SessionBus::shared().connection();
    sd_bus_message* call = nullptr;
    int r = bus ? sd_bus_message_new_method_call(bus, &call, kService, kPath, kService, "Notify") : -1;
    // app name, replaced id, icon, summary, body, actions, hints, expiry (-1: the desktop's choice)
    if (r >= 0) r = sd_bus_message_append(call, "susssas", "Orvanta", 0u, "orvanta", "Orvanta", body.c_str(), 0);
    if (r >= 0) r = sd_bus_message_append(call, "a{sv}", 2, "desktop-entry", "s", "orvanta", "sound-name", "s", "message-new-instant");
    if (r >= 0) r = sd_bus_message_append(call, "i", -1);
    uint64_t key = 0;
    if (r >= 0) {
        std::lock_guard lock(gMutex);
        key = gNextKey++;
        gAwaiting.emplace(key, Sent{body, generation});
    }
    sd_bus_slot* slot = nullptr;
    if (r >= 0) r = sd_bus_call_async(bus, &slot, call, OnNotifyAnswer, reinterpret_cast<void*>(static_cast<uintptr_t>(key)), kAnswerTimeoutUsec);
    sd_bus_message_unref(call);
    if (r >= 0) {
        sd_bus_slot_set_destroy_callback(slot, OnCallGone);
        sd_bus_slot_set_floating(slot, 1);
        sd_bus_slot_unref(slot);
        return;
    }
    {
        std::lock_guard lock(gMutex);
        gAwaiting.erase(key);
    }
    PrintLine(body);
}

} // namespace

void LocalNotifications::presentNow(const std::string& body)
{
    uint64_t generation;
    {
        std::lock_guard lock(gMutex);
        gPresented.push_back(body);
        generation = gGeneration;
        if (!RunLoop::isMainThread()) ++gPosted;
    }
    if (RunLoop::isMainThread()) {
        Send(body, generation);
        return;
    }
    RunLoop::main().post([body, generation] {
        {
            std::lock_guard lock(gMutex);
            --gPosted;
        }
        Send(body, generation);
    });
}

void LocalNotifications::cancelAll()
{
    std::vector<uint32_t> shown;
    {
        std::lock_guard lock(gMutex);
        gPresented.clear();
        ++gGeneration;
        shown.swap(gShownIds);
    }
    if (shown.empty()) return;
    auto close = [shown] {
        if (sd_bus* bus = SessionBus::shared().connection())
            for (uint32_t id : shown) CloseOnDesktop(bus, id);
    };
    if (RunLoop::isMainThread())
        close();
    else
        RunLoop::main().post(close);
}

std::vector<std::string> LocalNotifications::presented()
{
    std::lock_guard lock(gMutex);
    return gPresented;
}

size_t LocalNotifications::awaitingAnswer()
{
    std::lock_guard lock(gMutex);
    return gAwaiting.size() + gPosted;
}

} // namespace fnd
