#pragma once
// What the installer's and the uninstaller's frames share: a fixed-size borderless window
// built in code, whose background drags the window, that never maximises, with the fonts
// of its program and the skin archive of its resources.
#include "uikit/UIlib.h"

#include <string>
#include <vector>

namespace SetupUI {

struct FrameFont {
    int size;
    bool underline;
};

struct FrameLook {
    const wchar_t* className;
    int width;
    int height;
    std::vector<FrameFont> fonts;         // face "微软雅黑", numbered from 0 in this order
    std::vector<std::wstring> clickable;  // classes that stay clickable inside the caption
};

class SetupFrame : public uikit::WindowImplBase {
public:
    explicit SetupFrame(FrameLook look);

    // Sizes, caption rectangle and fonts of this frame on a paint manager (the frame's own,
    // or one that renders the frame's tree off screen).
    void ApplyLook(uikit::CPaintManagerUI& manager) const;
    // The control tree of the frame.
    virtual uikit::CControlUI* BuildFrame() = 0;

    // The hit test of a client point: HTCAPTION on the background and on every control but
    // the clickable classes, HTCLIENT elsewhere (exposed for tests).
    LRESULT HitTest(POINT client);

    // The program's run: creates the visible window with the title, centres it, runs its
    // modal loop and destroys what is left of it; then ends the kit's shared state.
    void RunModally(const std::wstring& title);

protected:
    const wchar_t* GetWindowClassName() const override { return look_.className; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // WM_CREATE, in this order: the skin archive (when the program has one), the control
    // tree, then InitFrame.
    virtual void LoadSkin() {}
    virtual void InitFrame() {}
    // Program messages; handled = true ends their handling.
    virtual LRESULT OnFrameMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled);

    // Window style without caption, frame, minimise and maximise boxes (the system menu
    // stays); the paint manager on the window with the frame's look.
    void PrepareWindow();

private:
    FrameLook look_;
};

// Makes a skin archive resource the kit's skin; false when the resource is missing or empty.
bool UseSkinResource(HMODULE module, UINT id, const wchar_t* type);

}  // namespace SetupUI
