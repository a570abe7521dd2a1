#include "driver/wintab/WinTabInfo.h"

#include <cstring>
#include <string>
#include <vector>

using namespace wintab;

struct WinTabCursorTable::CursorRecord {
    std::wstring name;
    uint32_t active = 1;
    uint32_t pktData = 0;
    uint8_t buttons = 0;
    uint8_t buttonBits = 0;
    std::vector<uint8_t> buttonNames;  // UTF-16 names, each with its NUL
    uint8_t buttonMap[32] = {};
    uint8_t sysButtonMap[32] = {};
    uint8_t npButton = 0;
    uint32_t npButtonMarks[2] = {};
    uint8_t tpButton = 0;
    uint32_t tpButtonMarks[2] = {};
    uint32_t physId = 0;
    uint32_t mode = 0;
    uint32_t minPktData = 0;
    uint32_t minButtons = 0;
    uint32_t capabilities = 0;
    uint32_t type = 0;
};

namespace {

void AppendName(std::vector<uint8_t>& out, const std::wstring& name)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(name.c_str());
    out.insert(out.end(), bytes, bytes + (name.size() + 1) * sizeof(wchar_t));
}

}  // namespace

WinTabCursorTable::WinTabCursorTable() : records_(new CursorRecord[3])
{
    CursorRecord* c = records_.get();
    const wchar_t* names[3] = {L"Puck", L"Pressure Stylus", L"Eraser"};
    const uint32_t pktData[3] = {0x13FF, 0x15F7, 0x15F7};
    const uint8_t buttons[3] = {16, 3, 1};
    const uint8_t buttonBits[3] = {5, 4, 4};
    const uint32_t physId[3] = {0, 461469205, 461469205};
    const uint32_t mode[3] = {0, 0, 1};
    const uint32_t capabilities[3] = {0, 1, 5};
    const uint32_t type[3] = {0x4801, 0x0822, 0x082A};
    for (int i = 0; i < 3; ++i) {
        c[i].name = names[i];
        c[i].pktData = pktData[i];
        c[i].buttons = buttons[i];
        c[i].buttonBits = buttonBits[i];
        c[i].physId = physId[i];
        c[i].mode = mode[i];
        c[i].capabilities = capabilities[i];
        c[i].type = type[i];
        for (int b = 0; b < 32; ++b)
            c[i].buttonMap[b] = static_cast<uint8_t>(b);
    }
    for (int b = 1; b <= 16; ++b)
        AppendName(c[0].buttonNames, L"button " + std::to_wstring(b));
    AppendName(c[1].buttonNames, L"tip");
    AppendName(c[1].buttonNames, L"barrel");
    AppendName(c[1].buttonNames, L"barrel2");
    // The lists of the puck and the stylus end with a second NUL, the eraser's does not.
    c[0].buttonNames.push_back(0);
    c[0].buttonNames.push_back(0);
    c[1].buttonNames.push_back(0);
    c[1].buttonNames.push_back(0);
    AppendName(c[2].buttonNames, L"eraser");

    const uint8_t sys0[] = {2, 1, 4, 7}, sys1[] = {1, 4, 7}, sys2[] = {1};
    memcpy(c[0].sysButtonMap, sys0, sizeof(sys0));
    memcpy(c[1].sysButtonMap, sys1, sizeof(sys1));
    memcpy(c[2].sysButtonMap, sys2, sizeof(sys2));
    c[1].npButtonMarks[1] = 1;
    c[2].npButtonMarks[1] = 1;
}

WinTabCursorTable::~WinTabCursorTable() = default;

namespace {

void PutText(uint8_t* out, size_t offset, const wchar_t* text, size_t maxChars)
{
    size_t n = wcslen(text);
    if (n > maxChars)
        n = maxChars;
    memcpy(out + offset, text, n * sizeof(wchar_t));
}

void Put32(uint8_t* out, size_t offset, uint32_t v)
{
    memcpy(out + offset, &v, 4);
}

void Put16(uint8_t* out, size_t offset, uint16_t v)
{
    memcpy(out + offset, &v, 2);
}

void PutAxis(uint8_t* out, size_t offset, int32_t min, int32_t max, uint32_t units, uint32_t resolution)
{
    Put32(out, offset, static_cast<uint32_t>(min));
    Put32(out, offset + 4, static_cast<uint32_t>(max));
    Put32(out, offset + 8, units);
    Put32(out, offset + 12, resolution);
}

uint32_t Fixed(uint32_t whole)
{
    return whole << 16;
}

uint32_t Copy(uint8_t* out, size_t room, const void* data, uint32_t size)
{
    if (size > room)
        return 0;
    memcpy(out, data, size);
    return size;
}

}  // namespace

void BuildInterfaceBlock(uint8_t* out)
{
    memset(out, 0, kInterfaceBlockSize);
    PutText(out, 0, L"Norvex PenCore", 40);
    Put16(out, 80, 0x0104);
    Put16(out, 82, 0x0127);
    Put32(out, 84, 1);
    Put32(out, 88, 3);
    Put32(out, 92, 1);
    Put32(out, 96, 4);
    Put32(out, 100, 212);
    Put32(out, 104, 0);
    Put32(out, 108, 0);
}

void BuildDeviceBlock(uint8_t* out)
{
    memset(out, 0, kDeviceBlockSize);
    PutText(out, 0, L"NorvexTablet", 40);
    Put32(out, 80, 4);
    Put32(out, 84, 3);
    Put32(out, 88, 0);
    Put32(out, 92, 266);
    Put32(out, 96, 0x15F7);
    Put32(out, 100, 0);
    Put32(out, 104, 0x15F7);
    PutAxis(out, 120, 0, 50800, 1, Fixed(2000));
    PutAxis(out, 136, 0, 31750, 1, Fixed(2000));
    PutAxis(out, 152, 0, 1024, 3, Fixed(2000));
    PutAxis(out, 168, 0, 8191, 0, 0);
    PutAxis(out, 184, 0, 8191, 0, 2);
    PutAxis(out, 200, 0, 3600, 3, Fixed(3600));
    PutAxis(out, 216, -900, 900, 3, Fixed(3600));
    PutAxis(out, 232, 0, 3600, 3, Fixed(3600));
}

bool BuildContextAnswer(int32_t category, LOGCONTEXTW& c)
{
    const wchar_t* name = nullptr;
    UINT options = 0;
    switch (category) {
    case 3:
        name = L"Norvex_DEFCONTEXT";
        options = 3;
        break;
    case 4:
        name = L"Norvex_DEFSYSCTX";
        options = 3;
        break;
    case 400:
        name = L"Norvex_DDCTXS";
        options = 12;
        break;
    case 500:
        name = L"Norvex_DSCTXS";
        options = 2;
        break;
    default: return false;
    }
    memset(&c, 0, sizeof(c));
    wcsncpy(c.lcName, name, 39);
    c.lcOptions = options;
    c.lcStatus = 4;
    c.lcLocks = 31;
    c.lcMsgBase = 0x7FF0;
    c.lcDevice = 0;
    c.lcPktRate = 266;
    c.lcPktData = 0x15F7;
    c.lcPktMode = 0;
    c.lcMoveMask = 0x15F7;
    c.lcBtnDnMask = 0xFFFFFFFF;
    c.lcBtnUpMask = 0xFFFFFFFF;
    c.lcInExtX = 50800;
    c.lcInExtY = 31750;
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    c.lcOutOrgX = c.lcSysOrgX = left;
    c.lcOutOrgY = c.lcSysOrgY = top;
    c.lcOutExtX = c.lcSysExtX = width;
    c.lcOutExtY = c.lcSysExtY = height;
    c.lcSensX = c.lcSensY = c.lcSensZ = 0x10000;
    c.lcSysMode = 0;
    c.lcSysSensX = c.lcSysSensY = 0x10000;
    return true;
}

uint32_t WinTabCursorTable::Answer(int32_t category, int32_t item, uint8_t* out, size_t room) const
{
    if (category < 200 || category > 202)
        return 0;
    const CursorRecord& c = records_[category - 200];
    const uint8_t zero = 0;
    switch (item) {
    case 1: return Copy(out, room, c.name.c_str(), static_cast<uint32_t>((c.name.size() + 1) * sizeof(wchar_t)));
    case 2: return Copy(out, room, &c.active, 4);
    case 3: return Copy(out, room, &c.pktData, 4);
    case 4: return Copy(out, room, &c.buttons, 1);
    case 5: return Copy(out, room, &c.buttonBits, 1);
    case 6: return Copy(out, room, c.buttonNames.data(), static_cast<uint32_t>(c.buttonNames.size()));
    case 7: return Copy(out, room, c.buttonMap, 32);
    case 8: return Copy(out, room, c.sysButtonMap, 32);
    case 9: return Copy(out, room, &c.npButton, 1);
    case 10: return Copy(out, room, c.npButtonMarks, 8);
    case 11: return Copy(out, room, &zero, 1);
    case 12: return Copy(out, room, &c.tpButton, 1);
    case 13: return Copy(out, room, c.tpButtonMarks, 8);
    case 14: return Copy(out, room, &zero, 1);
    case 15: return Copy(out, room, &c.physId, 4);
    case 16: return Copy(out, room, &c.mode, 4);
    case 17: return Copy(out, room, &c.minPktData, 4);
    case 18: return Copy(out, room, &c.minButtons, 4);
    case 19: return Copy(out, room, &c.capabilities, 4);
    case 20: return Copy(out, room, &c.type, 4);
    default: return 0;
    }
}

uint32_t AnswerInfo(const WinTabCursorTable& cursors, int32_t category, int32_t index, uint8_t* vData, size_t room,
                    bool& respond)
{
    switch (category) {
    case 0: return kAnyAnswerSize;
    case 1:
        if (room < kInterfaceBlockSize)
            return 0;
        BuildInterfaceBlock(vData);
        return kInterfaceBlockSize;
    case 3:
    case 4:
    case 400:
    case 500: {
        LOGCONTEXTW c;
        if (room < sizeof(c) || !BuildContextAnswer(category, c))
            return 0;
        memcpy(vData, &c, sizeof(c));
        return sizeof(c);
    }
    case 100:
        if (room < kDeviceBlockSize)
            return 0;
        BuildDeviceBlock(vData);
        return kDeviceBlockSize;
    case 200:
    case 201:
    case 202: respond = true; return cursors.Answer(category, index, vData, room);
    default: return 0;
    }
}
