#include "support/Screens.h"

#include <windows.h>

::testing::AssertionResult SaveScreen(const std::wstring& window, const std::wstring& state, const Image32& picture)
{
    std::string name(window.begin(), window.end());
    name += "-" + std::string(state.begin(), state.end());
    if (picture.Empty())
        return ::testing::AssertionFailure() << name << ": the picture is empty";
    if (picture.Uniform())
        return ::testing::AssertionFailure() << name << ": the picture is one colour " << HexColour(picture.pixels[0]);
    wchar_t folder[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"NORVEX_SCREENS", folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return ::testing::AssertionSuccess();
    std::wstring path = std::wstring(folder) + L"\\" + window + L"-" + state + L".png";
    if (!SavePng(picture, path))
        return ::testing::AssertionFailure() << name << ": cannot write the picture";
    return ::testing::AssertionSuccess();
}
