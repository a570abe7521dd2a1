#include "settings/app/TrayIcon.h"

#include "common/Util.h"

#include <shellapi.h>

HICON LoadProgramIcon(UINT iconId, int size)
{
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(iconId), IMAGE_ICON, size, size, LR_SHARED));
}

UINT TrayIcon::TaskbarCreatedMessage()
{
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

bool TrayIcon::Add(HWND window, UINT iconId, const std::wstring& tip)
{
    window_ = window;
    iconId_ = iconId;
    NOTIFYICONDATAW& record = TrayIconRecord();
    ZeroMemory(&record, sizeof(record));
    record.cbSize = sizeof(record);
    record.hWnd = window;
    record.uID = kId;
    record.uFlags = NIF_MESSAGE | NIF_ICON;
    record.uCallbackMessage = kCallbackMessage;
    record.hIcon = LoadProgramIcon(iconId, GetSystemMetrics(SM_CXSMICON));
    shown_ = Shell_NotifyIconW(NIM_ADD, &record) != FALSE;
    SetTrayTip(tip);
    return shown_;
}

void TrayIcon::SetIcon(UINT iconId)
{
    if (!window_)
        return;
    iconId_ = iconId;
    NOTIFYICONDATAW& record = TrayIconRecord();
    record.hIcon = LoadProgramIcon(iconId, GetSystemMetrics(SM_CXSMICON));
    NOTIFYICONDATAW copy = record;
    copy.uFlags = NIF_ICON;
    Shell_NotifyIconW(NIM_MODIFY, &copy);
}

bool TrayIcon::Readd()
{
    if (!window_)
        return false;
    NOTIFYICONDATAW copy = TrayIconRecord();
    copy.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    shown_ = Shell_NotifyIconW(NIM_ADD, &copy) != FALSE;
    return shown_;
}

void TrayIcon::Remove()
{
    if (!window_)
        return;
    RemoveTrayIcon();
    window_ = nullptr;
    shown_ = false;
}
