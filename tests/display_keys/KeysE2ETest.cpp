// Keys end to end: a key combination captured in the express-key page's editor is stored
// in "EKeySetting.dt", the driver (PenCoreSim, started by the settings program's own
// driver link) reloads it, and the express key pressed on the simulated tablet injects
// exactly that combination; a group-switch key on the tablet makes the multi-function key
// window appear with the new group in force. The same holds for a pen button edited from
// the pen page: the pen's button pressed on the simulated tablet injects the combination.
#include "LinkHarness.h"

#include "KeyPagesSupport.h"

#include "settings/pages/EKButton.h"
#include "settings/pages/ZKeySettingPanel2.h"
#include "settings/pages/ZMuxFuncIndexWnd.h"
#include "settings/pages/ZPenShortcutPage.h"
#include "settings/pages/ZPlateShortcutPage.h"

#include "settings/core/BusEvents.h"
#include "settings/core/KeySettings.h"
#include "settings/ui/GdiplusGuard.h"

#include "common/DataArchive.h"
#include "common/JsonRead.h"
#include "common/KeySettingsFile.h"
#include "common/Language.h"
#include "common/Util.h"
#include "sim/SimTablet.h"
#include "support/Input.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace uikit;

namespace {

std::vector<uint8_t> ExpressKeys(uint32_t mask)
{
    return sim::SimKeyReport(0xE0, mask);
}

// The archive's default settings with the given change.
Json::Value DefaultsWith(const std::function<void(Json::Value&)>& change)
{
    ByteBuffer bytes;
    Json::Value document;
    if (ReadDataRsMember(GetDataRsPath(), kKeySettingsMemberName, bytes))
        ParseJsonText(bytes.data, document, 1);
    change(document);
    return document;
}

class KeysE2ETest : public testing::Test {
protected:
    void SetUp() override
    {
        SetLangTable(Json::Value());
        SetCurrentLanguage(L"CN");
    }

    // The settings window with the express-key page and the editor, then the link and the
    // driver on a simulated P106; returns when the tablet is current.
    void Start(const Json::Value& settings = Json::Value())
    {
        ASSERT_NO_FATAL_FAILURE(StartWith(
            [this](CContainerUI* root) {
                page = new ZPlateShortcutPage;
                root->Add(page);
            },
            settings));
        ASSERT_FALSE(page->KeyButtons().empty());
    }

    // The same with the page `addPage` adds to the window's root.
    void StartWith(const std::function<void(CContainerUI*)>& addPage, const Json::Value& settings = Json::Value())
    {
        Json::Value startup;
        startup["SimTablets"].append(SimTabletJson("A", "nvx", "P106"));
        ASSERT_TRUE(rig.Prepare(startup, settings));
        host = std::make_unique<KitHostWindow>(1000, 640, [this, addPage](CContainerUI* root) {
            addPage(root);
            panel = AddEditorPanel(root, 220, 100);
        });
        ASSERT_NE(nullptr, host->Open());
        ASSERT_TRUE(rig.Start());
        ASSERT_TRUE(rig.bus.WaitFor(BusEvent::kDevConnected, 1, 20000)) << "the simulated tablet never became current";
    }

    // Captures Ctrl+Alt+K in the open editor and closes it; returns once the driver was
    // asked to reload the stored settings.
    void CaptureCtrlAltKAndClose()
    {
        ASSERT_TRUE(panel->IsVisible());
        Click(host->Find(L"ZKeySettingPanel2_ZEdit_Keys"));
        ASSERT_TRUE(PumpUntil([&] { return panel->IsCapturingKeys(); }, 5000));
        KeyChord({VK_LCONTROL, VK_LMENU, 'K'});
        ASSERT_TRUE(PumpUntil([&] { return panel->GetKeyAction().keys == std::vector<uint8_t>{'K'}; }, 5000));
        EXPECT_EQ(KeyModCtrl | KeyModAlt, panel->GetKeyAction().modifiers);
        const size_t reloads = Reloads();
        Click(host->Find(L"ZKeySettingPanel2_ButtonUI_Close"));
        EXPECT_FALSE(panel->IsCapturingKeys());
        ASSERT_TRUE(PumpUntil([&] { return Reloads() > reloads; }, 15000)) << "the driver was not asked to reload";
    }

    void TearDown() override { host.reset(); }

    bool Report(const std::vector<uint8_t>& bytes)
    {
        Json::Value c;
        c["id"] = "A";
        for (uint8_t b : bytes)
            c["bytes"].append(b);
        return rig.Control(c, "report");
    }

    // "+11" / "-4B*" of every keyboard record the driver injected, once `count` arrived.
    std::vector<std::string> InjectedKeys(Json::ArrayIndex count)
    {
        Json::Value captured;
        PumpUntil([&] { return JsonMember(captured = rig.Captured(false), "keys").size() >= count; }, 10000);
        std::vector<std::string> out;
        const Json::Value taken = rig.Captured(true);
        for (const Json::Value& e : JsonMember(taken, "keys"))
            out.push_back(CapturedKeyText(e));
        return out;
    }

    size_t Reloads()
    {
        const std::vector<int> commands = rig.DriverCommands();
        return static_cast<size_t>(std::count(commands.begin(), commands.end(), 4));
    }

    void Click(CControlUI* control) { host->Click(control); }

    EKButton* Key(const std::wstring& name) { return FindKeyButton(page, name); }

    GdiplusGuard gdiplus;  // outlives the pages' pictures
    LinkRig rig;
    std::unique_ptr<KitHostWindow> host;
    ZPlateShortcutPage* page = nullptr;
    ZKeySettingPanel2* panel = nullptr;
};

}  // namespace

TEST_F(KeysE2ETest, AKeyCombinationCapturedInThePageIsWhatTheTabletsKeyInjects)
{
    Start();
    // Before: express key 3 is "E".
    rig.Captured(true);
    ASSERT_TRUE(Report(ExpressKeys(1u << 3)));
    ASSERT_TRUE(Report(ExpressKeys(0)));
    EXPECT_EQ((std::vector<std::string>{"+45", "-45"}), InjectedKeys(2));

    Click(Key(L"HKey3"));
    ASSERT_NO_FATAL_FAILURE(CaptureCtrlAltKAndClose());

    rig.Captured(true);
    ASSERT_TRUE(Report(ExpressKeys(1u << 3)));
    ASSERT_TRUE(Report(ExpressKeys(0)));
    // Two modifiers: the whole combination at the press, nothing at the release.
    EXPECT_EQ((std::vector<std::string>{"+11", "+12", "+4B*", "-4B*", "-12", "-11"}), InjectedKeys(6));
}

TEST_F(KeysE2ETest, AGroupSwitchOnTheTabletShowsTheMultiFunctionKeyWindowWithTheNewGroup)
{
    ZMuxFuncIndexWnd mux;
    LoadSettingsSkin();
    ASSERT_NE(nullptr, mux.CreateHidden());
    Start(DefaultsWith([](Json::Value& d) { d["NVX_P106"]["HKeys"]["key5"]["EKFunc"] = 0x80000000u; }));
    ASSERT_FALSE(IsWindowVisible(mux.GetHWND()));
    // The express-key page's list of the wheel is open at group 0.
    Click(Key(L"MKey0"));
    ASSERT_EQ(0, page->FunctionList()->GetCurSel());

    ASSERT_TRUE(Report(ExpressKeys(1u << 5)));
    ASSERT_TRUE(Report(ExpressKeys(0)));
    ASSERT_TRUE(rig.bus.WaitFor(BusEvent::kMuxKeyDown, 1, 10000));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(mux.GetHWND()) != FALSE; }, 5000));
    const std::vector<CLabelUI*> rows = mux.Rows();
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(0xFFCC5400u, rows[1]->GetBkColor());
    EXPECT_EQ(0u, rows[0]->GetBkColor());
    EXPECT_EQ(2, page->FunctionList()->GetCurSel());
    // One press, one step: the driver stored group 1.
    PumpPending();
    EXPECT_EQ(1u, rig.bus.Count(BusEvent::kMuxKeyDown));
    Json::Value onDisk;
    Json::Reader().parse(ReadWholeFile(GetKeySettingsPath()).c_str(), onDisk, false);
    EXPECT_EQ(1, JsonInt(onDisk["NVX_P106"]["MKeys"]["MKey0"], "CurGroupIndex"));
    DestroyWindow(mux.GetHWND());
}

// The pen's first button, edited from the pen page: the combination captured in the
// editor is stored for the pen ("PenKeys"), and the button pressed on the simulated pen
// (a hover report with button 1, then a plain hover) injects exactly that combination
// instead of the right click it had.
TEST_F(KeysE2ETest, APenButtonCombinationFromThePenPageIsWhatThePensButtonInjects)
{
    ZPenShortcutPage* pen = nullptr;
    StartWith([&pen](CContainerUI* root) {
        pen = new ZPenShortcutPage;
        root->Add(pen);
    });
    ASSERT_TRUE(PumpUntil([&] { return pen->PenButtons().size() == 2; }, 5000)) << "the pen picture has no buttons";
    auto pressButton1 = [&] {
        rig.Captured(true);
        ASSERT_TRUE(Report(sim::SimPenReport(0x82, 20000, 12000, 0)));
        ASSERT_TRUE(Report(sim::SimPenReport(0x80, 20000, 12000, 0)));
    };

    // Before: the archive's right click, no keys.
    ASSERT_NO_FATAL_FAILURE(pressButton1());
    Json::Value captured;
    const auto rightButton = [&] {
        std::vector<unsigned> flags;
        for (const Json::Value& m : JsonMember(captured, "mouse"))
            if (JsonUInt(m, "flags") & (MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_RIGHTUP))
                flags.push_back(JsonUInt(m, "flags") & (MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_RIGHTUP));
        return flags;
    };
    ASSERT_TRUE(PumpUntil(
        [&] {
            captured = rig.Captured(false);
            return rightButton().size() >= 2;
        },
        10000));
    EXPECT_EQ((std::vector<unsigned>{MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP}), rightButton());
    EXPECT_EQ(0u, JsonMember(captured, "keys").size());

    EKButton* button1 = pen->PenButtons()[0];
    ASSERT_EQ(L"HKey1", button1->GetUserData());
    Click(button1);
    EXPECT_EQ(ZPenShortcutPage::kEditorTag, panel->GetOwnerTag());
    EXPECT_EQ(L"HKey1", panel->GetKeyName());
    // The editor opens on the stored mouse function; the keyboard page takes the keys.
    Click(host->Find(L"ZKeySettingPanel2_COptionUI_KeyBordPage"));
    ASSERT_NO_FATAL_FAILURE(CaptureCtrlAltKAndClose());

    ASSERT_NO_FATAL_FAILURE(pressButton1());
    EXPECT_EQ((std::vector<std::string>{"+11", "+12", "+4B*", "-4B*", "-12", "-11"}), InjectedKeys(6));
    captured = rig.Captured(false);
    EXPECT_TRUE(rightButton().empty()) << "the old right click is gone";
}
