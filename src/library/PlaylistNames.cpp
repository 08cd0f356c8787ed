/*
 * Turns typed text into a playlist file name or a refusal, checking it after the forbidden
 * characters are replaced.
 */
#include "library/PlaylistNames.h"

#include "library/PlaylistFile.h"
#include "platform/foundation/Localized.h"
#include "util/FileNameValidation.h"

namespace {
// A save writes ".<name>.XXXXXX" beside the file first: that name must fit too.
constexpr size_t kMaxPlaylistFileNameBytes = kMaxFileNameBytes - 8;
} // namespace

PlaylistNameCheck CheckTypedPlaylistName(std::string typed)
{
    PlaylistNameCheck check;
    // Both fields stay empty, so a caller can tell "nothing typed" from a refusal.
    if (typed.empty()) return check;
    MyValidateFilenameWithReplacementString(typed, "-");
    if (TrimmingWhiteSpace(typed).empty()) {
        check.refusal = fnd::Localized("A playlist name can not contain white space only. Please use another name.");
        return check;
    }
    std::string fileName = typed + "." + ORVPlaylist::getPathExtension();
    // Counted in bytes with the extension included, so accented letters use up more than one. The
    // 8 bytes held back are the leading "." and ".XXXXXX" of the temporary name.
    if (fileName.size() > kMaxPlaylistFileNameBytes) {
        check.refusal = fnd::Localized("This playlist name is too long. Please use a shorter name.");
        return check;
    }
    check.fileName = std::move(fileName);
    return check;
}
