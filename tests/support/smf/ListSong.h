#pragma once
// A song as the file lists meet them in bulk: a name, a tempo and a key at
// the start (what the lists' quick scan reads), then a few hundred notes.

#include "support/smf/SmfBuilder.h"

namespace smf {

// Song number `index`: "Song number <index>", tempo and key varying with it.
Bytes ListSong(int index);

} // namespace smf
