#include "SystemPageFixture.h"

#include "settings/core/DeviceRecords.h"
#include "settings/core/KeySettings.h"

#include "common/BrandConfig.h"
#include "common/DataArchive.h"
#include "common/Language.h"
#include "common/Util.h"
#include "support/Input.h"
#include "support/KitSkin.h"
#include "support/Placement.h"
#include "support/PeerProcess.h"
#include "support/Wait.h"

void SystemPageTest::SetUp()
{
    ASSERT_FALSE(dir_.Path().empty());
    UseSkinResource(L"ZIP", 137, L"Images1\\");
    SetUserDataDir(dir_.Path());
    AppSettingsDocument() = Json::Value();
    LoadAppSettings();
    UserKeySettings() = Json::Value(Json::objectValue);

    Json::Value brand(Json::objectValue);
    // The notice program's marker is named after the brand: one of this test program's own.
    brand["BrandName"] = WideToUtf8(UniqueName(L"NvxPage"));
    brand["ProjectName"] = "NorvexTablet";
    brand["WndTitle"] = "Norvex Tablet";
    brand["CompanyName"] = "Norvex Technology Co., Ltd.";
    brand["Declaration"] = "Norvex and the Norvex logo are trademarks of Norvex Technology Co., Ltd.";
    brand["LicenceUrl"] = "https://www.norvex.example/licence";
    brand["ProblemFeedbackUrl"] = "https://support.norvex.example/feedback";
    SetBrandConfig(brand);

    Json::Value models(Json::objectValue);
    models["NVX_ONE"]["Langs"] = LangBitEnglish;
    models["NVX_ALL"]["Langs"] = 0;
    models["NVX_TWO"]["Langs"] = LangBitCN | LangBitJapan;
    SetTabletCfgDocument(models);
    SetCurrentLanguage(kLangCN);
    ClearCurrentDevice();
    PumpPending();
    bus_.Clear();
}

void SystemPageTest::TearDown()
{
    PumpPending();
    SetCurrentLanguage(kLangCN);
    ClearCurrentDevice();
    SetTabletCfgDocument(Json::Value());
    SetBrandConfig(Json::Value());
    AppSettingsDocument() = Json::Value();
    UserKeySettings() = Json::Value();
    SetUserDataDir(L"");
}

std::unique_ptr<SystemPageHost> SystemPageTest::OpenPage(IHotKeyRegistry* hotKeys, SystemPageOptions options,
                                                         ZAdHelperSwitch* notices)
{
    auto host = std::make_unique<SystemPageHost>(fakes_.Services(hotKeys ? *hotKeys : recordedHotKeys_, notices),
                                                 std::move(options));
    if (!host->Open())
        return nullptr;
    MoveWhereUncovered(host->GetHWND());
    SetForegroundWindow(host->GetHWND());
    PumpPending();
    return host;
}

void SystemPageTest::Click(SystemPageHost& host, uikit::CControlUI* control)
{
    ASSERT_NE(nullptr, control);
    ASSERT_TRUE(control->IsVisible());
    MouseClick(host.GetHWND(), SystemPageHost::Centre(control));
    EXPECT_TRUE(PumpInput());
    PumpPending();
}

void SystemPageTest::Click(SystemPageHost& host, const std::wstring& name)
{
    Click(host, host.Find(name));
}

Json::Value SystemPageTest::StoredSettings()
{
    Json::Value stored;
    if (!LoadJsonFile(GetAppSettingsPath(), stored, 1))
        return Json::Value();
    return stored;
}

void SystemPageTest::StartWithHotKey(const ShowHotKey& hotKey)
{
    SetShowHotKey(hotKey);
    LoadAppSettings();
}

void SystemPageTest::ConnectTablet(const std::wstring& model, uint32_t capabilities, const std::wstring& version)
{
    DeviceRecord record;
    record.deviceType = model;
    record.deviceVersion = version;
    record.uuid = L"\\\\?\\hid#" + model;
    record.capabilityFlags = capabilities;
    SetCurrentDeviceRecord(record);
    const size_t before = bus_.Count(L"DevConnected");
    PostCmdMsg(L"DevConnected", Json::Value());
    ASSERT_TRUE(bus_.WaitFor(L"DevConnected", before + 1));
}
