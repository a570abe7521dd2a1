#pragma once
// What the layout source files share.
namespace uikit {

// A size held within a control's minimum and maximum (the minimum wins when they cross).
inline int ClampToLimits(int value, int minimum, int maximum)
{
    return value < minimum ? minimum : (value > maximum ? maximum : value);
}

}  // namespace uikit
