#pragma once
// EKButton: the button on every key of a device picture (express-key and keypad pages).
// An option, so that the keys of one page form a group with one selected key, that draws
// the key's status picture, a vertical strip of three frames (normal, hot, pressed or
// selected), centred at its natural size; the picture comes out of the data archive.
#include "uikit/UIButton.h"

#include <windows.h>

#include <memory>
#include <string>

namespace Gdiplus {
class Bitmap;
}

class EKButton : public uikit::COptionUI {
public:
    EKButton();
    ~EKButton() override;

    const wchar_t* GetClass() const override { return L"EKButton"; }
    void* GetInterface(const wchar_t* name) override;

    // The path of the key's status picture (a path under the program folder's
    // "\res\DevImg\", read from the data archive). A different path drops the loaded
    // picture, so the next paint loads the new one.
    std::wstring GetImagePath() const { return m_imagePath; }
    void SetImagePath(const std::wstring& path);
    // Whether a picture is loaded (for a path that named no picture the path is cleared).
    bool HasPicture() const { return m_picture != nullptr; }

    // Without a path (or when the picture does not load) the option paints as usual;
    // a disabled key draws no picture at all.
    void PaintStatusImage(HDC hDC) override;

private:
    std::wstring m_imagePath;
    std::unique_ptr<Gdiplus::Bitmap> m_picture;
};

// Frames of the status strip: 0 normal, 1 hot, 2 pressed, focused, captured or selected.
int EKButtonFrame(uikit::UiState state, bool selected);
// The part of a strip of `image` size that holds a frame (full width, a third of the height).
RECT EKButtonFrameSource(SIZE image, int frame);
// Where a frame of that size is drawn in a button: centred, at even size.
RECT EKButtonFrameDest(const RECT& button, SIZE frame);

// A key button: transparent background, the text also as tooltip, one line centred with
// an ellipsis; width and height only when above 0.
EKButton* CreateEKButton(const std::wstring& name, const std::wstring& text, int width, int height, DWORD textColor,
                         int font);
