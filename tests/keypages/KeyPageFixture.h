#pragma once
// A key page in a real window with the editor floating over it, on the settings program's
// state of KeyPageEnvironment; Connect makes a sample model's tablet current as the driver
// link does and lets the page refresh.
#include "KeyPagesSupport.h"

#include "settings/core/BusEvents.h"
#include "settings/core/KeySettings.h"

#include "common/JsonRead.h"
#include "common/Language.h"
#include "common/Util.h"
#include "support/BusRecorder.h"
#include "support/TempDir.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

template <class Page, int HostHeight>
class KeyPageFixture : public testing::Test {
protected:
    void SetUp() override
    {
        SetLangTable(Json::Value());
        SetCurrentLanguage(L"CN");
        host = std::make_unique<KitHostWindow>(1000, HostHeight, [this](uikit::CContainerUI* root) {
            page = new Page;
            root->Add(page);
            panel = AddEditorPanel(root, 220, 100);
        });
        ASSERT_NE(nullptr, host->Open());
        env.SetSettingsWindow(host->GetHWND());
    }

    void TearDown() override { host.reset(); }

    // The model's tablet becomes current; the commands the driver gets are counted from here.
    void Connect(const std::wstring& model)
    {
        MakeCurrentTablet(model);
        env.driver.commands.clear();
        const size_t before = bus.Count(BusEvent::kDevConnected);
        PostCmdMsg(BusEvent::kDevConnected, Json::Value());
        ASSERT_TRUE(bus.WaitFor(BusEvent::kDevConnected, before + 1));
        PumpPending();
    }

    EKButton* Key(const std::wstring& name) { return FindKeyButton(page, name); }
    void ClickControl(uikit::CControlUI* control) { host->Click(control); }

    // The model's device section as the file on disk has it.
    static Json::Value StoredSection(const char* model)
    {
        Json::Value document;
        const std::string bytes = ReadWholeFile(GetKeySettingsPath());
        ParseJsonText(bytes.c_str(), document, 1);
        return JsonMember(document, model);
    }

    KeyPageEnvironment env;
    BusRecorder bus;
    std::unique_ptr<KitHostWindow> host;
    Page* page = nullptr;
    ZKeySettingPanel2* panel = nullptr;
};
