#pragma once
// For test programs on the window kit that carry a skin resource (norvex_embed_art in the
// group's CMakeLists): hands the skin archive and its resource path to the kit, as the
// programs' start-up does. Header only: the support library itself does not use the kit.
//
//   ASSERT_TRUE(UseSkinResource(L"ZIP", 137, L"Images1\\"));   // the settings program's skin
#include "support/ModuleResource.h"
#include "uikit/UIManager.h"

// False when the program carries no such resource (the kit then paints without pictures).
inline bool UseSkinResource(const wchar_t* type, UINT id, const wchar_t* resourcePath)
{
    std::vector<BYTE> zip = ModuleResourceBytes(type, id);
    uikit::CPaintManagerUI::SetResourcePath(resourcePath);
    uikit::CPaintManagerUI::SetResourceZip(zip.data(), zip.size());
    return !zip.empty();
}
