#pragma once
// ZKeyboardPage: the page of the maker's keypads (model keys beginning with "NORVEX_K" or
// "DARVO_K"), shown by the main window in place of the tablet pages. The keypad's picture
// with a button on every key, the key-function editor on a key (one the settings hold),
// the multi-function list for its dial, and a column of backlight controls that change
// only their own look (the keypads have no setting or command for the backlight).
#include "settings/pages/KeyPicturePage.h"

class ZKeyboardPage : public KeyPicturePage {
public:
    ZKeyboardPage();

    const wchar_t* GetClass() const override { return L"ZKeyboardPage"; }

    // Reads the current keypad's layout, shows its picture (from the data archive) and
    // makes its key buttons again.
    void Refresh();

protected:
    void BuildPage() override;
    void OnPageCmdMsg(const std::wstring& name, Json::Value* param) override;

private:
    uikit::CControlUI* BuildBacklightColumn();

    uikit::CHorizontalLayoutUI* m_keysRow = nullptr;
};
