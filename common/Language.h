#pragma once
// User-interface language of the suite's programs.
//
// Source texts are simplified Chinese; LangTable maps each source text (UTF-8 member
// name) to an object from language code to translation. The current language is
// chosen from the Windows UI language, may be forced by "Lang.cfg" beside the program
// and can be switched at run time. The settings program's windows re-translate their
// controls on a switch (settings/core/LanguageControls.h).
// User-interface thread only; no lock.
#include <windows.h>

#include <json/json.h>

#include "common/LangControl.h"

#include <cstdint>
#include <string>
#include <vector>

// Language codes, spelled as they appear in "Lang.json", "Lang.cfg" and the settings.
// (The misspelling "Spaish" is the stored code and must stay.)
extern const wchar_t* const kLangCN;
extern const wchar_t* const kLangTCN;
extern const wchar_t* const kLangEnglish;

// Language bits of a model's "Langs" mask and of the system page's language choice.
enum : uint32_t {
    LangBitCN = 0x0001,
    LangBitTCN = 0x0002,
    LangBitKorean = 0x0004,
    LangBitJapan = 0x0008,
    LangBitEnglish = 0x0010,
    LangBitGerman = 0x0020,
    LangBitFrench = 0x0040,
    LangBitRussian = 0x0080,
    LangBitPolish = 0x0100,
    LangBitDutch = 0x0200,
    LangBitIndonesia = 0x0400,
    LangBitItalian = 0x0800,
    LangBitSpaish = 0x1000,
    LangBitPortu = 0x2000,
    LangBitArabic = 0x4000,
    LangBitMalaysian = 0x8000,
};

struct LanguageEntry {
    std::wstring displayName;  // Chinese source text; translate it when shown
    std::wstring code;
    uint32_t bit = 0;
};

// ---- choosing and loading -------------------------------------------------------------
// Chooses the language from the Windows UI language and "Lang.cfg", then loads the
// table from data.rs ("Lang.json") or, failing that, from the module's resource 135
// of type "JSON". Returns whether a table was loaded.
bool InitLanguage(HMODULE module);
// The same with the UI language and program folder given (InitLanguage passes
// GetUserDefaultUILanguage() and GetModuleDir()).
bool InitLanguageFrom(HMODULE module, LANGID uiLanguage, const std::wstring& programDir);

// The code for a Windows UI language id: 0x0404 "TCN", otherwise by primary language
// (every other Chinese variant "CN"). False for a language without a code.
bool LanguageCodeFromLangId(LANGID uiLanguage, std::wstring& code);

// Resource 135 of type "JSON" of the module, parsed as UTF-8 into the table.
bool LoadLangResource(HMODULE module);

// The process-wide table (an object; null until loaded) and a way to replace it.
const Json::Value& GetLangTable();
void SetLangTable(const Json::Value& table);

// ---- current language and translation --------------------------------------------------
std::wstring GetCurrentLanguage();  // "CN" at start
void SetCurrentLanguage(const std::wstring& code);

// LangTable[source][current language] when it is a non-empty text; otherwise source.
std::wstring Translate(const std::wstring& source);
std::string TranslateUtf8(const std::string& source);

// The code of a language bit; any value not in the table gives "English".
std::wstring LanguageCodeFromBit(uint32_t bit);

// The 15-entry list shown on the system page: CN, Japan, Korean, English, French,
// German, Russian, Polish, Dutch, Indonesia, Italian, Portu, Spaish, Arabic, Malaysian.
const std::vector<LanguageEntry>& GetLanguageList();
// The entries whose bit is set in the mask, in list order (the list is replaced).
void FillLanguageList(uint32_t mask, std::vector<LanguageEntry>& list);
