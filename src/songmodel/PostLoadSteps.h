#pragma once

// What a successful load runs once the song, its conductor lists and its end
// stand: the scan of the loaded song and the karaoke model's rebuild.
void RunPostLoadSteps();
