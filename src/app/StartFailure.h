#pragma once
// A start that cannot go on, told where a user who started the program from
// the desktop sees it: a window of the program's own with an alert that says
// why, until its OK (or the window's close button) ends the program. The
// caller has said it on standard error too.

#include <string>

// Runs until the window has gone; with --png among the toolkit's arguments,
// until it has been pictured.
void ShowStartFailure(int argc, const char* const* argv, const std::string& title, const std::string& message);
