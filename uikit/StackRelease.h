#pragma once
// Gives back the stack pages a large message left behind.
//
// A message that carries data from another process (WM_COPYDATA, a long WM_SETTEXT) has
// its data placed on the receiving thread's stack, below the frame of the loop that
// waited for it, before the window procedure runs: an 8 MB block touches 8 MB of stack.
// Once the message is handled those pages hold nothing, but touched pages stay with the
// process for its whole life, so every large block a local program sends would raise the
// program's private bytes for good by the size of the largest block.
//
// The kit's window procedure calls ReleaseDeepStack at every message. It notes how deep
// below the thread's stack base each call starts; when a call starts far above the
// deepest start seen since the last release (the large message is over), the pages below
// the current frame, less a margin for ordinary calls, are handed back to the system. They
// stay committed: touched again, they come back empty.
#include <cstddef>

namespace uikit {
namespace detail {

// How far above the deepest start seen the current call must start before pages are given back.
constexpr size_t kStackReleaseDistance = 1024 * 1024;
// Stack kept below the current frame for the calls it still makes.
constexpr size_t kStackReleaseMargin = 256 * 1024;

// At the start of every window procedure call on this thread.
void ReleaseDeepStack();

}  // namespace detail
}  // namespace uikit
