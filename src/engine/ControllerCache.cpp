/*
 * Keeps one value per channel and kept message type in a fixed table. Storing and comparing both
 * find their column through ColumnOf, so they agree on which messages count and which byte is the
 * value. That lookup needs no lock; the mutex is taken only around the table itself.
 */
#include "engine/ControllerCache.h"

#include <mutex>

namespace {

// Columns in key order (controller number), then the program.
constexpr uint8_t kKeptControllers[] = {0, 1, 7, 10, 11, 32, 91, 93};
// The elements are single bytes, so sizeof is their count: eight controllers plus the program make
// nine columns.
constexpr int kColumns = sizeof kKeptControllers + 1;
constexpr int kProgramColumn = kColumns - 1;

// The separate flag tells a stored value of 0 from an entry that was never stored or has been
// cleared.
struct CachedValue {
    uint8_t present;
    uint8_t value;
};

std::mutex gCacheMutex;
CachedValue gCache[16][kColumns];

int ControllerColumn(uint8_t controller)
{
    for (int i = 0; i < kColumns - 1; ++i)
        if (kKeptControllers[i] == controller) return i;
    return -1;
}

// The column a message is kept in, -1 when it is not kept; `value` is the
// byte that is stored.
int ColumnOf(uint8_t status, uint8_t data1, uint8_t data2, uint8_t* value)
{
    switch (status & 0xF0) {
    case 0xB0:
        *value = data2;
        return ControllerColumn(data1);
    case 0xC0:
        *value = data1;
        return kProgramColumn;
    default:
        return -1;
    }
}

} // namespace

void ClearControllerCache()
{
    std::lock_guard<std::mutex> lock(gCacheMutex);
    for (auto& channel : gCache)
        for (auto& entry : channel) entry = {};
}

void CacheControllerValue(uint8_t status, uint8_t data1, uint8_t data2)
{
    uint8_t value = 0;
    const int column = ColumnOf(status, data1, data2, &value);
    if (column < 0) return;
    std::lock_guard<std::mutex> lock(gCacheMutex);
    // For example, B3 07 64 stores 0x64 in row 3, column 2, where controller 7 sits.
    gCache[status & 0x0F][column] = {1, value};
}

bool IsControllerCached(uint8_t status, uint8_t data1, uint8_t data2)
{
    uint8_t value = 0;
    const int column = ColumnOf(status, data1, data2, &value);
    if (column < 0) return false;
    std::lock_guard<std::mutex> lock(gCacheMutex);
    const CachedValue& entry = gCache[status & 0x0F][column];
    return entry.present && entry.value == value;
}

// Channels without a stored value keep whatever the caller had in `values`, so only entries whose
// mask bit is set may be read. An unkept controller gives an empty mask.
void CollectCachedController(uint8_t controller, uint8_t values[16], uint16_t* mask)
{
    *mask = 0;
    const int column = ControllerColumn(controller);
    if (column < 0) return;
    std::lock_guard<std::mutex> lock(gCacheMutex);
    for (int channel = 0; channel < 16; ++channel) {
        if (!gCache[channel][column].present) continue;
        values[channel] = gCache[channel][column].value;
        *mask = static_cast<uint16_t>(*mask | (1u << channel));
    }
}
