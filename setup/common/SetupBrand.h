#pragma once
// The setup programs' brand document: every brand-dependent name (brand word, project
// name, display name, publisher, version text). Read once at start-up from the program's
// embedded resource, or from "ProjectController.json" beside the program when the
// resource is missing or is not valid JSON. Texts are taken as they are (no trimming,
// no defaults).
#include <windows.h>

#include <json/json.h>

#include <string>

namespace SetupUtil {

// Resource type of the embedded brand document and translation table.
constexpr const wchar_t* kJsonResourceType = L"JSON";

// A JSON document embedded as resource (id, type "JSON"), or, when that is missing or not
// valid JSON, the file at fallbackFile; false when neither can be read.
bool LoadEmbeddedOrFileJson(HMODULE module, int resourceId, const std::wstring& fallbackFile, Json::Value& out);

class SetupBrand {
public:
    // Embedded resource (id, type "JSON") first, then programFolder + "\\ProjectController.json".
    bool Load(HMODULE module, int resourceId, const std::wstring& programFolder);
    // From UTF-8 JSON text (tests, and the two sources above).
    bool LoadText(const char* utf8Json);

    std::wstring GetBrandName() const { return Member("BrandName"); }
    std::wstring GetProjectName() const { return Member("ProjectName"); }
    std::wstring GetRegDisplayVersion() const { return Member("RegDisplayVersion"); }
    std::wstring GetPublisher() const { return Member("Publisher"); }
    std::wstring GetDisplayName() const { return Member("DisplayName"); }
    // The settings window's marker property: brand word + "WndMark".
    std::wstring GetWndMark() const { return GetBrandName() + L"WndMark"; }

    // The project and display names name a registry key, folders, a Run value and
    // shortcuts below shared parents: they must be single, non-empty path components, or
    // those names would be the parents themselves. Setup refuses to run otherwise.
    bool HasUsableNames() const;

private:
    std::wstring Member(const char* name) const;

    Json::Value doc_;
};

// The brand document of the running setup program (resource id of type "JSON").
bool LoadSetupBrandConfig(HMODULE module, int resourceId, SetupBrand& brand);

// True for a non-empty text that can stand as one folder or key name: not "." or "..",
// and none of \ / : * ? " < > | or control characters.
bool IsSinglePathComponent(const std::wstring& name);

}  // namespace SetupUtil
