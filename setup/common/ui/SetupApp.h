#pragma once
// Start-up pieces both setup programs' composition roots share.
#include <windows.h>

#include <memory>
#include <string>

#include "setup/common/SetupBrand.h"
#include "setup/common/SetupContext.h"
#include "setup/common/SetupFileSystem.h"
#include "setup/common/SetupLanguage.h"
#include "setup/common/SetupPlaces.h"
#include "setup/common/SetupRegistry.h"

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

// What both programs' composition roots own besides their engine and their frame.
struct SetupProgramParts {
    SetupUtil::SetupBrand brand;
    SetupUtil::SetupLanguage language;
    SetupUtil::SetupPlaces places;
    SetupUtil::SetupRegistry registry{false};
    SetupUtil::SystemFiles files;
    std::unique_ptr<SetupUtil::SetupContext> context;

    // Brand and language (false, after telling the user, when the brand is unusable), the
    // system's places and the registry views of this process.
    bool Load(HMODULE module, int brandId, int tableId);
};

}  // namespace SetupUI
