#include "common/Language.h"

#include "common/DataArchive.h"
#include "common/JsonRead.h"
#include "common/Util.h"

#include <map>

const wchar_t* const kLangCN = L"CN";
const wchar_t* const kLangTCN = L"TCN";
const wchar_t* const kLangEnglish = L"English";

namespace {

Json::Value& LangTable()
{
    static Json::Value table;
    return table;
}

// The current language, kept in both forms: UTF-16 for callers, UTF-8 for table lookups.
struct CurrentLanguage {
    std::wstring code = L"CN";
    std::string utf8 = "CN";
};

CurrentLanguage& Current()
{
    static CurrentLanguage current;
    return current;
}

// The translation of a UTF-8 source text, or nullptr when the table has none.
const Json::Value* LookUp(const std::string& source)
{
    const Json::Value& table = LangTable();
    if (!table.isObject())
        return nullptr;
    const Json::Value* entry = table.find(source.data(), source.data() + source.size());
    if (!entry || !entry->isObject())
        return nullptr;
    const std::string& lang = Current().utf8;
    const Json::Value* text = entry->find(lang.data(), lang.data() + lang.size());
    if (!text || !text->isString())
        return nullptr;
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!text->getString(&begin, &end) || begin == end)
        return nullptr;
    return text;
}

bool ParseTable(const void* utf8Text, Json::Value& table)
{
    Json::Value parsed;
    if (!ParseJsonText(utf8Text, parsed, 1) || !parsed.isObject())
        return false;
    table.swap(parsed);
    return true;
}

}  // namespace

// ---- choosing and loading ---------------------------------------------------------------

bool LanguageCodeFromLangId(LANGID uiLanguage, std::wstring& code)
{
    if (uiLanguage == 0x0404) {
        code = L"TCN";
        return true;
    }
    switch (PRIMARYLANGID(uiLanguage)) {
    case 1: code = L"Arabic"; return true;
    case 4: code = L"CN"; return true;
    case 7: code = L"German"; return true;
    case 9: code = L"English"; return true;
    case 10: code = L"Spaish"; return true;
    case 12: code = L"French"; return true;
    case 16: code = L"Italian"; return true;
    case 17: code = L"Japan"; return true;
    case 18: code = L"Korean"; return true;
    case 19: code = L"Dutch"; return true;
    case 21: code = L"Polish"; return true;
    case 22: code = L"Portu"; return true;
    case 25: code = L"Russian"; return true;
    case 33: code = L"Indonesia"; return true;
    case 62: code = L"Malaysian"; return true;
    default: return false;
    }
}

bool LoadLangResource(HMODULE module)
{
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(135), L"JSON");
    if (!resource)
        return false;
    DWORD size = SizeofResource(module, resource);
    HGLOBAL loaded = LoadResource(module, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size == 0)
        return false;
    // Resource data carries no terminating zero; parse a terminated copy.
    std::string text(static_cast<const char*>(bytes), size);
    return ParseTable(text.c_str(), LangTable());
}

bool InitLanguageFrom(HMODULE module, LANGID uiLanguage, const std::wstring& programDir)
{
    std::wstring code;
    if (LanguageCodeFromLangId(uiLanguage, code))
        SetCurrentLanguage(code);

    Json::Value config;
    if (LoadJsonFile(programDir + L"\\Lang.cfg", config, 1)) {
        std::wstring forced = TrimWhiteSpace(Utf8ToWide(JsonString(config, "LangType")));
        if (!forced.empty())
            SetCurrentLanguage(forced);
    }

    ByteBuffer member;
    if (ReadDataRsMember(programDir + L"\\data.rs", std::string("Lang.json"), member) &&
        ParseTable(member.data, LangTable()))
        return true;
    return LoadLangResource(module);
}

bool InitLanguage(HMODULE module)
{
    return InitLanguageFrom(module, GetUserDefaultUILanguage(), GetModuleDir());
}

const Json::Value& GetLangTable()
{
    return LangTable();
}

void SetLangTable(const Json::Value& table)
{
    LangTable() = table;
}

// ---- current language and translation --------------------------------------------------

std::wstring GetCurrentLanguage()
{
    return Current().code;
}

void SetCurrentLanguage(const std::wstring& code)
{
    Current().code = code;
    Current().utf8 = WideToUtf8(code);
}

std::string TranslateUtf8(const std::string& source)
{
    const Json::Value* text = LookUp(source);
    return text ? text->asString() : source;
}

std::wstring Translate(const std::wstring& source)
{
    const Json::Value* text = LookUp(WideToUtf8(source));
    return text ? Utf8ToWide(text->asString()) : source;
}

std::wstring LanguageCodeFromBit(uint32_t bit)
{
    switch (bit) {
    case LangBitCN: return L"CN";
    case LangBitTCN: return L"TCN";
    case LangBitKorean: return L"Korean";
    case LangBitJapan: return L"Japan";
    case LangBitEnglish: return L"English";
    case LangBitGerman: return L"German";
    case LangBitFrench: return L"French";
    case LangBitRussian: return L"Russian";
    case LangBitPolish: return L"Polish";
    case LangBitDutch: return L"Dutch";
    case LangBitIndonesia: return L"Indonesia";
    case LangBitItalian: return L"Italian";
    case LangBitSpaish: return L"Spaish";
    case LangBitPortu: return L"Portu";
    case LangBitArabic: return L"Arabic";
    case LangBitMalaysian: return L"Malaysian";
    default: return L"English";
    }
}

const std::vector<LanguageEntry>& GetLanguageList()
{
    static const std::vector<LanguageEntry> list = {
        {L"简体中文", L"CN", LangBitCN},
        {L"日语", L"Japan", LangBitJapan},
        {L"韩语", L"Korean", LangBitKorean},
        {L"英语", L"English", LangBitEnglish},
        {L"法语", L"French", LangBitFrench},
        {L"德语", L"German", LangBitGerman},
        {L"俄语", L"Russian", LangBitRussian},
        {L"波兰语", L"Polish", LangBitPolish},
        {L"荷兰语", L"Dutch", LangBitDutch},
        {L"印尼语", L"Indonesia", LangBitIndonesia},
        {L"意大利语", L"Italian", LangBitItalian},
        {L"葡萄牙语", L"Portu", LangBitPortu},
        {L"西班牙语", L"Spaish", LangBitSpaish},
        {L"阿拉伯语", L"Arabic", LangBitArabic},
        {L"马来西亚语", L"Malaysian", LangBitMalaysian},
    };
    return list;
}

void FillLanguageList(uint32_t mask, std::vector<LanguageEntry>& list)
{
    list.clear();
    for (const LanguageEntry& entry : GetLanguageList()) {
        if (mask & entry.bit)
            list.push_back(entry);
    }
}
