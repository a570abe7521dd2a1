#pragma once
// The device data archive "data.rs" (a plain ZIP file beside the programs) and the
// first of its documents, "TabletCfg.dt": the capabilities of every tablet model,
// keyed by the model key (customer code, '_', RD code).
//
// Members of the archive:
//   "TabletCfg.dt"     model capabilities (compact JSON + NUL)
//   "TabletLayout.dt"  key layouts and key views (see KeyLayout.h)
//   "EKeySetting.dt"   default user key settings (compact JSON + NUL)
//   "Lang.json"        translation table (indented JSON)
//   "DevImg/<ModelKey>/<picture>"  device pictures (PNG)
#include <windows.h>

#include <json/json.h>

#include <string>
#include <vector>

#include "common/Util.h"

// Program folder + "\data.rs".
std::wstring GetDataRsPath();

// Reads one member of the archive into `out` (allocated for the uncompressed size,
// so two zero bytes follow the data). The member is found by its exact name (case
// included); a name written with backslashes that is not in the archive as such is
// looked up once more with forward slashes ("DevImg\K\K.png" finds "DevImg/K/K.png").
// False when the archive cannot be opened, the member is missing or empty, or the
// member cannot be read completely and intact (short data, inflate or CRC error);
// `out` is then empty. The archive is opened afresh on every call.
bool ReadDataRsMember(const std::wstring& archivePath, const std::string& memberName, ByteBuffer& out);
bool ReadDataRsMember(const std::wstring& archivePath, const std::wstring& memberName, ByteBuffer& out);

// ---- model keys ---------------------------------------------------------------------------
// A model key comes from the tablet. Before it becomes part of a file path or an
// archive member name it must consist of ASCII letters, digits, '_' and '-' only
// (1 to 64 characters).
bool IsValidModelKey(const std::string& modelKey);
bool IsValidModelKey(const std::wstring& modelKey);
// Replaces every character outside that set by '_' (an empty key stays empty).
std::string SanitizeModelKey(const std::string& modelKey);
std::wstring SanitizeModelKey(const std::wstring& modelKey);
// ASCII upper case (the layouts are keyed by upper-case model keys).
std::string ModelKeyToUpper(const std::string& modelKey);
std::wstring ModelKeyToUpper(const std::wstring& modelKey);

// ---- model capabilities ("TabletCfg.dt") ---------------------------------------------------
struct MKeyCaps {
    int mkeyType = 0;        // "MKeyType": 1 slide, 2/4 turn, 32 touch surface
    int funcGroupCount = 0;  // "FuncGroupCount"
};

// One model's entry. Absent or null members read as false, 0 or empty.
struct ModelCaps {
    int hkeyNum = 0;              // "hkeyNum"
    int skeyNum = 0;              // "skeyNum"
    int mkeyNum = 0;              // "mkeyNum"
    int penKeyCount = 0;          // "PenKeyCount"
    std::vector<MKeyCaps> mkeys;  // "MKeyConfig"."MKey%d" for 0 .. mkeyNum-1 (missing ones read as 0)
    Json::Value multimedia;       // "Multimedia", unchanged (null when absent)
    bool bMultimedia = false;
    bool isTouchHKey = false;
    bool enablePenKey0 = false;
    bool isMonitor = false;
    bool isTouchMonitor = false;
    bool bOSD = false;
    bool led = false;
    bool battery = false;
    bool bluetooth = false;
    bool dongle = false;
    bool wireless = false;
    bool passive = false;
    bool hasTilt = false;           // "hasTitl"
    std::string penModel;           // UTF-8
    std::string productName;        // UTF-8
    std::string productNameAbroad;  // UTF-8
    int langs = 0;                  // "Langs" as stored (0 when absent)
};

// Largest number of multi-function keys read from one entry.
const int kMaxModelMKeys = 16;

// Fills `caps` from a "TabletCfg.dt" entry (any JSON value; non-objects give all defaults).
void ParseModelCaps(const Json::Value& entry, ModelCaps& caps);
// Looks the model up (exact name, case included) in a capabilities document;
// false (caps reset to defaults) when the document has no such member.
bool FindModelCaps(const Json::Value& document, const std::string& modelKey, ModelCaps& caps);

// Process-wide capabilities document, empty (null) until loaded.
// Reads "TabletCfg.dt" of GetDataRsPath() (or of the given archive); a failure leaves
// the document as it was. Returns whether the document was replaced.
bool LoadTabletCfg();
bool LoadTabletCfg(const std::wstring& archivePath);
// Replaces the process-wide document (a null value empties it).
void SetTabletCfgDocument(const Json::Value& document);
// A copy of the process-wide document.
Json::Value GetTabletCfgDocument();
// The model's entry of the process-wide document; false when absent.
bool GetModelCaps(const std::string& modelKey, ModelCaps& caps);
bool GetModelCaps(const std::wstring& modelKey, ModelCaps& caps);

// The model's "Langs" mask: the value when non-zero; -1 (all languages) when the
// model has an entry but "Langs" is 0, absent or null; 0 when there is no entry.
int GetModelLangs(const std::string& modelKey);
int GetModelLangs(const std::wstring& modelKey);
