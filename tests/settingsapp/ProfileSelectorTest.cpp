// The profile selector of the main window's caption bar, in the real window: its rows for
// the current model, its owned program icons, choosing, deleting and adding profiles, with
// real input on the open drop-down list and in the application chooser.
#include "FrameRig.h"

#include "settings/app/ZAppListDlg.h"
#include "settings/core/BusEvents.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/KeySettings.h"
#include "settings/ui/SkinImage.h"
#include "settings/ui/ZComboUI.h"
#include "settings/ui/ZMenuUI.h"

#include "common/Util.h"

#include "support/Input.h"
#include "support/PeerProcess.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace {

// The place of a program's row in the application chooser (empty when it is not listed):
// asked on the user-interface thread, again until the dialog is laid out.
RECT WaitForChooserRow(UiThreadCall& ui, HWND chooser, const std::wstring& path)
{
    RECT row = {};
    for (int attempt = 0; attempt < 100 && IsRectEmpty(&row); ++attempt) {
        ui.Run([&] {
            auto* dialog = KitWindow<ZAppListDlg>(chooser);
            if (uikit::CControlUI* item = dialog ? dialog->ProgramRow(path) : nullptr)
                row = item->GetPos();
        });
        if (IsRectEmpty(&row))
            Sleep(20);
    }
    return row;
}

class ProfileSelectorTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.Create());
        rig.Connect("NVX_P106", "Norvex P106", "\\\\?\\hid#profiles");
        ASSERT_EQ(1, rig.frame->MainTab());
    }

    // Program files with an icon, named app1.exe, app2.exe, ...
    std::wstring Program(int n)
    {
        const std::wstring path = rig.data.File(L"app" + std::to_wstring(n) + L".exe");
        if (!IsFile(path)) {
            EXPECT_TRUE(CopyFileW(PeerExePath(L"peer_icon_app").c_str(), path.c_str(), FALSE));
        }
        return path;
    }

    void AddPrograms(int count)
    {
        for (int n = 1; n <= count; ++n)
            AddCurrentApp(Program(n));
        PostCmdMsg(BusEvent::kConfigIndexChanged, Json::Value());
        rig.Settle();
    }

    ProfileSelector& Selector() { return rig.frame->Profiles(); }
    ZComboUI* Combo() { return Selector().Combo(); }

    // The program icon shown in each row (null for the all-programs and add rows).
    std::vector<HICON> RowIcons()
    {
        std::vector<HICON> icons;
        for (int i = 0; i < Combo()->GetCount(); ++i) {
            auto* row = static_cast<uikit::CContainerUI*>(Combo()->GetItemAt(i));
            auto* line = row->GetCount() > 0 ? dynamic_cast<uikit::CContainerUI*>(row->GetItemAt(0)) : nullptr;
            auto* icon = line && line->GetCount() > 0 ? dynamic_cast<AppIconUI*>(line->GetItemAt(0)) : nullptr;
            icons.push_back(icon ? icon->GetIcon() : nullptr);
        }
        return icons;
    }

    FrameRig rig;
};

bool IconAlive(HICON icon)
{
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info))
        return false;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return true;
}

POINT Centre(const RECT& rc)
{
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

}  // namespace

// Without applications: the all-programs row (chosen, with its picture) and the add row.
// Up to seven applications are listed by name, followed by the add row; with seven there
// is none.
TEST_F(ProfileSelectorTest, ListsAllProgramsThenTheApplicationsAndTheAddRow)
{
    const ProfileListModel& model = Selector().Model();
    ASSERT_EQ(2u, model.rows.size());
    EXPECT_EQ(0, Combo()->GetCurSel());
    EXPECT_EQ(ProfileRowKind::AddApplication, model.rows[1].kind);
    EXPECT_EQ(nullptr, Selector().ProfileIcon()->GetIcon());
    EXPECT_EQ(SkinPicture(L"UI\\allApp_min.png"), Selector().ProfileIcon()->GetBkImage());

    for (int count : {6, 7}) {
        AddPrograms(count);
        ASSERT_EQ(static_cast<size_t>(count + (count < 7 ? 2 : 1)), Selector().Model().rows.size()) << count;
        EXPECT_EQ(L"app1", Combo()->GetItemAt(1)->GetText());
        EXPECT_EQ(count < 7, Selector().Model().rows.back().kind == ProfileRowKind::AddApplication);
    }
}

// Every rebuild makes the rows' program icons anew; the old ones are destroyed with their
// rows, and the profile icon's with the next choice.
TEST_F(ProfileSelectorTest, ProgramIconsAreOwnedAndDestroyed)
{
    AddPrograms(3);
    const std::vector<HICON> first = RowIcons();
    ASSERT_EQ(5u, first.size());
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(IconAlive(first[static_cast<size_t>(i)])) << i;

    PostCmdMsg(BusEvent::kConfigIndexChanged, Json::Value());
    rig.Settle();
    const std::vector<HICON> second = RowIcons();
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FALSE(IconAlive(first[static_cast<size_t>(i)])) << "row " << i << " of the old list";
        EXPECT_TRUE(IconAlive(second[static_cast<size_t>(i)])) << "row " << i << " of the new list";
    }

    Combo()->SelectItem(2, false, true);  // app2
    rig.Settle();
    EXPECT_EQ(1, GetCurrentAppIndex());
    const HICON profileIcon = Selector().ProfileIcon()->GetIcon();
    ASSERT_TRUE(IconAlive(profileIcon));
    Combo()->SelectItem(0, false, true);
    rig.Settle();
    EXPECT_EQ(-1, GetCurrentAppIndex());
    EXPECT_FALSE(IconAlive(profileIcon));
    EXPECT_EQ(nullptr, Selector().ProfileIcon()->GetIcon());
}

// Deleting an application listed before the chosen one keeps that one chosen; deleting the
// chosen one chooses all programs; the add row comes back below seven.
TEST_F(ProfileSelectorTest, DeletingKeepsTheChosenApplication)
{
    AddPrograms(7);
    Combo()->SelectItem(3, false, true);  // app3
    rig.Settle();
    ASSERT_EQ(2, GetCurrentAppIndex());

    PostCmdMsg(BusEvent::kCmdDeleApp, Json::Value(WideToUtf8(Program(1))));
    rig.Settle();
    EXPECT_EQ(1, GetCurrentAppIndex());
    EXPECT_EQ(L"app3", Combo()->GetText());
    EXPECT_EQ(ProfileRowKind::AddApplication, Selector().Model().rows.back().kind);

    PostCmdMsg(BusEvent::kCmdDeleApp, Json::Value(WideToUtf8(Program(3))));
    rig.Settle();
    EXPECT_EQ(-1, GetCurrentAppIndex());
    EXPECT_EQ(0, Combo()->GetCurSel());
    EXPECT_EQ(5u, ListCurrentAppPaths().size());
}

// In the open list the pointer on an application's row shows its delete button, which
// removes the profile.
TEST_F(ProfileSelectorTest, DeleteButtonOfTheOpenList)
{
    AddPrograms(2);
    SendMessageW(rig.Window(), 1064, 0, 0);
    rig.Settle();
    MouseClick(rig.Window(), Centre(Combo()->GetPos()));
    HWND drop = WaitForWindow(L"uikit.ComboDrop", nullptr, 5000);
    ASSERT_NE(nullptr, drop);
    PumpInput();
    rig.Settle();

    auto* row = static_cast<uikit::CContainerUI*>(Combo()->GetItemAt(2));  // app2
    uikit::CControlUI* remove = row->FindSubControl(L"CButtonUI_DeleApp");
    ASSERT_NE(nullptr, remove);
    EXPECT_FALSE(remove->IsVisible());
    const RECT rowRect = row->GetPos();
    MouseMove(drop, Centre(rowRect));
    ASSERT_TRUE(PumpUntil([&] { return remove->IsVisible(); }, 3000));
    MouseClick(drop, Centre(remove->GetPos()));
    ASSERT_TRUE(rig.bus.WaitFor(BusEvent::kCmdDeleApp));
    rig.Settle();
    EXPECT_EQ(std::vector<std::wstring>{Program(1)}, ListCurrentAppPaths());
}

// The add row opens the application chooser; a running program chosen there (double click)
// gets a profile, which becomes the current one; the driver is told to reload. A program
// chosen again, in other letter case, selects its existing profile.
TEST_F(ProfileSelectorTest, AddRowAddsTheProgramChosenInTheChooser)
{
    TempDir apps(L"chooseapp");
    const std::wstring paint = apps.File(L"Paint.exe");
    ASSERT_TRUE(CopyFileW(PeerExePath(L"peer_icon_app").c_str(), paint.c_str(), FALSE));
    PeerProcess running;
    ASSERT_TRUE(running.Start(paint, L"--timeout 60000", UniqueName(L"app_ready")));

    SendMessageW(rig.Window(), 1064, 0, 0);
    rig.Settle();
    MouseClick(rig.Window(), Centre(Combo()->GetPos()));
    HWND drop = WaitForWindow(L"uikit.ComboDrop", nullptr, 5000);
    ASSERT_NE(nullptr, drop);
    PumpInput();
    rig.Settle();
    auto* addRow = static_cast<uikit::CContainerUI*>(Combo()->GetItemAt(1));
    uikit::CControlUI* add = addRow->FindSubControl(L"CButtonUI_AddApp");
    ASSERT_NE(nullptr, add);

    bool listed = false;
    UiThreadCall ui;
    BackgroundTask user([&] {
        HWND chooser = WaitForWindow(L"ZAppListDlg", nullptr, 8000);
        if (!chooser)
            return;
        const RECT row = WaitForChooserRow(ui, chooser, paint);
        listed = !IsRectEmpty(&row);
        if (listed)
            MouseDoubleClick(chooser, Centre(row));
        else
            PostMessageW(chooser, WM_CLOSE, 2, 0);
    });
    MouseClick(drop, Centre(add->GetPos()));
    ASSERT_TRUE(rig.bus.WaitFor(BusEvent::kAddOneNewApp, 1, 15000));
    EXPECT_TRUE(user.Join());
    EXPECT_TRUE(listed);
    rig.Settle();
    EXPECT_EQ(std::vector<std::wstring>{paint}, ListCurrentAppPaths());
    EXPECT_EQ(0, GetCurrentAppIndex());
    EXPECT_EQ(L"Paint", Combo()->GetText());
    EXPECT_TRUE(Selector().ProfileIcon()->GetIcon() != nullptr);

    SetCurrentAppIndex(-1);
    Json::Value again;
    again["app"] = WideToUtf8(apps.Path() + L"\\PAINT.EXE");
    AddProfileForApp(apps.Path() + L"\\PAINT.EXE");
    rig.Settle();
    EXPECT_EQ(1u, ListCurrentAppPaths().size());
    EXPECT_EQ(0, GetCurrentAppIndex());
    running.Kill();
}

// The chooser closed by a bus event (the tablet unplugged, or the program ended from the
// tray) adds no profile, although a running program's row had been clicked: nothing is
// announced, the key settings file stays as it was and it gains no section named "".
TEST(ProfileChooser, ClosedByABusEventAddsNoProfile)
{
    enum class Way { Unplugged, ExitFromTheTray };
    TempDir apps(L"chooseway");
    const std::wstring paint = apps.File(L"Paint.exe");
    ASSERT_TRUE(CopyFileW(PeerExePath(L"peer_icon_app").c_str(), paint.c_str(), FALSE));
    PeerProcess running;
    ASSERT_TRUE(running.Start(paint, L"--timeout 60000", UniqueName(L"app_ready")));

    for (Way way : {Way::Unplugged, Way::ExitFromTheTray}) {
        SCOPED_TRACE(static_cast<int>(way));
        FrameRig rig;
        ASSERT_TRUE(rig.Create());
        rig.Connect("NVX_P106", "Norvex P106", "\\\\?\\hid#chooser");
        SendMessageW(rig.Window(), 1064, 0, 0);
        rig.Settle();
        const std::string fileBefore = ReadWholeFile(GetKeySettingsPath());
        rig.bus.Clear();

        bool clicked = false;
        UiThreadCall ui;
        BackgroundTask user([&] {
            HWND chooser = WaitForWindow(L"ZAppListDlg", nullptr, 8000);
            if (!chooser)
                return;
            const RECT row = WaitForChooserRow(ui, chooser, paint);
            MouseClick(chooser, Centre(row));
            for (int attempt = 0; attempt < 100 && !clicked; ++attempt) {
                ui.Run([&] {
                    auto* dialog = KitWindow<ZAppListDlg>(chooser);
                    clicked = dialog && dialog->GetChosenPath() == paint;
                });
                if (!clicked)
                    Sleep(20);
            }
            if (way == Way::Unplugged) {
                Json::Value list;
                list["devs"] = Json::Value(Json::arrayValue);
                SendDriverMessage(rig.Window(), 257, list);
            } else {
                PostMessageW(rig.Window(), kMenuChoiceMessage, kTrayMenuId, kTrayMenuExitTag);
            }
            if (!WaitForWindowGone(chooser, 8000))
                PostMessageW(chooser, WM_CLOSE, 2, 0);
        });
        PostCmdMsg(BusEvent::kCmdAddApp, Json::Value(0));
        rig.Settle();  // runs the chooser until it closes
        EXPECT_TRUE(user.Join());
        rig.Settle();
        ASSERT_TRUE(clicked) << "a row was chosen before the dialog closed";
        EXPECT_EQ(0u, rig.bus.Count(BusEvent::kAddOneNewApp));
        EXPECT_FALSE(UserKeySettings().isMember(""));
        EXPECT_EQ(fileBefore, ReadWholeFile(GetKeySettingsPath()));
        EXPECT_TRUE(ListAppPaths("NVX_P106").empty());
    }
    running.Kill();
}
