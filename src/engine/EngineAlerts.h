#pragma once
// The engine's information alerts: no title, the UTF-8 text and an OK button,
// shown through the alert sink the shell installs (songmodel/SongAlerts.h).

void ShowInfoAlertFromCString(const char* text);
// The same alert; a question is answered as if confirmed (returns 1).
int ShowQuestionAlertFromCString(const char* text);
