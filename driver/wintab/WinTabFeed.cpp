#include "driver/wintab/WinTabFeed.h"

#include "driver/MonitorWindow.h"

#include "common/Util.h"

#include <cstdio>
#include <cstring>

using namespace wintab;

namespace {

void FillTables(WinTabFeed::NameTables& t)
{
    const std::pair<int32_t, const char*> requests[] = {
        {999, "REQ_ReleaseWT"}, {100, "REQ_WTInfoA"},        {101, "REQ_WTInfoW"},        {102, "REQ_WTOpenA"},
        {103, "REQ_WTOpenW"},   {104, "REQ_WTClose"},        {105, "REQ_WTPacket"},       {106, "REQ_WTPacketsGet"},
        {107, "REQ_WTEnable"},  {108, "REQ_WTOverlap"},      {109, "REQ_WTGetA"},         {110, "REQ_WTGetW"},
        {111, "REQ_WTSetA"},    {112, "REQ_WTSetW"},         {113, "REQ_WTQueuePackets"}, {114, "REQ_WTQueueSizeGet"},
        {115, "REQ_WTConfig"},  {116, "REQ_WTQueueSizeSet"}, {117, "REQ_WTPacketsPeek"},  {118, "REQ_WTQueuePacketsEx"},
        {119, "REQ_WTDataGet"}, {120, "REQ_WTDataPeek"}};
    for (const auto& r : requests)
        t.requests[r.first] = r.second;

    const std::pair<int32_t, const char*> categories[] = {
        {1, "WTI_INTERFACE"},    {2, "WTI_STATUS"},    {3, "WTI_DEFCONTEXT"},
        {4, "WTI_DEFSYSCTX"},    {100, "WTI_DEVICES"}, {200, "WTI_CURSORS"},
        {300, "WTI_EXTENSIONS"}, {400, "WTI_DDCTXS"},  {500, "WTI_DSCTXS"}};
    for (const auto& c : categories)
        t.categories[c.first] = c.second;

    const char* ifc[] = {"IFC_WINTABID",  "IFC_SPECVERSION", "IFC_IMPLVERSION", "IFC_NDEVICES",    "IFC_NCURSORS",
                         "IFC_NCONTEXTS", "IFC_CTXOPTIONS",  "IFC_CTXSAVESIZE", "IFC_NEXTENSIONS", "IFC_NMANAGERS"};
    const char* sta[] = {"STA_CONTEXTS", "STA_SYSCTXS", "STA_PKTRATE",   "STA_PKTDATA",
                         "STA_MANAGERS", "STA_SYSTEM",  "STA_BUTTONUSE", "STA_SYSBTNUSE"};
    const char* ctx[] = {"CTX_NAME",    "CTX_OPTIONS", "CTX_STATUS",   "CTX_LOCKS",    "CTX_MSGBASE",   "CTX_DEVICE",
                         "CTX_PKTRATE", "CTX_PKTDATA", "CTX_PKTMODE",  "CTX_MOVEMASK", "CTX_BTNDNMASK", "CTX_BTNUPMASK",
                         "CTX_INORGX",  "CTX_INORGY",  "CTX_INORGZ",   "CTX_INEXTX",   "CTX_INEXTY",    "CTX_INEXTZ",
                         "CTX_OUTORGX", "CTX_OUTORGY", "CTX_OUTORGZ",  "CTX_OUTEXTX",  "CTX_OUTEXTY",   "CTX_OUTEXTZ",
                         "CTX_SENSX",   "CTX_SENSY",   "CTX_SENSZ",    "CTX_SYSMODE",  "CTX_SYSORGX",   "CTX_SYSORGY",
                         "CTX_SYSEXTX", "CTX_SYSEXTY", "CTX_SYSSENSX", "CTX_SYSSENSY"};
    const char* dvc[] = {"DVC_NAME",      "DVC_HARDWARE",    "DVC_NCSRTYPES", "DVC_FIRSTCSR", "DVC_PKTRATE",
                         "DVC_PKTDATA",   "DVC_PKTMODE",     "DVC_CSRDATA",   "DVC_XMARGIN",  "DVC_YMARGIN",
                         "DVC_ZMARGIN",   "DVC_X",           "DVC_Y",         "DVC_Z",        "DVC_NPRESSURE",
                         "DVC_TPRESSURE", "DVC_ORIENTATION", "DVC_ROTATION",  "DVC_PNPID"};
    const char* csr[] = {"CSR_NAME",       "CSR_ACTIVE",     "CSR_PKTDATA",    "CSR_BUTTONS",      "CSR_BUTTONBITS",
                         "CSR_BTNNAMES",   "CSR_BUTTONMAP",  "CSR_SYSBTNMAP",  "CSR_NPBUTTON",     "CSR_NPBTNMARKS",
                         "CSR_NPRESPONSE", "CSR_TPBUTTON",   "CSR_TPBTNMARKS", "CSR_TPRESPONSE",   "CSR_PHYSID",
                         "CSR_MODE",       "CSR_MINPKTDATA", "CSR_MINBUTTONS", "CSR_CAPABILITIES", "CSR_TYPE"};
    auto fill = [&t](int32_t category, const char* const* names, size_t count) {
        for (size_t i = 0; i < count; ++i)
            t.items[category][static_cast<int32_t>(i + 1)] = names[i];
    };
    fill(1, ifc, sizeof(ifc) / sizeof(ifc[0]));
    fill(2, sta, sizeof(sta) / sizeof(sta[0]));
    for (int32_t c : {3, 4, 400, 500})
        fill(c, ctx, sizeof(ctx) / sizeof(ctx[0]));
    fill(100, dvc, sizeof(dvc) / sizeof(dvc[0]));
    fill(200, csr, sizeof(csr) / sizeof(csr[0]));
    const std::pair<int32_t, const char*> ext[] = {
        {1, "EXT_NAME"},    {2, "EXT_TAG"},        {3, "EXT_MASK"},      {4, "EXT_SIZE"},    {5, "EXT_AXES"},
        {6, "EXT_DEFAULT"}, {7, "EXT_DEFCONTEXT"}, {8, "EXT_DEFSYSCTX"}, {9, "EXT_CURSORS"}, {110, "EXT_DEVICES"}};
    for (const auto& e : ext)
        t.items[300][e.first] = e.second;
}

// The base category of a WTInfoW category and the distance from it; false when the
// category is not in one of the numbered ranges.
bool CategoryBase(int32_t category, int32_t& base)
{
    if (category == 3 || category == 4)
        base = category;
    else if (category >= 200 && category <= 202)
        base = 200;
    else if (category >= 100 && category <= 132)
        base = 100;
    else if (category >= 400 && category <= 432)
        base = 400;
    else if (category >= 500 && category <= 532)
        base = 500;
    else
        return false;
    return true;
}

// Field reads that never leave the readable part of the record.
struct Record {
    const uint8_t* data;
    size_t size;
    int32_t I(size_t offset) const { return offset + 4 <= size ? ReadI32(data, offset) : 0; }
    uint32_t U(size_t offset) const { return static_cast<uint32_t>(I(offset)); }
};

std::string DecodeText(const uint8_t* bytes, size_t width)
{
    size_t wideChars = 0;
    while (wideChars * 2 + 1 < width && (bytes[wideChars * 2] || bytes[wideChars * 2 + 1]))
        ++wideChars;
    if (wideChars > 0 && IsTextUnicode(bytes, static_cast<int>(wideChars * 2), nullptr)) {
        std::wstring text(wideChars, L'\0');
        memcpy(&text[0], bytes, wideChars * 2);
        return WideToUtf8(text);
    }
    size_t n = 0;
    while (n < width && bytes[n])
        ++n;
    return WideToUtf8(AnsiToWide(std::string(reinterpret_cast<const char*>(bytes), n)));
}

Json::Value AxisJson(const uint8_t* p)
{
    Json::Value axis;
    axis["axMin"] = ReadI32(p, 0);
    axis["axMax"] = ReadI32(p, 4);
    axis["axUnits"] = ReadU32(p, 8);
    axis["axResolution"] = ReadU32(p, 12);
    return axis;
}

Json::Value TripleAxisJson(const uint8_t* p)
{
    Json::Value axes;
    for (int i = 0; i < 3; ++i)
        axes[std::to_string(i)] = AxisJson(p + 16 * i);
    return axes;
}

// The requested item of an interface, device or cursor answer, decoded from its place.
void DecodeInfoItem(int32_t category, int32_t index, const std::string& name, const uint8_t* v, uint32_t size,
                    Json::Value& out)
{
    if (category == 1 && size >= 112) {
        if (index == 1)
            out[name] = DecodeText(v, 80);
        else if (index == 2 || index == 3)
            out[name] = static_cast<uint16_t>(v[80 + (index - 2) * 2] | (v[81 + (index - 2) * 2] << 8));
        else if (index >= 4 && index <= 10)
            out[name] = ReadU32(v, 84 + (index - 4) * 4);
    } else if (category == 100 && size >= 808) {
        if (index == 1)
            out[name] = DecodeText(v, 80);
        else if (index >= 2 && index <= 11)
            out[name] = ReadU32(v, 80 + (index - 2) * 4);
        else if (index >= 12 && index <= 16)
            out[name] = AxisJson(v + 120 + (index - 12) * 16);
        else if (index == 17)
            out[name] = TripleAxisJson(v + 200);
        else if (index == 18)
            out[name] = TripleAxisJson(v + 248);
        else if (index == 19)
            out[name] = DecodeText(v + 296, 808 - 296);
    } else if (category >= 200 && category <= 202) {
        switch (index) {
        case 1: out[name] = DecodeText(v, size); break;
        case 2:
        case 3:
        case 15:
        case 19:
        case 20:
            if (size >= 4)
                out[name] = ReadU32(v, 0);
            break;
        case 4:
        case 5:
        case 9:
            if (size >= 1)
                out[name] = v[0];
            break;
        default: break;
        }
    }
}

}  // namespace

WinTabFeed::WinTabFeed(MonitorWindow& monitor) : monitor_(monitor)
{
    // Built once, used only here.
    FillTables(tables_);
}

void WinTabFeed::SendToMonitor(std::string bytes)
{
    // Queued for the monitor's outbox: the request handlers and the readers (which hold
    // the WinTab lock here) never wait on the monitor.
    monitor_.Post(kWinTabFeedCode, std::move(bytes));
}

std::string WinTabFeed::RequestName(int32_t number)
{
    std::lock_guard<std::mutex> guard(tables_.lock);
    return tables_.requests[number];
}

Json::Value LogContextJson(const LOGCONTEXTW& c)
{
    Json::Value j;
    size_t n = 0;
    while (n < 40 && c.lcName[n])
        ++n;
    j["Name"] = WideToUtf8(std::wstring(c.lcName, n));
    j["uOptions"] = c.lcOptions;
    j["uStatus"] = c.lcStatus;
    j["uLocks"] = c.lcLocks;
    j["uMsgBase"] = c.lcMsgBase;
    j["uDevice"] = c.lcDevice;
    j["uPktRate"] = c.lcPktRate;
    j["uPktData"] = static_cast<Json::UInt>(c.lcPktData);
    j["uPktMode"] = static_cast<Json::UInt>(c.lcPktMode);
    j["uMoveMask"] = static_cast<Json::UInt>(c.lcMoveMask);
    j["uBtnDnMask"] = static_cast<Json::UInt>(c.lcBtnDnMask);
    j["uBtnUpMask"] = static_cast<Json::UInt>(c.lcBtnUpMask);
    j["nInOrgX"] = static_cast<Json::Int>(c.lcInOrgX);
    j["nInOrgY"] = static_cast<Json::Int>(c.lcInOrgY);
    j["nInOrgZ"] = static_cast<Json::Int>(c.lcInOrgZ);
    j["nInExtX"] = static_cast<Json::Int>(c.lcInExtX);
    j["nInExtY"] = static_cast<Json::Int>(c.lcInExtY);
    j["nInExtZ"] = static_cast<Json::Int>(c.lcInExtZ);
    j["nOutOrgX"] = static_cast<Json::Int>(c.lcOutOrgX);
    j["nOutOrgY"] = static_cast<Json::Int>(c.lcOutOrgY);
    j["nOutOrgZ"] = static_cast<Json::Int>(c.lcOutOrgZ);
    j["nOutExtX"] = static_cast<Json::Int>(c.lcOutExtX);
    j["nOutExtY"] = static_cast<Json::Int>(c.lcOutExtY);
    j["nOutExtZ"] = static_cast<Json::Int>(c.lcOutExtZ);
    j["uSensX"] = static_cast<Json::UInt>(c.lcSensX);
    j["uSensY"] = static_cast<Json::UInt>(c.lcSensY);
    j["uSensZ"] = static_cast<Json::UInt>(c.lcSensZ);
    j["bSysMode"] = c.lcSysMode;
    j["nSysOrgX"] = c.lcSysOrgX;
    j["nSysOrgY"] = c.lcSysOrgY;
    j["nSysExtX"] = c.lcSysExtX;
    j["nSysExtY"] = c.lcSysExtY;
    j["uSysSensX"] = static_cast<Json::UInt>(c.lcSysSensX);
    j["uSysSensY"] = static_cast<Json::UInt>(c.lcSysSensY);
    return j;
}

Json::Value PacketJson(const WinTabPacket& p, DWORD pktData)
{
    Json::Value j(Json::objectValue);
    if (pktData & PK_CONTEXT)
        j["pkContext"] = p.pkContext;
    if (pktData & PK_STATUS)
        j["pkStatus"] = p.pkStatus;
    if (pktData & PK_TIME)
        j["pkTime"] = p.pkTime;
    if (pktData & PK_CHANGED)
        j["pkChanged"] = p.pkChanged;
    if (pktData & PK_SERIAL_NUMBER)
        j["pkSerialNumber"] = p.pkSerialNumber;
    if (pktData & PK_CURSOR)
        j["pkCursor"] = p.pkCursor;
    if (pktData & PK_BUTTONS)
        j["pkButtons"] = p.pkButtons;
    if (pktData & PK_X)
        j["pkX"] = p.pkX;
    if (pktData & PK_Y)
        j["pkY"] = p.pkY;
    if (pktData & PK_Z)
        j["pkZ"] = p.pkZ;
    if (pktData & PK_NORMAL_PRESSURE)
        j["pkNormalPressure"] = p.pkNormalPressure;
    if (pktData & PK_TANGENT_PRESSURE)
        j["pkTangentPressure"] = p.pkTangentPressure;
    if (pktData & PK_ORIENTATION) {
        j["pkOrientation"]["orAzimuth"] = p.orAzimuth;
        j["pkOrientation"]["orAltitude"] = p.orAltitude;
        j["pkOrientation"]["orTwist"] = p.orTwist;
    }
    if (pktData & PK_ROTATION) {
        j["pkRotation"]["roPitch"] = p.roPitch;
        j["pkRotation"]["roRoll"] = p.roRoll;
        j["pkRotation"]["roYaw"] = p.roYaw;
    }
    return j;
}

Json::Value WinTabFeed::BuildRequestMirror(const uint8_t* data, size_t size)
{
    if (!data || size < 4)
        return Json::Value();
    const Record r{data, size};
    const int32_t type = r.I(kOffReqType);
    Json::Value j;
    j["ReqType"] = RequestName(type);
    j["PID"] = r.U(kOffPid);
    auto logCtx = [&r](size_t offset) {
        LOGCONTEXTW c = {};
        if (offset + sizeof(c) <= r.size)
            memcpy(&c, r.data + offset, sizeof(c));
        return LogContextJson(c);
    };
    switch (type) {
    case REQ_WTInfoW: {
        const int32_t category = r.I(info::wCategory);
        const int32_t index = r.I(info::nIndex);
        const uint32_t dataSize = r.U(info::nDataSize);
        NameTables& t = tables_;
        std::string categoryName, itemName;
        int32_t base = 0;
        bool haveItem = false;
        {
            std::lock_guard<std::mutex> guard(t.lock);
            if (CategoryBase(category, base)) {
                char text[64];
                snprintf(text, sizeof(text), "%s_%d", t.categories[base].c_str(), static_cast<int>(category - base));
                categoryName = text;
            } else {
                base = category;
                auto c = t.categories.find(category);
                if (c != t.categories.end())
                    categoryName = c->second;
            }
            auto items = t.items.find(base);
            if (items != t.items.end()) {
                auto item = items->second.find(index);
                if (item != items->second.end()) {
                    itemName = item->second;
                    haveItem = true;
                }
            }
        }
        if (categoryName.empty())
            j["wCategory"] = category;
        else
            j["wCategory"] = categoryName;
        if (haveItem)
            j["nIndex"] = itemName;
        else
            j["nIndex"] = index;
        j["bRespond"] = r.I(info::bRespond);
        j["nDataSize"] = dataSize;
        if (dataSize > 0 && info::vData + dataSize <= size) {
            const uint8_t* v = data + info::vData;
            if (category == 3 || category == 4 || category == 400 || category == 500) {
                j["vData"] = logCtx(info::vData);
            } else if (category == 1 || category == 100 || (category >= 200 && category <= 202)) {
                Json::Value item(Json::objectValue);
                if (haveItem)
                    DecodeInfoItem(category, index, itemName, v, dataSize, item);
                j["vData"] = item;
            }
        }
        break;
    }
    case REQ_WTOpenW:
        j["hCtx"] = r.U(openw::hCtx);
        j["hWnd"] = r.I(openw::hWnd);
        j["bEnable"] = r.I(openw::bEnable);
        j["LogCtx"] = logCtx(openw::LogCtx);
        break;
    case REQ_WTClose:
        j["hCtx"] = r.U(closew::hCtx);
        j["bRet"] = r.I(closew::bRet);
        break;
    case REQ_WTPacket: {
        j["hCtx"] = r.U(packet::hCtx);
        j["wSerial"] = r.U(packet::wSerial);
        j["dwPktData"] = r.U(packet::dwPktData);
        j["dwPktMode"] = r.U(packet::dwPktMode);
        j["nDataSize"] = r.I(packet::nDataSize);
        WinTabPacket p = {};
        if (packet::vData + sizeof(p) <= size)
            memcpy(&p, data + packet::vData, sizeof(p));
        j["vData"] = PacketJson(p, r.U(packet::dwPktData));
        break;
    }
    case REQ_WTPacketsGet:
    case REQ_WTPacketsPeek:
        j["hCtx"] = r.U(packets::hCtx);
        j["cMaxPkts"] = r.I(packets::cMaxPkts);
        j["dwPktData"] = r.U(packets::dwPktData);
        j["dwPktMode"] = r.U(packets::dwPktMode);
        j["cPkts"] = r.I(packets::cPkts);
        j["nDataSize"] = r.I(packets::nDataSize);
        break;
    case REQ_WTEnable:
        j["hCtx"] = r.U(enable::hCtx);
        j["bEnable"] = r.I(enable::bEnable);
        j["bRet"] = r.I(enable::bRet);
        break;
    case REQ_WTOverlap:
        j["hCtx"] = r.U(overlap::hCtx);
        j["bToTop"] = r.I(overlap::bToTop);
        j["bRet"] = r.I(overlap::bRet);
        break;
    case REQ_WTGetW:
    case REQ_WTSetW:
        j["hCtx"] = r.U(getset::hCtx);
        j["LogCtx"] = logCtx(getset::LogCtx);
        j["nDataSize"] = r.I(getset::nDataSize);
        j["bRet"] = r.I(getset::bRet);
        break;
    case REQ_WTQueueSizeGet:
        j["hCtx"] = r.U(qsizeget::hCtx);
        j["dwRet"] = r.I(qsizeget::dwRet);
        break;
    case REQ_WTQueueSizeSet:
        j["hCtx"] = r.U(qsizeset::hCtx);
        j["nSize"] = r.I(qsizeset::nSize);
        j["bRet"] = r.I(qsizeset::bRet);
        break;
    case REQ_WTQueuePacketsEx:
        j["hCtx"] = r.U(qpex::hCtx);
        j["nOldNumber"] = r.U(qpex::nOldNumber);
        j["nNewNumber"] = r.U(qpex::nNewNumber);
        j["bRet"] = r.I(qpex::bRet);
        break;
    case REQ_WTDataGet:
    case REQ_WTDataPeek:
        j["hCtx"] = r.U(data::hCtx);
        j["wBegin"] = r.U(data::wBegin);
        j["wEnd"] = r.U(data::wEnd);
        j["cMaxPkts"] = r.I(data::cMaxPkts);
        j["cPkts"] = r.I(data::cPkts);
        j["dwPktData"] = r.U(data::dwPktData);
        j["dwPktMode"] = r.U(data::dwPktMode);
        j["nDataSize"] = r.I(data::nDataSize);
        break;
    default: break;
    }
    return j;
}

void WinTabFeed::MirrorRequest(const uint8_t* record, size_t size)
{
    if (!monitor_.Window())
        return;
    Json::Value mirror = BuildRequestMirror(record, size);
    if (mirror.isNull())
        return;
    SendToMonitor(Json::StyledWriter().write(mirror));
}

void WinTabFeed::SendText(DWORD pid, const std::wstring& text)
{
    if (!monitor_.Window())
        return;
    Json::Value line;
    line["PID"] = static_cast<Json::UInt>(pid);
    line["text"] = WideToUtf8(text);
    std::string bytes = Json::StyledWriter().write(line);
    bytes.push_back('\0');
    SendToMonitor(std::move(bytes));
}
