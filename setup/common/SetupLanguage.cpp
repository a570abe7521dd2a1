#include "setup/common/SetupLanguage.h"

#include "common/Language.h"
#include "common/Util.h"
#include "setup/common/SetupBrand.h"
#include "setup/common/SetupFiles.h"

namespace SetupUtil {

std::wstring SetupLanguage::CodeForUiLanguage(LANGID language, const std::wstring& current)
{
    std::wstring code;
    return LanguageCodeFromLangId(language, code) ? code : current;
}

bool SetupLanguage::LoadTableText(const char* utf8Json)
{
    Json::Value table;
    if (!ParseJsonText(utf8Json, table, 1))
        return false;
    table_ = std::move(table);
    return true;
}

bool SetupLanguage::InitLanguage(HMODULE module, int tableResourceId, const std::wstring& programFolder,
                                 LANGID uiLanguage)
{
    code_ = CodeForUiLanguage(uiLanguage, code_);

    Json::Value override;
    if (LoadJsonFile(programFolder + L"\\Lang.cfg", override, 1) && override.isObject() &&
        override["LangType"].isString()) {
        std::wstring code = TrimWhiteSpace(Utf8ToWide(override["LangType"].asString()));
        if (!code.empty())
            code_ = code;
    }

    return LoadEmbeddedOrFileJson(module, tableResourceId, programFolder + L"\\Lang.json", table_);
}

std::wstring SetupLanguage::Translate(const std::wstring& source) const
{
    if (code_ == L"CN" || !table_.isObject())
        return source;
    std::string key = WideToUtf8(source);
    const Json::Value* entry = table_.find(key.data(), key.data() + key.size());
    if (!entry || !entry->isObject())
        return source;
    std::string code = WideToUtf8(code_);
    const Json::Value* text = entry->find(code.data(), code.data() + code.size());
    if (!text || !text->isString() || text->asString().empty())
        return source;
    return Utf8ToWide(text->asString());
}

}  // namespace SetupUtil
