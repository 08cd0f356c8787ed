/*
 * Passes C strings on to the alert sink, with null turned into empty text.
 */
#include "engine/EngineAlerts.h"

#include "songmodel/SongAlerts.h"

void ShowInfoAlertFromCString(const char* text) { GetSongAlertSink().ShowInfoAlert(text ? text : ""); }

int ShowQuestionAlertFromCString(const char* text)
{
    ShowInfoAlertFromCString(text);
    return 1;
}
