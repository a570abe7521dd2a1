#pragma once
// What the notice program's tests share: a stand-in for the settings program's window (the
// notice program stays only while one exists) and notice pictures.
#include "support/Image32.h"
#include "support/TempDir.h"

#include "common/BrandConfig.h"
#include "common/Util.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

// The notice service address of the brand document built into the settings program, which
// composes the notice program's start-up document from it: the address as it ships. Empty
// when the program or its document cannot be read. The brand document in force is emptied
// again afterwards.
inline std::wstring ShippedNoticeServiceAddress()
{
    HMODULE settingsProgram = LoadLibraryExW((GetModuleDir() + L"\\NorvexTablet.exe").c_str(), nullptr,
                                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!settingsProgram)
        return std::wstring();
    const bool loaded = LoadBrandConfigResource(settingsProgram);
    FreeLibrary(settingsProgram);
    const std::wstring address = loaded ? GetAdUrl() : std::wstring();
    SetBrandConfig(Json::Value());
    return address;
}

// A hidden top-level window of this test program carrying the settings window's marker.
class SettingsWindow {
public:
    explicit SettingsWindow(const std::wstring& markerName) : name_(markerName)
    {
        window_ = CreateWindowExW(0, L"STATIC", L"settings", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        SetPropW(window_, name_.c_str(), reinterpret_cast<HANDLE>(1));
    }
    ~SettingsWindow() { Close(); }
    SettingsWindow(const SettingsWindow&) = delete;
    SettingsWindow& operator=(const SettingsWindow&) = delete;
    void Close()
    {
        if (window_) {
            RemovePropW(window_, name_.c_str());
            DestroyWindow(window_);
            window_ = nullptr;
        }
    }

private:
    std::wstring name_;
    HWND window_ = nullptr;
};

// A w x h PNG picture in the folder: left half one colour, right half another.
inline std::wstring WritePicture(const TempDir& dir, const wchar_t* name, int w, int h, uint32_t left, uint32_t right)
{
    Image32 picture(w, h, left);
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            picture.Set(x, y, right);
    const std::wstring path = dir.File(name);
    EXPECT_TRUE(SavePng(picture, path));
    return path;
}
