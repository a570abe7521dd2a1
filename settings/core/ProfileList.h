#pragma once
// The per-application profile list of the main window's caption bar, without its
// window: which rows the profile combo shows for the current tablet's model, which one
// is selected, and what choosing, adding and deleting a profile do. The combo (on the
// window kit) builds one row per ProfileRow and calls the operations below.
//
//   rows: "所有程序" (all programs, user data the untranslated text), one row per
//         application profile in the order of the model's "Apps", then the add row while
//         fewer than kMaxProfileApps applications are listed.
//
// Bus events posted: "ConfigIndexChanged" (null) after a selection or deletion,
// "AddOneNewApp" {"app": path} after an addition. User-interface thread only.
#include <string>
#include <vector>

// The all-programs row's text and user data (translated for display only).
constexpr wchar_t kAllProgramsText[] = L"所有程序";
constexpr size_t kMaxProfileApps = 7;

enum class ProfileRowKind { AllPrograms, Application, AddApplication };

struct ProfileRow {
    ProfileRowKind kind = ProfileRowKind::AllPrograms;
    std::wstring userData;     // the path; "所有程序" for all programs; empty for the add row
    std::wstring displayName;  // the application's name; "所有程序"; empty
};

struct ProfileListModel {
    std::vector<ProfileRow> rows;
    int selected = 0;  // the row of the current profile
};

// The name shown for an application: its file name with every ".exe" removed
// (C:\Tools\paint.exe -> paint, a.exe.exe -> a).
std::wstring AppDisplayName(const std::wstring& path);

// The rows for the current model, the row of the current profile selected (the last row
// of that path; row 0 when none matches).
ProfileListModel BuildProfileList();

// The user chose a row: the current profile becomes that application's (-1 for the
// all-programs and add rows); "ConfigIndexChanged" is posted. Rows outside the list do
// nothing.
void SelectProfileRow(const ProfileListModel& list, int row);

// The first application row of that program (paths compared as profiles are matched:
// trimmed, ignoring letter case), or -1.
int FindProfileRow(const ProfileListModel& list, const std::wstring& path);

// The chooser gave a path: an existing file gets a profile (an existing profile of the
// same program is kept) and "AddOneNewApp" {"app": path} is posted. False, changing
// nothing, for a path that is not an existing file or when no tablet is current.
bool AddProfileForApp(const std::wstring& path);

// Removes the application's profile and keeps the selection on the same application, or
// returns it to all programs when that was the one removed; posts "ConfigIndexChanged"
// and sends the reload command for the current tablet.
void DeleteProfile(const std::wstring& path);

// Whether the profile icon shows the all-programs picture for a row's user data (no
// profile of the current model has that path) rather than the application's icon.
bool ProfileIconIsAllPrograms(const std::wstring& userData);
