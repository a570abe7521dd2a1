#pragma once
// Pictures of the suite's windows for people to look at (scripts/screens.sh).
//
// A screens group (tests/screens_<name>/, or tests/display_screens_<name>/ for pictures that
// need the virtual display) renders each window in its representative states and hands every
// picture to SaveScreen:
//
//   TEST(BaseDialogScreens, DefaultCaptionBar) {
//       ...build the window off-screen or show it...
//       EXPECT_TRUE(SaveScreen(L"basedialog", L"default", picture));
//   }
//
// SaveScreen fails for an empty or single-colour picture (a window that painted nothing, text
// without fonts) in every run; when the environment names a folder in NORVEX_SCREENS (set by
// scripts/screens.sh) it also writes <folder>\<window>-<state>.png there.
#include "support/Image32.h"

#include <gtest/gtest.h>

#include <string>

::testing::AssertionResult SaveScreen(const std::wstring& window, const std::wstring& state, const Image32& picture);
