#pragma once

// The chord track builder's state. Only the resolution settings live here so
// far; the grid and key map come with chord detection.
class ChordGenerator {
public:
    // The user's choice: 1 chord per bar, 2 per half bar, 4 per beat, 8 per half beat.
    void SetResolution(int n)
    {
        userResolution = n;
        workingResolution = n;
    }
    void SetAutomaticResolution(bool on) { automaticResolution = on ? 1 : 0; }

    int automaticResolution = 1;
    int userResolution = 4;
    int workingResolution = 4;  // lowered when the generator chooses its own resolution
};
