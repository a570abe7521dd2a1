#include "settings/core/LanguageControls.h"

#include <map>
#include <vector>

const wchar_t* const kKitPlainControlClass = L"ControlUI";
const wchar_t* const kKitLabelClass = L"LabelUI";

namespace {

std::map<ILangControl*, std::wstring>& Remembered()
{
    static std::map<ILangControl*, std::wstring> remembered;
    return remembered;
}

}  // namespace

// ---- remembered controls ------------------------------------------------------------------

void SwitchLanguage(uint32_t bit)
{
    SetCurrentLanguage(LanguageCodeFromBit(bit));

    // Setting a text may make the kit create or destroy controls; walk a snapshot and
    // skip controls forgotten in the meantime.
    std::vector<ILangControl*> controls;
    controls.reserve(Remembered().size());
    for (const auto& entry : Remembered())
        controls.push_back(entry.first);

    for (ILangControl* control : controls) {
        auto found = Remembered().find(control);
        if (found == Remembered().end())
            continue;
        std::wstring text = Translate(found->second);
        control->SetTextNoHook(text);
        if (Remembered().find(control) == Remembered().end())
            continue;
        std::wstring cls = control->GetControlClass();
        if (cls != kKitPlainControlClass && cls != kKitLabelClass)
            control->SetToolTip(text);
    }
}

std::wstring OnControlSetTextHook(ILangControl* control, const std::wstring& text)
{
    if (!control || control->IsEditControl())
        return text;
    Remembered()[control] = text;
    return Translate(text);
}

void OnControlDestroyHook(ILangControl* control)
{
    Remembered().erase(control);
}

bool GetRememberedText(ILangControl* control, std::wstring& source)
{
    auto found = Remembered().find(control);
    if (found == Remembered().end())
        return false;
    source = found->second;
    return true;
}

size_t GetRememberedControlCount()
{
    return Remembered().size();
}
