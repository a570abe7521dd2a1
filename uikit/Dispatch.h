#pragma once
// Identity of the window-procedure call being handled on this thread, so that a paint
// manager offered the same message twice within one call (by a window class and then by
// its base class) handles it once.
namespace uikit {
namespace detail {

// 0 when no window procedure of the kit runs.
unsigned long long CurrentDispatchId();

class DispatchScope {
public:
    DispatchScope();
    ~DispatchScope();
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    unsigned long long m_previous;
};

}  // namespace detail
}  // namespace uikit
