#include "support/Input.h"

#include <vector>

namespace {

DWORD DownFlag(MouseButton b)
{
    switch (b) {
    case MouseButton::Right: return MOUSEEVENTF_RIGHTDOWN;
    case MouseButton::Middle: return MOUSEEVENTF_MIDDLEDOWN;
    default: return MOUSEEVENTF_LEFTDOWN;
    }
}

DWORD UpFlag(MouseButton b)
{
    switch (b) {
    case MouseButton::Right: return MOUSEEVENTF_RIGHTUP;
    case MouseButton::Middle: return MOUSEEVENTF_MIDDLEUP;
    default: return MOUSEEVENTF_LEFTUP;
    }
}

// An absolute mouse input at a screen point (normalised over the virtual screen).
INPUT MouseAt(POINT screen, DWORD flags, DWORD data = 0)
{
    int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (width < 1)
        width = 1;
    if (height < 1)
        height = 1;
    INPUT in = {};
    in.type = INPUT_MOUSE;
    // The system maps back with (d * size) >> 16: rounding up lands on the same pixel.
    in.mi.dx = static_cast<LONG>(((screen.x - left) * 65536LL + width - 1) / width);
    in.mi.dy = static_cast<LONG>(((screen.y - top) * 65536LL + height - 1) / height);
    if (in.mi.dx > 65535)
        in.mi.dx = 65535;
    if (in.mi.dy > 65535)
        in.mi.dy = 65535;
    in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK | MOUSEEVENTF_MOVE;
    in.mi.mouseData = data;
    return in;
}

void Send(std::vector<INPUT> inputs)
{
    if (!inputs.empty())
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

INPUT Key(WORD vk, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

}  // namespace

POINT ClientToScreenPoint(HWND hwnd, POINT client)
{
    ClientToScreen(hwnd, &client);
    return client;
}

void MouseMoveScreen(POINT screen)
{
    Send({MouseAt(screen, 0)});
}

void MouseMove(HWND hwnd, POINT client)
{
    MouseMoveScreen(ClientToScreenPoint(hwnd, client));
}

void MouseDown(HWND hwnd, POINT client, MouseButton button)
{
    Send({MouseAt(ClientToScreenPoint(hwnd, client), DownFlag(button))});
}

void MouseUp(HWND hwnd, POINT client, MouseButton button)
{
    Send({MouseAt(ClientToScreenPoint(hwnd, client), UpFlag(button))});
}

void MouseClickScreen(POINT screen, MouseButton button)
{
    Send({MouseAt(screen, 0), MouseAt(screen, DownFlag(button)), MouseAt(screen, UpFlag(button))});
}

void MouseClick(HWND hwnd, POINT client, MouseButton button)
{
    MouseClickScreen(ClientToScreenPoint(hwnd, client), button);
}

void MouseDoubleClick(HWND hwnd, POINT client, MouseButton button)
{
    POINT s = ClientToScreenPoint(hwnd, client);
    Send({MouseAt(s, 0), MouseAt(s, DownFlag(button)), MouseAt(s, UpFlag(button)), MouseAt(s, DownFlag(button)),
          MouseAt(s, UpFlag(button))});
}

void MouseWheel(HWND hwnd, POINT client, int delta)
{
    POINT s = ClientToScreenPoint(hwnd, client);
    Send({MouseAt(s, 0), MouseAt(s, MOUSEEVENTF_WHEEL, static_cast<DWORD>(delta))});
}

void KeyDown(WORD vk)
{
    Send({Key(vk, false)});
}

void KeyUp(WORD vk)
{
    Send({Key(vk, true)});
}

void KeyPress(WORD vk)
{
    Send({Key(vk, false), Key(vk, true)});
}

void KeyChord(std::initializer_list<WORD> keys)
{
    std::vector<INPUT> inputs;
    for (WORD vk : keys)
        inputs.push_back(Key(vk, false));
    for (auto it = keys.end(); it != keys.begin();)
        inputs.push_back(Key(*--it, true));
    Send(inputs);
}

void TypeText(const std::wstring& text)
{
    std::vector<INPUT> inputs;
    for (wchar_t c : text) {
        for (bool up : {false, true}) {
            INPUT in = {};
            in.type = INPUT_KEYBOARD;
            in.ki.wScan = c;
            in.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
            inputs.push_back(in);
        }
    }
    Send(inputs);
}
