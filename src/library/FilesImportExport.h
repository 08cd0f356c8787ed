#pragma once
// The file browser's import and export buttons.
//
// Import: the document menu offers the toolkit's picker ("This Computer")
// and the WebDAV browser; a picked MIDI file is copied into the browser's
// folder, a picked sound bank into the top of Documents, and the picked
// original is never changed, moved or deleted.
//
// Export: the song of the chosen row as its MIDI file, or rendered to audio
// ("m4a", behind a progress alert with a Cancel of its own), to another
// program, to a folder through the picker, by e-mail, or (audio only) kept
// at the top of Documents ("Export to Device", replacing an earlier file of
// that name in one step). The real-time synthesiser is shut down while the
// audio renders and started again with the current bank afterwards.

class FilesViewController;

// 0 while the document menu is open for an import, 1 for an export.
extern int gDocumentPickerMode;

void ImportAction(FilesViewController& browser);
void ExportAction(FilesViewController& browser);

// Gives the file browsers' left bar the add-to-playlist, import and export
// buttons (called once at start-up, before the first browser is made).
void InstallFilesBarActions();
