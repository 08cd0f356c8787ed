#pragma once
// The sequencer thread's service of the request bytes and pending mixer
// values of PlayerState (every 11th pass).

void ServicePendingCommands();
