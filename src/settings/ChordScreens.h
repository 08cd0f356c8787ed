#pragma once
// "Chord Display": which chords the lyrics views show and how chord names are
// written, with the number of chords per row and the way into chord
// detection; "Auto Detect Chords": chord detection from the notes with its
// resolution. Both belong to the player screen's options, whose setters
// rebuild the loaded song's lyrics and chords.

#include "settings/OptionRowsScreen.h"

#include <memory>

class OptionPlayerScreen;

std::shared_ptr<OptionRowsScreen> MakeChordDisplayScreen(OptionPlayerScreen& player);
std::shared_ptr<OptionRowsScreen> MakeAutoChordScreen(OptionPlayerScreen& player);
