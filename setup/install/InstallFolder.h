#pragma once
// The installation folder and the folders above it, looked at before any work: nobody but
// the administrators may change a folder that elevated tools and batch files are run from,
// nor a folder above it (or the folder could be renamed and one of someone else's put in its
// place). Program Files gives its own access list to what it holds; the drive's root and
// Program Files are taken as they are.
#include <string>

#include "setup/common/SetupContext.h"
#include "setup/install/InstallRoot.h"
#include "setup/install/PayloadExtract.h"

namespace SetupUtil {

// The folder page's look at a root the path checks accepted (nothing is changed): a folder
// above the installation folder that others may change (OthersMayChange), and an
// installation folder outside Program Files that holds files and is neither the previous
// installation nor a folder only administrators may change (HoldsOtherFiles). Accepted
// otherwise; what cannot be looked at now is left to PrepareInstallFolder.
RootCheck CheckInstallFolder(const SetupContext& context, const std::wstring& folder);

// Before anything is written: the folders above the installation folder are checked as
// above, and the missing ones made with the protected access list (FolderOpenToOthers,
// LinkFound, FolderNotProtected); a link in place of the installation folder is refused
// (LinkFound). Outside Program Files the installation folder is made, or given, the
// protected access list, and everything below it the administrators as owner and the
// folder's list, inherited (LinkFound at a link below it, FolderNotProtected); a folder
// that holds files is taken only when it is the previous installation or one only
// administrators may change (FolderHoldsOtherFiles). Done otherwise; `failedPath` names the
// folder or entry concerned.
ExtractResult PrepareInstallFolder(const SetupContext& context, const std::wstring& folder,
                                   std::wstring& failedPath);

}  // namespace SetupUtil
