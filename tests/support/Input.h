#pragma once
// Real input for GUI tests through SendInput: it goes through Wine's input queue like a user's
// (hit tests, WM_SETCURSOR, hover and leave tracking, capture, activation, focus), in both
// tiers. Points are client coordinates of the given window unless named Screen.
//
//   MouseMove(hwnd, {40, 12});
//   MouseClick(hwnd, {40, 12});                    // left press and release
//   MouseClick(hwnd, {40, 12}, MouseButton::Right);
//   MouseWheel(hwnd, {40, 12}, -WHEEL_DELTA);
//   KeyPress(VK_DOWN); KeyChord({VK_CONTROL, 'A'}); TypeText(L"Norvex 数位板");
//
// The calls only queue the input: the thread that owns the window must pump messages
// (support/Wait.h) before the effect can be seen. Input may be sent from another thread while
// the window's thread runs a modal loop (support/Wait.h: BackgroundTask).
#include <windows.h>

#include <initializer_list>
#include <string>

enum class MouseButton { Left, Right, Middle };

// The screen point of a client point of hwnd.
POINT ClientToScreenPoint(HWND hwnd, POINT client);

void MouseMoveScreen(POINT screen);
void MouseMove(HWND hwnd, POINT client);
void MouseDown(HWND hwnd, POINT client, MouseButton button = MouseButton::Left);
void MouseUp(HWND hwnd, POINT client, MouseButton button = MouseButton::Left);
void MouseClick(HWND hwnd, POINT client, MouseButton button = MouseButton::Left);
void MouseClickScreen(POINT screen, MouseButton button = MouseButton::Left);
void MouseDoubleClick(HWND hwnd, POINT client, MouseButton button = MouseButton::Left);
// Wheel at the point; delta in WHEEL_DELTA units (positive: away from the user).
void MouseWheel(HWND hwnd, POINT client, int delta);

void KeyDown(WORD vk);
void KeyUp(WORD vk);
void KeyPress(WORD vk);
// Presses the keys in order and releases them in reverse order.
void KeyChord(std::initializer_list<WORD> keys);
// Types text as Unicode characters (KEYEVENTF_UNICODE): WM_CHAR with each character.
void TypeText(const std::wstring& text);
