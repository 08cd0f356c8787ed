/*
 * Recognises and reads the settings meta event at the cache's current position. IsSongSettingsMeta
 * peeks at the identifier and steps back, so a read that follows starts at the first data byte
 * again. ReadSongSettingsMeta does not compare the identifier itself, so the peek must have
 * matched first.
 */
#include "songmodel/SongSettingsMeta.h"

#include <cstring>

#include "songmodel/MidiFileReading.h"
#include "songmodel/RWCache.h"

bool IsSongSettingsMeta(CRWCache& cache, int64_t length)
{
    // Too short for the identifier, so the cache is not touched.
    if (length <= 2) return false;
    uint8_t identifier[3];
    cache.Read(identifier, 3);
    cache.StepBack(3);
    return std::memcmp(identifier, kSongSettingsIdentifier, 3) == 0;
}

// Fields are read in order, each only when it is whole; a field cut short
// means the event was cut there, so the rest is skipped unread.
int64_t ReadSongSettingsMeta(CRWCache& cache, int64_t length, SongSettingsMeta& result)
{
    // The bytes not yet claimed by a field. With a length of 20, the fields up to the loop flag
    // bring it to 4, the 16 mutes no longer fit, and the last 4 bytes are skipped.
    int64_t left = length;
    auto whole = [&](int64_t n) {
        if (left < n) return false;
        left -= n;
        return true;
    };
    uint8_t identifier[3];
    uint8_t tag[4];
    if (left > 3 && whole(3)) {
        cache.Read(identifier, 3);
        if (whole(4)) {
            cache.Read(tag, 4);
            if (std::memcmp(tag, kSongSettingsTag, 4) == 0 && whole(8)) {
                result.loopStart = ReadBigEndian32(cache);
                result.loopEnd = ReadBigEndian32(cache);
                result.loopPointsPresent = true;
                if (whole(1)) {
                    result.loopFlag = cache.ReadByte();
                    result.loopFlagPresent = true;
                    if (whole(16)) {
                        cache.Read(result.mutes, 16);
                        result.mutesPresent = true;
                        if (whole(2)) {
                            result.transpose = ReadBigEndian16(cache);
                            result.transposePresent = true;
                        }
                    }
                }
            }
        }
    }
    cache.Skip(left);
    return length;
}
