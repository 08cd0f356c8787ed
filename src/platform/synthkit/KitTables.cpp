/*
 * Holds the process-wide choices of the kit: the driver and player tables in use and the default
 * bank path. A null table pointer stands for the FluidSynth table, so both getters have something
 * to return before anything is set. The pointers are atomics, while the path, being a string,
 * needs a mutex.
 */
#include "platform/synthkit/SynthKit.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace synthkit {
namespace {
std::atomic<Driver*> gDriver{nullptr};
std::atomic<Player*> gPlayer{nullptr};

constexpr const char* kDebianGeneralMidiBank = "/usr/share/sounds/sf2/default-GM.sf2";
std::mutex gBankMutex;
std::string gDefaultBank;
}  // namespace

Driver& GetDriver()
{
    Driver* driver = gDriver.load(std::memory_order_acquire);
    return driver ? *driver : FluidSynthDriver();
}

void SetDriver(Driver* driver) { gDriver.store(driver, std::memory_order_release); }

Player& GetPlayer()
{
    Player* player = gPlayer.load(std::memory_order_acquire);
    return player ? *player : FluidSynthPlayer();
}

void SetPlayer(Player* player) { gPlayer.store(player, std::memory_order_release); }

std::string DefaultBankPath()
{
    std::lock_guard lock(gBankMutex);
    // A path set by the program wins over the environment; setting an empty one brings the
    // environment lookup back.
    if (!gDefaultBank.empty()) return gDefaultBank;
    const char* fromEnvironment = std::getenv("ORV_DEFAULT_BANK");
    return fromEnvironment && *fromEnvironment ? fromEnvironment : kDebianGeneralMidiBank;
}

void SetDefaultBankPath(std::string path)
{
    std::lock_guard lock(gBankMutex);
    gDefaultBank = std::move(path);
}

}  // namespace synthkit
