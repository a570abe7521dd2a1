#pragma once
// ZKeySettingPanel2: the one key-function editor of the program, a panel floating over the
// main window's client area. A page hands it a key (name, group and key index, current
// function, owner tag) and shows it:
//
//   ZKeySettingPanel2* panel = GetKeySettingPanel();
//   panel->EditKey(L"HKey3", 0, 0, action, L"ZPlateShortcutPage");
//   panel->SetVisible(true);
//
// Every way of closing it (its close button, a click outside it, the main window's
// commit on disconnection) collects the edited function and posts "ZKeySettingPanel_OK"
// (integer 0); the page whose tag it is, and which is visible, reads the key back
// (GetKeyName, GetKeyAction, GetOwnerTag, GetGroupIndex, GetKeyIndex) and stores it.
// The panel never touches the settings itself.
//
// Shortcuts are captured with a low-level keyboard hook that runs only while the key box
// has the focus inside the active editor: it stops when the key box loses the focus, when
// the panel is hidden (however that happens) or destroyed, and while the program is not
// the active one, so the keyboard is never left captured.
#include "settings/pages/KeyCapture.h"
#include "settings/pages/KeyFunctionForm.h"
#include "settings/pages/PageControls.h"

#include "common/KeyAction.h"
#include "uikit/UIlib.h"

#include <functional>
#include <string>
#include <vector>

class ZKeySettingPanel2 : public uikit::CContainerUI,
                          public uikit::INotifyUI,
                          public uikit::IMessageFilterUI,
                          private IKeyCaptureHandler {
public:
    // Size of the panel in the main window.
    static constexpr int kWidth = 553;
    static constexpr int kHeight = 329;

    ZKeySettingPanel2();
    ~ZKeySettingPanel2() override;

    const wchar_t* GetClass() const override { return L"ZKeySettingPanel2"; }

    // Takes the key to edit: selects the sub-page of the function's first kind (without a
    // notification) and shows the function. The caller then makes the panel visible.
    void EditKey(const std::wstring& keyName, int groupIndex, int keyIndex, const KeyAction& record,
                 const std::wstring& ownerTag);
    // Puts a function into the controls (key box, options, program path, custom name).
    void ShowKeyFunction(const KeyAction& record);
    // Reads the controls into the edited function, hides the panel and posts
    // "ZKeySettingPanel_OK".
    void CommitKeyFunction();

    // The key being edited, as the owner page reads it back.
    const std::wstring& GetKeyName() const { return m_keyName; }
    const KeyAction& GetKeyAction() const { return m_record; }
    const std::wstring& GetOwnerTag() const { return m_ownerTag; }
    int GetGroupIndex() const { return m_groupIndex; }
    int GetKeyIndex() const { return m_keyIndex; }

    // Whether the shortcut capture hook is installed.
    bool IsCapturingKeys() const { return m_hook.IsRunning(); }

    // Chooses a program for the run sub-page; false when the user cancelled. The standard
    // open-file dialog unless replaced.
    using ProgramChooser = std::function<bool(HWND owner, std::wstring& path)>;
    void SetProgramChooser(ProgramChooser chooser) { m_chooseProgram = std::move(chooser); }

    // CControlUI
    void DoInit() override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;

    // INotifyUI
    void Notify(uikit::TNotifyUI& msg) override;
    // IMessageFilterUI: messages of the window that hosts the panel; never consumed.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

private:
    bool OnCaptureKeyEvent(UINT message, DWORD vk) override;

    void Build();
    uikit::CControlUI* BuildTitleBar();
    uikit::CControlUI* BuildKeyboardPage();
    uikit::CControlUI* BuildOptionsPage(KeyFunctionPage page);
    uikit::CControlUI* BuildRunPage();
    uikit::COptionUI* MakeRadio(const std::wstring& name, const std::wstring& text, const std::wstring& group);

    // Reads the controls into the edited function.
    void CollectKeyFunction();
    void SelectPage(KeyFunctionPage page, bool notify);
    void ClearKeys();
    void BrowseProgram();
    void StartCapture();
    void StopCapture();
    bool KeyBoxHasFocus() const;
    std::wstring GroupName(const wchar_t* prefix) const;

    std::wstring m_keyName;
    KeyAction m_record;
    std::wstring m_ownerTag;
    int m_groupIndex = 0;
    int m_keyIndex = 0;

    CaptureModifierState m_modifiers;
    KeyCaptureHook m_hook;
    ProgramChooser m_chooseProgram;

    bool m_built = false;
    ManagerRegistration m_registration;
    uikit::CTabLayoutUI* m_tabs = nullptr;
    uikit::CEditUI* m_keyBox = nullptr;
    uikit::CButtonUI* m_clearKeys = nullptr;
    uikit::CEditUI* m_customName = nullptr;
    uikit::CEditUI* m_programPath = nullptr;
    std::vector<uikit::COptionUI*> m_pageOptions;      // in tab order
    std::vector<uikit::COptionUI*> m_functionOptions;  // in the order of KeyFunctionOptions()
};

// The program's one editor, created on first use (the main window adds it to its root
// container, which owns it from then on; its destruction clears this reference).
ZKeySettingPanel2* GetKeySettingPanel();
