#pragma once
// For fuzzers that feed their input to the load as a file:
//
//   extern "C" int LLVMFuzzerInitialize(int*, char***) { InitFuzzLoad("fuzz.mid"); return 0; }
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
//   {
//       if (!WriteFuzzFile(data, size)) return 0;
//       if (!PLoadMIDI(nullptr, FuzzFilePath(), true, true)) return 0;
//       ...
//   }

#include <cstddef>
#include <cstdint>

// Sets up the song store, discards the song model's alerts and makes the one
// in-memory file (named fileName); aborts when either cannot be made.
void InitFuzzLoad(const char* fileName);
// Rewrites the file with the input; false when it could not be written.
bool WriteFuzzFile(const uint8_t* data, size_t size);
const char* FuzzFilePath();
