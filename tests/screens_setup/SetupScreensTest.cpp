// Pictures of the installer's five pages (and the folder page refusing folders) and the
// uninstaller's three pages (with the progress page running, finished, refused, finding no
// installation of its brand, and finished but for a restart), in Chinese and in English.
#include "SetupUiFixture.h"

#include "support/Screens.h"

namespace {

struct Language {
    const wchar_t* code;
    const wchar_t* suffix;
};
const Language kLanguages[] = {{L"CN", L""}, {L"English", L"-en"}};

}  // namespace

TEST(SetupScreens, InstallerPages)
{
    for (const Language& lang : kLanguages) {
        SetupUiWorld world(lang.code);
        world.installPages.defaultRoot = L"C:\\Program Files";
        Installer::ZMainFrame frame(world.installPages);
        OffscreenFrame view(frame, 690, 418, kInstallSkin);
        const wchar_t* names[] = {L"tip", L"welcome", L"folder", L"progress", L"finish"};
        for (int page = 0; page < 5; ++page) {
            frame.Pages()->SelectItem(page, false);
            if (page == 3) {
                auto* installing = view.Find<Installer::ZPage_Installing>(L"ZPage_Installing");
                installing->OnInstallMessage(SetupUtil::InstallProgressMsg, 41, 100);
            }
            EXPECT_TRUE(SaveScreen(L"install",
                                   std::wstring(L"page") + std::to_wstring(page) + L"-" + names[page] + lang.suffix,
                                   view.Picture()));
        }
        // The folder page refusing a network folder.
        frame.Pages()->SelectItem(2, false);
        view.Find(L"ZPage_CustomSet_CEditUI_InstallPath")->SetText(L"\\\\server\\share\\Tools");
        view.Find<Installer::ZPage_CustomSet>(L"ZPage2_CustomSet")->ShowRefusal(SetupUtil::RootCheck::NotLocal);
        EXPECT_TRUE(SaveScreen(L"install", std::wstring(L"page2-folder-refused") + lang.suffix, view.Picture()));
        // ... a folder below a user's own folder, and an installation folder a user filled.
        view.Find(L"ZPage_CustomSet_CEditUI_InstallPath")->SetText(L"C:\\Users\\Tools");
        view.Find<Installer::ZPage_CustomSet>(L"ZPage2_CustomSet")->ShowRefusal(SetupUtil::RootCheck::OthersMayChange);
        EXPECT_TRUE(SaveScreen(L"install", std::wstring(L"page2-folder-open-to-others") + lang.suffix, view.Picture()));
        view.Find<Installer::ZPage_CustomSet>(L"ZPage2_CustomSet")->ShowRefusal(SetupUtil::RootCheck::HoldsOtherFiles);
        EXPECT_TRUE(SaveScreen(L"install", std::wstring(L"page2-folder-holds-files") + lang.suffix, view.Picture()));
    }
}

TEST(SetupScreens, UninstallerPages)
{
    for (const Language& lang : kLanguages) {
        SetupUiWorld world(lang.code);
        Uninstaller::ZMainFrame frame(world.uninstallFrame);
        OffscreenFrame view(frame, 600, 400, kUninstallSkin);
        auto* pages = view.Find<uikit::CTabLayoutUI>(L"CTabLayoutUI_Pages");
        ASSERT_NE(pages, nullptr);
        view.Find(L"CEditUI_软件所在目录")->SetText(L"C:\\Program Files\\NorvexTablet");

        pages->SelectItem(0, false);
        EXPECT_TRUE(SaveScreen(L"uninstall", std::wstring(L"page0-confirm") + lang.suffix, view.Picture()));
        pages->SelectItem(1, false);
        EXPECT_TRUE(SaveScreen(L"uninstall", std::wstring(L"page1-folder") + lang.suffix, view.Picture()));
        pages->SelectItem(2, false);
        auto* progress = view.Find<Uninstaller::ZPage3>(L"ZPage3_卸载进度页");
        progress->OnUninstallMessage(SetupUtil::UninstallProgressMsg, 45, 100);
        EXPECT_TRUE(SaveScreen(L"uninstall", std::wstring(L"page2-progress") + lang.suffix, view.Picture()));
        progress->OnUninstallMessage(SetupUtil::UninstallDoneMsg, 0, 0);
        EXPECT_TRUE(SaveScreen(L"uninstall", std::wstring(L"page2-finished") + lang.suffix, view.Picture()));
    }
    // The other ends, on a page that has not shown progress yet: a refused installation
    // folder, no installation of this brand's, and another vendor's WinTab library that goes
    // back when Windows starts next.
    struct End {
        UINT message;
        WPARAM reason;
        const wchar_t* name;
    } const ends[] = {
        {SetupUtil::UninstallFailedMsg, static_cast<WPARAM>(SetupUtil::UninstallRefusal::FolderRefused), L"page2-failed"},
        {SetupUtil::UninstallFailedMsg, static_cast<WPARAM>(SetupUtil::UninstallRefusal::NotThisInstallation),
         L"page2-not-ours"},
        {SetupUtil::UninstallDoneMsg, static_cast<WPARAM>(SetupUtil::UninstallEnd::RestartToComplete),
         L"page2-restart"},
    };
    for (const End& end : ends) {
        for (const Language& lang : kLanguages) {
            SetupUiWorld world(lang.code);
            Uninstaller::ZMainFrame frame(world.uninstallFrame);
            OffscreenFrame view(frame, 600, 400, kUninstallSkin);
            view.Find<uikit::CTabLayoutUI>(L"CTabLayoutUI_Pages")->SelectItem(2, false);
            view.Find<Uninstaller::ZPage3>(L"ZPage3_卸载进度页")->OnUninstallMessage(end.message, end.reason, 0);
            EXPECT_TRUE(SaveScreen(L"uninstall", std::wstring(end.name) + lang.suffix, view.Picture()));
        }
    }
}
