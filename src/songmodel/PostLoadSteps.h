#pragma once

// What a successful load runs once the song, its conductor lists and its end
// stand: the scan of the loaded song and the karaoke model's rebuild.
struct SongChannelScan;
// `scanned`: what the reader gathered from the song's channel messages.
void RunPostLoadSteps(const SongChannelScan& scanned);
