/*
 * Derives the time readings from one nanosecond clock, so they share an origin and differ only in
 * unit and width. Sleeping either advances an installed virtual clock or blocks the thread. The
 * core count comes from the Linux sysfs processor folders.
 */
#include "engine/EngineClock.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <set>
#include <string>

uint64_t GetNanoseconds64() { return static_cast<uint64_t>(fnd::Clock::nowNs()); }
uint64_t GetMilliseconds64() { return GetNanoseconds64() / 1'000'000ull; }
uint32_t GetMilliseconds() { return static_cast<uint32_t>(GetMilliseconds64()); }
uint32_t GetTimerMilliseconds() { return GetMilliseconds(); }

void SleepMilliseconds(uint32_t ms)
{
    if (fnd::VirtualClock* clock = fnd::Clock::installedVirtualClock()) {
        clock->advanceMs(ms);
        return;
    }
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000L};
    // A signal can end the sleep early; nanosleep then writes the remaining time into ts, so the
    // loop waits only for the rest.
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

uint32_t GetPhysicalCPUCount()
{
    // A core is one distinct set of hardware-thread siblings; counting the sets
    // leaves hyper-threads out, as a physical-core count should.
    DIR* dir = opendir("/sys/devices/system/cpu");
    if (!dir) return 0;
    std::set<std::string> cores;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        // Accepts names such as cpu0 and cpu12, and skips cpu alone or cpufreq.
        if (name.size() < 4 || name.compare(0, 3, "cpu") != 0 || name.find_first_not_of("0123456789", 3) != std::string::npos)
            continue;
        std::string path = "/sys/devices/system/cpu/" + name + "/topology/core_cpus_list";
        FILE* f = std::fopen(path.c_str(), "r");
        if (!f) {
            path = "/sys/devices/system/cpu/" + name + "/topology/thread_siblings_list";
            f = std::fopen(path.c_str(), "r");
        }
        if (!f) continue;
        char buffer[256] = {};
        // If cpu0 and cpu4 both report "0,4", the set keeps one entry for that core.
        if (std::fgets(buffer, sizeof buffer, f)) cores.insert(buffer);
        std::fclose(f);
    }
    closedir(dir);
    return static_cast<uint32_t>(cores.size());
}
