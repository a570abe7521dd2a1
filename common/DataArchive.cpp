/*
 * Reads single members out of a ZIP archive, checks and normalizes model keys, and answers
 * capability questions from one JSON document kept for the whole process. LoadTabletCfg unpacks
 * and parses that document, and the query functions look a model up in it. Before a load or
 * SetTabletCfgDocument the document is null, and every lookup reports the model as absent. All
 * access to the document goes through one mutex, while the archive and key functions keep no state
 * between calls.
 */
#include "common/DataArchive.h"

#include "common/JsonRead.h"

#include <unzip.h>
#include <iowin32.h>

#include <climits>
#include <cstdio>
#include <mutex>

namespace {

// Guards g_tabletCfg. It is not recursive, so code that holds it must not call LoadTabletCfg,
// GetModelCaps or another function that takes it; FindModelCaps takes no lock and may be called.
std::mutex g_capsLock;
Json::Value g_tabletCfg;  // the whole "TabletCfg.dt", null until loaded

// Takes the full character value, so a wide character such as 0x0141 is refused instead of being
// cut down to 0x41, 'A'. The fixed ranges do not depend on the locale.
bool IsModelKeyChar(unsigned ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
}

const size_t kMaxModelKeyLength = 64;

// Closes the archive on every way out.
struct UnzHandle {
    unzFile file = nullptr;
    ~UnzHandle()
    {
        if (file)
            unzClose(file);
    }
};

// Reads the current member completely: exactly the declared size, intact (the CRC
// is checked by unzCloseCurrentFile once all data has been read).
bool ReadCurrentMember(unzFile file, ByteBuffer& out)
{
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    if (info.uncompressed_size == 0)
        return false;
    // The size must fit the signed 32-bit count used below, with room left for the two zero bytes
    // that follow the data.
    if (info.uncompressed_size > static_cast<ZPOS64_T>(INT_MAX - 2))
        return false;
    const int32_t size = static_cast<int32_t>(info.uncompressed_size);

    if (unzOpenCurrentFile(file) != UNZ_OK)
        return false;
    ByteBuffer buffer;
    if (!buffer.Alloc(size)) {
        unzCloseCurrentFile(file);
        return false;
    }
    int32_t done = 0;
    bool ok = true;
    // One call may return fewer bytes than asked for, so reading goes on at the offset reached
    // until the declared size is complete.
    while (done < size) {
        int got = unzReadCurrentFile(file, buffer.data + done, static_cast<unsigned>(size - done));
        if (got <= 0) {  // error, or the data ended before the declared size
            ok = false;
            break;
        }
        done += got;
    }
    // The member is closed after a failed read too. After a complete read the result of closing
    // matters as much as the data, since a CRC mismatch shows up only here.
    int closeResult = unzCloseCurrentFile(file);
    if (!ok || closeResult != UNZ_OK)
        return false;
    // Handed over only after every check has passed, so a damaged member never reaches the caller
    // in part.
    out = std::move(buffer);
    return true;
}

}  // namespace

std::wstring GetDataRsPath()
{
    return GetModuleDir() + L"\\data.rs";
}

bool ReadDataRsMember(const std::wstring& archivePath, const std::string& memberName, ByteBuffer& out)
{
    // Emptied before the first check, so every failing return leaves no data of an earlier read
    // behind.
    out.Free();
    if (archivePath.empty() || memberName.empty())
        return false;

    zlib_filefunc64_def io;
    // Installs the wide-character Win32 file functions; with them unzOpen2_64 takes the archive
    // path as UTF-16.
    fill_win32_filefunc64W(&io);
    UnzHandle zip;
    zip.file = unzOpen2_64(archivePath.c_str(), &io);
    if (!zip.file)
        return false;

    // Case-sensitive, exact lookup; a backslash name that is not stored as such is
    // tried once more with the ZIP separator.
    int found = unzLocateFile(zip.file, memberName.c_str(), 1);
    if (found != UNZ_OK && memberName.find('\\') != std::string::npos) {
        std::string slashed = memberName;
        for (char& ch : slashed)
            if (ch == '\\')
                ch = '/';
        found = unzLocateFile(zip.file, slashed.c_str(), 1);
    }
    if (found != UNZ_OK)
        return false;
    return ReadCurrentMember(zip.file, out);
}

bool ReadDataRsMember(const std::wstring& archivePath, const std::wstring& memberName, ByteBuffer& out)
{
    return ReadDataRsMember(archivePath, WideToUtf8(memberName), out);
}

// ---- model keys ---------------------------------------------------------------------------

bool IsValidModelKey(const std::string& modelKey)
{
    if (modelKey.empty() || modelKey.size() > kMaxModelKeyLength)
        return false;
    // Works on bytes: any non-ASCII character in UTF-8 consists of bytes above 0x7F and makes the
    // key invalid.
    for (unsigned char ch : modelKey)
        if (!IsModelKeyChar(ch))
            return false;
    return true;
}

bool IsValidModelKey(const std::wstring& modelKey)
{
    if (modelKey.empty() || modelKey.size() > kMaxModelKeyLength)
        return false;
    for (wchar_t ch : modelKey)
        if (!IsModelKeyChar(static_cast<unsigned>(ch)))
            return false;
    return true;
}

// The length is not changed, so the result can still fail IsValidModelKey: an empty key stays
// empty and one of 70 characters stays at 70.
std::string SanitizeModelKey(const std::string& modelKey)
{
    std::string result = modelKey;
    // Each byte is replaced separately. A character that takes two bytes in UTF-8 becomes "__"
    // here, but a single '_' in the wide overload, so the two results can differ for the same key.
    for (char& ch : result)
        if (!IsModelKeyChar(static_cast<unsigned char>(ch)))
            ch = '_';
    return result;
}

std::wstring SanitizeModelKey(const std::wstring& modelKey)
{
    std::wstring result = modelKey;
    for (wchar_t& ch : result)
        if (!IsModelKeyChar(static_cast<unsigned>(ch)))
            ch = L'_';
    return result;
}

std::string ModelKeyToUpper(const std::string& modelKey)
{
    std::string result = modelKey;
    for (char& ch : result)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return result;
}

std::wstring ModelKeyToUpper(const std::wstring& modelKey)
{
    std::wstring result = modelKey;
    for (wchar_t& ch : result)
        if (ch >= L'a' && ch <= L'z')
            ch = static_cast<wchar_t>(ch - L'a' + L'A');
    return result;
}

// ---- model capabilities ------------------------------------------------------------------

void ParseModelCaps(const Json::Value& entry, ModelCaps& caps)
{
    // Starts from defaults because mkeys is appended to below; reusing a filled object would
    // otherwise keep the keys of the previous model.
    caps = ModelCaps();
    if (!entry.isObject())
        return;
    caps.hkeyNum = JsonInt(entry, "hkeyNum");
    caps.skeyNum = JsonInt(entry, "skeyNum");
    caps.mkeyNum = JsonInt(entry, "mkeyNum");
    caps.penKeyCount = JsonInt(entry, "PenKeyCount");
    caps.multimedia = JsonMember(entry, "Multimedia");
    caps.bMultimedia = JsonBool(entry, "bMultimedia");
    caps.isTouchHKey = JsonBool(entry, "IsTouchHKey");
    caps.enablePenKey0 = JsonBool(entry, "EnablePenKey0");
    caps.isMonitor = JsonBool(entry, "isMonitor");
    caps.isTouchMonitor = JsonBool(entry, "isTouchMonitor");
    caps.bOSD = JsonBool(entry, "bOSD");
    caps.led = JsonBool(entry, "LED");
    caps.battery = JsonBool(entry, "battery");
    caps.bluetooth = JsonBool(entry, "bluetooth");
    caps.dongle = JsonBool(entry, "dongle");
    caps.wireless = JsonBool(entry, "wireless");
    caps.passive = JsonBool(entry, "passive");
    caps.hasTilt = JsonBool(entry, "hasTitl");
    caps.penModel = JsonString(entry, "penModel");
    caps.productName = JsonString(entry, "ProductName");
    caps.productNameAbroad = JsonString(entry, "ProductName_Abroad");
    caps.langs = JsonInt(entry, "Langs");

    // "mkeyNum" also gives the number of "MKeyConfig" entries read; a data value far
    // beyond any real device is not followed.
    int count = caps.mkeyNum;
    if (count < 0)
        count = 0;
    // Limits only the entries read, not caps.mkeyNum. With "mkeyNum" 20, mkeys gets 16 entries
    // while caps.mkeyNum stays 20, so index mkeys by its own size.
    if (count > kMaxModelMKeys)
        count = kMaxModelMKeys;
    const Json::Value& config = JsonMember(entry, "MKeyConfig");
    // A missing "MKey%d" still adds an entry of zeros. That keeps mkeys[n] matched to "MKeyn" when
    // there are gaps.
    for (int n = 0; n < count; ++n) {
        char name[32];
        std::snprintf(name, sizeof(name), "MKey%d", n);
        const Json::Value& key = JsonMember(config, name);
        MKeyCaps mk;
        mk.mkeyType = JsonInt(key, "MKeyType");
        mk.funcGroupCount = JsonInt(key, "FuncGroupCount");
        caps.mkeys.push_back(mk);
    }
}

bool FindModelCaps(const Json::Value& document, const std::string& modelKey, ModelCaps& caps)
{
    caps = ModelCaps();
    // The object test comes first because jsoncpp's isMember must not be used on arrays or
    // scalars. It also covers the null document before loading.
    if (!document.isObject() || !document.isMember(modelKey))
        return false;
    ParseModelCaps(document[modelKey], caps);
    // True means that the member exists, even if it is not an object and caps therefore holds
    // nothing but defaults.
    return true;
}

bool LoadTabletCfg()
{
    return LoadTabletCfg(GetDataRsPath());
}

bool LoadTabletCfg(const std::wstring& archivePath)
{
    // Reading and parsing happen before the lock is taken, so queries on other threads wait only
    // for the final assignment and never see a half-loaded document.
    ByteBuffer buffer;
    if (!ReadDataRsMember(archivePath, "TabletCfg.dt", buffer))
        return false;
    Json::Value document;
    if (!ParseJsonText(buffer.data, document, 1))
        return false;
    std::lock_guard<std::mutex> hold(g_capsLock);
    g_tabletCfg = document;
    return true;
}

void SetTabletCfgDocument(const Json::Value& document)
{
    std::lock_guard<std::mutex> hold(g_capsLock);
    g_tabletCfg = document;
}

// Returns by value, so the caller can go on reading its copy without the lock while another thread
// replaces the document.
Json::Value GetTabletCfgDocument()
{
    std::lock_guard<std::mutex> hold(g_capsLock);
    return g_tabletCfg;
}

bool GetModelCaps(const std::string& modelKey, ModelCaps& caps)
{
    std::lock_guard<std::mutex> hold(g_capsLock);
    // The lookup works on the shared document itself, so the lock must stay held until caps has
    // been filled.
    return FindModelCaps(g_tabletCfg, modelKey, caps);
}

bool GetModelCaps(const std::wstring& modelKey, ModelCaps& caps)
{
    return GetModelCaps(WideToUtf8(modelKey), caps);
}

int GetModelLangs(const std::string& modelKey)
{
    std::lock_guard<std::mutex> hold(g_capsLock);
    if (!g_tabletCfg.isObject() || !g_tabletCfg.isMember(modelKey))
        return 0;
    int langs = JsonInt(g_tabletCfg[modelKey], "Langs");
    // A stored 0 becomes -1, which leaves 0 to mean just one thing to callers: the model has no
    // entry. A mask of 6 is returned as 6.
    return langs != 0 ? langs : -1;
}

int GetModelLangs(const std::wstring& modelKey)
{
    return GetModelLangs(WideToUtf8(modelKey));
}
