#pragma once
// Start-up pieces both setup programs' composition roots share.
#include <windows.h>

#include <string>

namespace SetupUtil {
class SetupBrand;
class SetupLanguage;
} // namespace SetupUtil

namespace SetupUI {

// GDI+ for the lifetime of the object.
class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

private:
    ULONG_PTR token_ = 0;
};

// The common controls the programs use (ICC_WIN95_CLASSES).
void InitCommonControlsForSetup();

// Reads the brand document and the translation table of the running program (resource
// ids of type "JSON", files beside the program as the fall-back). False, after telling
// the user, when the brand names cannot name the installation's keys and folders.
bool LoadBrandAndLanguage(HMODULE module, int brandId, int tableId, SetupUtil::SetupBrand& brand,
                          SetupUtil::SetupLanguage& language);

} // namespace SetupUI
