#pragma once
// The brand document: brand word, project name, window marker value, titles and the
// addresses the settings program uses. It is compiled into the settings program as
// resource 129 of type "JSON" (UTF-8 with byte-order mark); "ProjectController.json"
// beside the program stands in for it only when that resource is missing or does
// not parse. The user data folder is named after the brand word.
#include <windows.h>

#include <json/json.h>

#include <cstddef>
#include <string>

const int kBrandConfigResourceId = 129;
const wchar_t* const kBrandConfigResourceType = L"JSON";
const wchar_t* const kBrandConfigFileName = L"ProjectController.json";
const wchar_t* const kDefaultBrandName = L"NORVEX";
const wchar_t* const kWndMarkSuffix = L"WndMark";

// Resource first (the program's own module), then program folder + "\ProjectController.json".
bool LoadBrandConfig();
// The same with an explicit module (nullptr = the program's own) and folder of the file.
bool LoadBrandConfig(HMODULE module, const std::wstring& fileFolder);
// The same with the embedded document given as bytes (for programs and tests that
// carry it some other way); null or empty bytes count as a missing resource.
bool LoadBrandConfigFromBytes(const void* embedded, size_t size, const std::wstring& fileFolder);
// Resource 129 of type "JSON" of the module (nullptr = the program's own): true when
// present and parsed into the brand document.
bool LoadBrandConfigResource(HMODULE module);
// Parses the bytes (a terminating zero is added) into the brand document.
bool LoadBrandConfigBytes(const void* data, size_t size);

// Direct access to the process-wide document (a copy), and replacement of it.
Json::Value GetBrandConfig();
void SetBrandConfig(const Json::Value& document);

// Member texts, UTF-8 converted to UTF-16; empty when absent.
std::wstring GetProjectName();
std::wstring GetUpdateDescUrl();
std::wstring GetWndTitle();
std::wstring GetCompanyName();
std::wstring GetDeclaration();
std::wstring GetProblemFeedbackUrl();
std::wstring GetLicenceUrl();
std::wstring GetAdUrl();
// "WndMarkValue" (0 when absent).
int GetWndMarkValue();

// "BrandName", or "NORVEX" when that is empty; trimmed of white space.
std::wstring GetBrandName();
// GetBrandName() + "WndMark": name of the settings window's marker property.
std::wstring GetWndMark();
// "MallUrl_CN" when the current user-interface language (GetCurrentLanguage) is "CN",
// else "MallUrl"; the second form takes the language code.
std::wstring GetMallUrl();
std::wstring GetMallUrl(const std::wstring& currentLanguage);

// User data folder: <application data> + "\" + brand word + "\data"; the documents
// folder when there is no application-data folder, the program folder when neither
// exists. Computed on the first call and kept for the process's life; not created.
std::wstring GetUserDataDir();
// Pins the user data folder (tests, programs given the folder by command line).
void SetUserDataDir(const std::wstring& folder);
// The composition rule itself: the first non-empty base + "\" + brand + "\data".
std::wstring ComposeUserDataDir(const std::wstring& appDataDir, const std::wstring& documentsDir,
                                const std::wstring& programDir, const std::wstring& brandName);
