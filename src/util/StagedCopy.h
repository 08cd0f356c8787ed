#pragma once
// A copy of an outside file into its place in Documents: made beside
// Documents (in the sandbox's tmp/) first, so that the folder's watchers and
// scans never see half a file, then moved into place without replacing
// anything. The source is only read.

#include "platform/foundation/FileManager.h"

#include <string>

bool CopyFileIntoPlace(const std::string& source, const std::string& destination, fnd::FileError* error);
