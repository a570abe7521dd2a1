#pragma once
// The bytes of a resource of the test program itself, e.g. a skin ZIP embedded with
// norvex_embed_art(<test target> SKIN settings) in the group's CMakeLists:
//
//   std::vector<BYTE> zip = ModuleResourceBytes(L"ZIP", 137);
//   uikit::CPaintManagerUI::SetResourceZip(zip.data(), zip.size());
#include <windows.h>

#include <vector>

// Empty when the program has no such resource.
std::vector<BYTE> ModuleResourceBytes(const wchar_t* type, UINT id);
