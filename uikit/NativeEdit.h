#pragma once
// Messages that an edit's native window sends to its parent (the paint window): colours
// and change notices. The paint manager hands them over here.
#include <windows.h>

namespace uikit {
namespace detail {

// True when `child` is the native window of one of the kit's edits and the message was
// answered (lRes).
bool HandleNativeEditParentMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

}  // namespace detail
}  // namespace uikit
