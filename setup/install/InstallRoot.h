#pragma once
// The folder a user chooses for the installation, made the one form every later step and
// the uninstaller take: a full local path (a drive letter and a folder of a fixed disk of
// this machine), backslashes, "." and ".." resolved, no separator at the end, short enough
// for the installation's deepest file. Anything else is refused before any work starts.
#include <string>

namespace SetupUtil {

enum class RootCheck {
    Accepted,
    Empty,     // nothing typed
    NotFull,   // relative, only a drive, or characters no folder name holds
    NotLocal,  // a network or device path, or a drive that is not a fixed disk of this machine
    TooLong,   // the installation's deepest file would not fit in MAX_PATH
    // Found on the disk (the installation folder's own checks):
    OthersMayChange,  // a folder above the installation folder that others than the
                      // administrators own or may change (a user's own folder)
    HoldsOtherFiles,  // the installation folder holds files, and is neither a previous
                      // installation nor a folder only administrators may change
};

// typed: the text as the user left it (blanks at both ends are dropped). reserve: the
// characters the installation adds below the root (the separator, the project name and the
// longest payload path). On Accepted, root is the normalised folder ("C:" for a drive's root).
RootCheck CheckInstallRoot(const std::wstring& typed, size_t reserve, std::wstring& root);

}  // namespace SetupUtil
