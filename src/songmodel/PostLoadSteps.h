#pragma once

// What a successful load runs once the song, its conductor lists and its end
// stand: the scan of the loaded song and the karaoke model's rebuild.
#include <cstdint>

struct SongChannelScan;
// `scanned`: what the reader gathered from the song's channel messages;
// `otherEventTracks`: a bit per track that holds anything else.
void RunPostLoadSteps(const SongChannelScan& scanned, uint64_t otherEventTracks);
