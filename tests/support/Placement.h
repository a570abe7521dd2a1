#pragma once
// Test programs run side by side on one screen, and their topmost windows may cover a
// window that a test is about to click: this moves the window (keeping its size) to a
// place of its own, chosen from the process id, where nothing covers its corners and
// centre. False when no such place was found.
#include <windows.h>

bool MoveWhereUncovered(HWND hwnd);
