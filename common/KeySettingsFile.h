#pragma once
// The format of the user's key settings file "EKeySetting.dt", shared by the driver
// and the settings program: how the file is read and written, and how the
// per-application profiles of a device section are matched to a program.
//
// Bytes: one JSON object written compactly (Json::FastWriter: members sorted by
// name, no white space, texts outside ASCII as \u escapes) without a line feed,
// followed by one NUL byte - the form of the default document in data.rs. Readers
// skip a UTF-8 byte-order mark and parse up to the first NUL. Writes go to a
// temporary file in the same folder, which then replaces the old file in one step,
// so the file is always either the old or the new one.
//
// Top-level members are model keys; each is a device section. A device section's
// "Apps" array holds application profiles, each with its program's "AppPath". A
// profile belongs to a program when the two paths are equal after white space is
// trimmed from both ends, ignoring letter case (as Windows compares paths).
#include <json/json.h>

#include <cstddef>
#include <string>

const wchar_t* const kKeySettingsFileName = L"EKeySetting.dt";
const char* const kKeySettingsMemberName = "EKeySetting.dt";

// ---- the file ------------------------------------------------------------------------------

// Reads and parses the file; false when it cannot be read or does not parse (`out` is
// then left as it was). Never throws, whatever the file holds.
bool ReadKeySettingsFile(const std::wstring& path, Json::Value& out);

// Whether a document has the file's shape: an object whose members are objects or null.
bool IsKeySettingsDocument(const Json::Value& document);

// The file's bytes for a document: compact JSON directly followed by one NUL (a
// document that is not an object is written as {}).
std::string SerializeKeySettings(const Json::Value& document);

// Writes the document's bytes over `path` (temporary file + replace). False when it
// failed; the old file is then untouched and no temporary file is left behind. The
// temporary file is `path` + "." + the writer's process id + ".tmp"
// ("EKeySetting.dt.<pid>.tmp"); only a process killed in the middle of a save leaves one.
bool WriteKeySettingsFile(const std::wstring& path, const Json::Value& document);
std::wstring KeySettingsTempPath(const std::wstring& path, unsigned long pid);

// Deletes the files "EKeySetting.dt.<pid>.tmp" directly in `folder` whose process is
// not running, as a killed writer left them: exactly that name (decimal pid), files
// only, nothing in subfolders. Returns how many were deleted.
size_t RemoveStaleKeySettingsTemps(const std::wstring& folder);

// ---- application profiles --------------------------------------------------------------------

// The trimmed "AppPath" of an "Apps" element (empty for an element without one).
std::wstring AppEntryPath(const Json::Value& entry);

// Whether `path` names the program of a profile whose trimmed path is `entryPath`:
// `path` is compared without its surrounding white space, ignoring letter case. An
// empty path names no program. Allocates nothing.
bool AppPathMatches(const std::wstring& entryPath, const std::wstring& path);
