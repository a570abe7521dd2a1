#pragma once
// The setup programs' translation table and language. The table maps each Chinese source
// text to an object of translations by language code ("English", "German", ...). The
// language follows the user's interface language, unless "Lang.cfg" beside the program
// names another in its member "LangType". For "CN", and for any text or language the
// table lacks, the source text is shown.
#include <windows.h>

#include <json/json.h>

#include <string>

namespace SetupUtil {

class SetupLanguage {
public:
    // uiLanguage: the user's interface language (GetUserDefaultUILanguage in the programs).
    // Result: whether a table was loaded (resource id of type "JSON" first, then
    // programFolder + "\\Lang.json").
    bool InitLanguage(HMODULE module, int tableResourceId, const std::wstring& programFolder, LANGID uiLanguage);
    // From UTF-8 JSON text (tests).
    bool LoadTableText(const char* utf8Json);
    void SetCode(const std::wstring& code) { code_ = code; }

    std::wstring Translate(const std::wstring& source) const;
    const std::wstring& Code() const { return code_; }

    // The language code of an interface language; `current` when it has none.
    static std::wstring CodeForUiLanguage(LANGID language, const std::wstring& current);

private:
    Json::Value table_;
    std::wstring code_ = L"CN";
};

}  // namespace SetupUtil
