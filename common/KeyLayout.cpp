#include "common/KeyLayout.h"

#include "common/DataArchive.h"
#include "common/JsonRead.h"
#include "common/Util.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace {

// The layout document and the per-model cache share one lock: the driver's reader
// threads and the user-interface thread read layouts at once.
std::mutex g_layoutLock;
Json::Value g_layoutDoc;                              // "TabletLayout.dt", null until loaded
std::map<std::wstring, TabletLayout>* g_layoutCache;  // upper-case key -> layout

std::map<std::wstring, TabletLayout>& LayoutCache()
{
    if (!g_layoutCache)
        g_layoutCache = new std::map<std::wstring, TabletLayout>();
    return *g_layoutCache;
}

struct LayoutCacheCleanup {
    ~LayoutCacheCleanup()
    {
        delete g_layoutCache;
        g_layoutCache = nullptr;
    }
} g_layoutCacheCleanup;

std::string KeyMemberName(int n)
{
    char name[32];
    std::snprintf(name, sizeof(name), "key%d", n);
    return name;
}

std::wstring NumberedName(const wchar_t* prefix, int n)
{
    wchar_t name[32];
    std::swprintf(name, 32, L"%ls%d", prefix, n);
    return name;
}

std::string NumberedNameUtf8(const char* prefix, int n)
{
    char name[32];
    std::snprintf(name, sizeof(name), "%s%d", prefix, n);
    return name;
}

RECT ReadRect(const Json::Value& pos)
{
    RECT rc;
    rc.left = JsonInt(pos, "left");
    rc.top = JsonInt(pos, "top");
    rc.right = JsonInt(pos, "right");
    rc.bottom = JsonInt(pos, "bottom");
    return rc;
}

std::wstring DevImgFolder(const std::wstring& modelKey)
{
    return GetModuleDir() + L"\\res\\DevImg\\" + modelKey + L"\\";
}

// Cuts [start, start + span) into 16 pieces; `set` writes one piece's ends.
template <typename SetEnds>
std::vector<RECT> SplitSpan(const RECT& strip, long start, long span, SetEnds set)
{
    std::vector<RECT> pieces;
    pieces.reserve(kSoftKeyCount);
    const long base = span / kSoftKeyCount;
    const long extra = span % kSoftKeyCount;
    for (int i = 0; i < kSoftKeyCount; ++i) {
        long end = start + base + (i < extra ? 1 : 0);
        RECT piece = strip;
        set(piece, start, end);
        pieces.push_back(piece);
        start = end;
    }
    return pieces;
}

}  // namespace

bool LoadTabletLayout()
{
    return LoadTabletLayout(GetDataRsPath());
}

bool LoadTabletLayout(const std::wstring& archivePath)
{
    ByteBuffer buffer;
    if (!ReadDataRsMember(archivePath, "TabletLayout.dt", buffer))
        return false;
    Json::Value document;
    if (!ParseJsonText(buffer.data, document, 1))
        return false;
    SetTabletLayoutDocument(document);
    return true;
}

void SetTabletLayoutDocument(const Json::Value& document)
{
    std::lock_guard<std::mutex> hold(g_layoutLock);
    g_layoutDoc = document;
    LayoutCache().clear();
}

Json::Value GetTabletLayoutDocument()
{
    std::lock_guard<std::mutex> hold(g_layoutLock);
    return g_layoutDoc;
}

void ParseTabletLayout(const Json::Value& layout, const std::wstring& modelKeyUpper, TabletLayout& out)
{
    out = TabletLayout();
    const Json::Value& size = JsonMember(layout, "Size");
    out.width = JsonInt(size, "width");
    out.height = JsonInt(size, "height");
    out.workArea = ReadRect(JsonMember(JsonMember(layout, "WorkArea"), "Pos"));
    out.modelKey = modelKeyUpper;
    out.deviceImagePath = GetDevImagePath(modelKeyUpper);

    const Json::Value& hardKeys = JsonMember(layout, "HKeys");
    for (int n = 0; n < kMaxLayoutHardKeys; ++n) {
        const std::string name = KeyMemberName(n);
        if (!hardKeys.isObject() || !hardKeys.isMember(name))
            continue;
        const Json::Value& entry = hardKeys[name];
        out.hardKeys.push_back(LayoutKey{MakeHKeyName(n), ReadRect(JsonMember(entry, "Pos"))});
    }
    const Json::Value& multiKeys = JsonMember(layout, "MKeys");
    for (int n = 0; n < kMaxLayoutMultiKeys; ++n) {
        const std::string name = KeyMemberName(n);
        if (!multiKeys.isObject() || !multiKeys.isMember(name))
            continue;
        const Json::Value& entry = multiKeys[name];
        out.multiKeys.push_back(LayoutKey{MakeMKeyName(n), ReadRect(JsonMember(entry, "Pos"))});
    }
    if (layout.isObject() && layout.isMember("SKeyArea")) {
        const Json::Value& strip = layout["SKeyArea"];
        RECT pos = ReadRect(JsonMember(strip, "Pos"));
        std::vector<RECT> pieces =
            (pos.right - pos.left) < (pos.bottom - pos.top) ? SplitRectVertically(pos) : SplitRectHorizontally(pos);
        for (int i = 0; i < static_cast<int>(pieces.size()); ++i)
            out.softKeys.push_back(LayoutKey{MakeSKeyName(i), pieces[i]});
    }
}

bool FindTabletLayout(const Json::Value& document, const std::wstring& modelKey, TabletLayout& out)
{
    // The key comes from the tablet and names picture paths: only plain keys pass.
    if (!IsValidModelKey(modelKey))
        return false;
    const std::wstring upper = ModelKeyToUpper(modelKey);
    const std::string member = WideToUtf8(upper);
    if (!document.isObject() || !document.isMember(member) || member == "EKeyView")
        return false;
    ParseTabletLayout(document[member], upper, out);
    return true;
}

bool ReadTabletLayout(const std::wstring& modelKey, TabletLayout& out)
{
    if (!IsValidModelKey(modelKey))
        return false;
    const std::wstring upper = ModelKeyToUpper(modelKey);
    std::lock_guard<std::mutex> hold(g_layoutLock);
    auto& cache = LayoutCache();
    auto cached = cache.find(upper);
    if (cached != cache.end()) {
        out = cached->second;
        return true;
    }
    TabletLayout layout;
    if (!FindTabletLayout(g_layoutDoc, modelKey, layout))
        return false;
    cache[upper] = layout;
    out = layout;
    return true;
}

bool ReadTabletLayout(const std::string& modelKey, TabletLayout& out)
{
    return ReadTabletLayout(Utf8ToWide(modelKey), out);
}

std::wstring GetDevImagePath(const std::wstring& modelKey)
{
    if (!IsValidModelKey(modelKey))
        return std::wstring();
    return DevImgFolder(modelKey) + modelKey + L".png";
}

std::wstring GetDevImagePath(const std::string& modelKey)
{
    return GetDevImagePath(Utf8ToWide(modelKey));
}

std::wstring GetLayoutStatusImage(int kind, const std::wstring& modelKey, int index)
{
    if (!IsValidModelKey(modelKey))
        return std::wstring();
    const std::string member = WideToUtf8(modelKey);
    std::string fileName;
    {
        std::lock_guard<std::mutex> hold(g_layoutLock);
        if (!g_layoutDoc.isObject() || !g_layoutDoc.isMember(member) || member == "EKeyView")
            return std::wstring();
        const Json::Value& layout = g_layoutDoc[member];
        const Json::Value* entry = nullptr;
        switch (kind) {
        case kLayoutImageHardKey: entry = &JsonMember(JsonMember(layout, "HKeys"), KeyMemberName(index).c_str()); break;
        case kLayoutImageMultiKey:
            entry = &JsonMember(JsonMember(layout, "MKeys"), KeyMemberName(index).c_str());
            break;
        case kLayoutImageSoftKeyArea: entry = &JsonMember(layout, "SKeyArea"); break;
        default: return std::wstring();
        }
        fileName = JsonString(*entry, "StatuImg");
    }
    return DevImgFolder(modelKey) + Utf8ToWide(fileName);
}

std::wstring GetLayoutStatusImage(int kind, const std::string& modelKey, int index)
{
    return GetLayoutStatusImage(kind, Utf8ToWide(modelKey), index);
}

bool ReadEKeyView(const std::string& modelKey, Json::Value& out)
{
    out = Json::Value();
    std::lock_guard<std::mutex> hold(g_layoutLock);
    const Json::Value& views = JsonMember(g_layoutDoc, "EKeyView");
    if (!views.isObject() || !views.isMember(modelKey))
        return false;
    out = views[modelKey];
    return true;
}

bool ReadEKeyView(const std::wstring& modelKey, Json::Value& out)
{
    return ReadEKeyView(WideToUtf8(modelKey), out);
}

bool FindEKeyViewEntry(const Json::Value& array, int type, int number, Json::Value& out)
{
    if (!array.isArray())
        return false;
    for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
        const Json::Value& entry = array[i];
        const std::optional<int> entryType = JsonToInt(JsonMember(entry, "EKeyType"));
        const std::optional<int> entryNumber = JsonToInt(JsonMember(entry, "nNum"));
        if (!entryType || !entryNumber)
            continue;
        if (*entryType == type && *entryNumber == number) {
            out = entry;
            return true;
        }
    }
    return false;
}

std::wstring MakeHKeyName(int n)
{
    return NumberedName(L"HKey", n);
}
std::wstring MakeSKeyName(int n)
{
    return NumberedName(L"SKey", n);
}
std::wstring MakeMKeyName(int n)
{
    return NumberedName(L"MKey", n);
}
std::string MakeHKeyNameUtf8(int n)
{
    return NumberedNameUtf8("HKey", n);
}
std::string MakeSKeyNameUtf8(int n)
{
    return NumberedNameUtf8("SKey", n);
}
std::string MakeMKeyNameUtf8(int n)
{
    return NumberedNameUtf8("MKey", n);
}

std::vector<RECT> SplitRectHorizontally(const RECT& strip)
{
    return SplitSpan(strip, strip.left, strip.right - strip.left, [](RECT& piece, long from, long to) {
        piece.left = from;
        piece.right = to;
    });
}

std::vector<RECT> SplitRectVertically(const RECT& strip)
{
    return SplitSpan(strip, strip.top, strip.bottom - strip.top, [](RECT& piece, long from, long to) {
        piece.top = from;
        piece.bottom = to;
    });
}
