#pragma once
// A folder only the current user can reach, under a name nobody can predict, made
// fresh (never an existing folder taken over): a place for a downloaded program
// between its download, its check and its start.
#include <string>

// Creates parent\<prefix><random> with an access list that admits only the current
// user and the system. False when it cannot be made.
bool CreatePrivateFolder(const std::wstring& parent, const std::wstring& prefix, std::wstring& created);
