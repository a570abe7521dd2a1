#pragma once
// The setup programs' windows in tests: the brand, translation table and engines of the
// programs over folders of the test, and a frame's control tree rendered off screen with
// its skin (the test program carries both skins as resources, as the programs do).
#include <gtest/gtest.h>

#include "setup/common/SetupBrand.h"
#include "setup/common/SetupContext.h"
#include "SetupTestSupport.h"
#include "setup/common/SetupLanguage.h"
#include "setup/common/SetupPlaces.h"
#include "setup/common/SetupRegistry.h"
#include "setup/install/InstallFrame.h"
#include "setup/install/InstallObj.h"
#include "setup/uninstall/UninstallFrame.h"
#include "setup/uninstall/UninstallObj.h"
#include "support/Image32.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

// Everything the two frames work with, as the programs' composition roots make it.
struct SetupUiWorld {
    explicit SetupUiWorld(const std::wstring& languageCode = L"CN");

    TempDir dir{L"setupui"};
    SetupUtil::SetupBrand brand;
    SetupUtil::SetupLanguage language;
    SetupUtil::SetupPlaces places;
    SetupUtil::SetupRegistry registry{true};
    TestFiles files;  // the system's, with the owners and lists Wine does not keep
    SetupUtil::SetupContext context{brand, registry, places, files};
    SetupUtil::ZInstallObj installEngine{context, SetupUtil::PayloadBytes{}};
    SetupUtil::ZUninstallObj uninstallEngine{context};
    Installer::PageContext installPages{context, language, installEngine, std::wstring()};
    Uninstaller::PageContext uninstallPages{language, uninstallEngine};
    Uninstaller::FrameContext uninstallFrame{brand, registry, uninstallPages};
};

// A frame's tree in an off-screen paint manager with the frame's fonts and its skin.
class OffscreenFrame {
public:
    // skinId: the program's skin resource of type "ZIPRES" in this test program.
    OffscreenFrame(SetupUI::SetupFrame& frame, int width, int height, UINT skinId);
    uikit::COffscreenWindow& View() { return *view_; }
    uikit::CPaintManagerUI& Manager() { return view_->Manager(); }
    // Lays out and paints the whole window; opaque pixels.
    Image32 Picture();
    template <class T = uikit::CControlUI>
    T* Find(const std::wstring& name)
    {
        return static_cast<T*>(Manager().FindControl(name));
    }
    // The centre of a control in client coordinates (after a layout).
    POINT Centre(const std::wstring& name);

private:
    std::unique_ptr<uikit::COffscreenWindow> view_;
};

constexpr UINT kInstallSkin = 178;
constexpr UINT kUninstallSkin = 147;
