// peer_driver_flood: a flood of malformed and hostile messages "from the driver" to the
// settings program's window, as any local program could send them.
//
// Command line:
//   peer_driver_flood.exe --hwnd N --messages N [--seed N] [--uuid TEXT]... [--model TEXT]...
//                         [--report FILE]
//     --hwnd N        the receiving window (decimal handle value)
//     --messages N    how many messages to send
//     --seed N        seed of the random choice (default 20200707)
//     --uuid TEXT     a tablet UUID the receiver may know; lists, descriptions and
//                     notifications name it among the odd ones (may be repeated)
//     --model TEXT    a model key the receiver knows (may be repeated; the flood then
//                     names it in device lists and descriptions, so that odd tablets are
//                     asked for and described)
//     --report FILE   where the figures go as JSON: {"seed", "sent", "taken", "kinds":
//                     {kind: count}, "ms": {kind: time the receiver took for them}},
//                     written at the end
//
// Kinds, chosen at random: another protocol number; random bytes; cut-off JSON; empty
// blocks; deep nesting; huge texts; "cmd" of the wrong type or outside 256..267; every
// notification 256..267 with members of wrong types and out-of-range numbers; device
// lists naming odd ids (long, padded, case-changed, control characters, duplicates, odd
// models, too many); descriptions of odd tablets, some of them just listed. wParam is
// mostly the driver's 20200707, sometimes another number. Each message waits until the
// receiver handled it (at most 10 s); the flood ends early when the window goes. Several
// floods at once keep the receiver's thread busy with sent messages without a pause.
//
// Exit code: 0 when every message was sent (taken or not), 1 when the window went away
// first, 200 on bad arguments.
#include <windows.h>

#include <json/json.h>

#include <cwchar>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr ULONG_PTR kProtocol = 20200707;

struct Message {
    ULONG_PTR code = kProtocol;
    WPARAM wParam = kProtocol;
    std::string bytes;
    bool nullData = false;  // lpData null whatever cbData says
};

std::string Styled(const Json::Value& value)
{
    return Json::StyledWriter().write(value);
}

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

class Flood {
public:
    Flood(unsigned seed, std::vector<std::string> uuids, std::vector<std::string> models)
        : random_(seed), uuids_(std::move(uuids)), models_(std::move(models))
    {
        if (models_.empty())
            models_.push_back("NVX_P106");
    }

    // The next message and the name of its kind.
    Message Next(std::string& kind)
    {
        Message m;
        switch (Pick(0, 15)) {
        case 0:
            kind = "otherProtocol";
            m.code = OtherProtocol();
            m.bytes = Styled(Notice());
            break;
        case 1:
            kind = "binary";
            m.bytes = Bytes(static_cast<size_t>(Pick(1, 4096)));
            if (Pick(0, 1))
                m.bytes = "{\"cmd\":257,\"param\":" + m.bytes;
            break;
        case 2: {
            kind = "cutOff";
            const std::string whole = Styled(Pick(0, 1) ? DeviceList() : Notice());
            m.bytes = whole.substr(0, static_cast<size_t>(Pick(1, static_cast<int>(whole.size()) - 1)));
            break;
        }
        case 3:
            kind = "empty";
            switch (Pick(0, 5)) {
            case 0: m.nullData = true; break;
            case 1:  // a size without data
                m.nullData = true;
                m.bytes = "{\"cmd\":265}";
                break;
            case 2: m.bytes = "{}"; break;
            case 3: m.bytes = std::string(static_cast<size_t>(Pick(1, 64)), '\0'); break;
            case 4: m.bytes = "{\"cmd\":257,\"param\":{}}"; break;
            default: m.bytes = "{\"cmd\":258,\"param\":{\"UUID\":\"\"}}"; break;
            }
            break;
        case 4:
            kind = "deepNesting";
            m.bytes = Nesting();
            break;
        case 5: {
            kind = "hugeText";
            Json::Value message = Notice();
            if (!message["param"].isObject())
                message["param"] = Json::Value(Json::objectValue);
            const size_t size = static_cast<size_t>(Pick(0, 1) ? Pick(200 * 1024, 270 * 1024) : Pick(4096, 64 * 1024));
            message["param"][Pick(0, 1) ? "UUID" : "appPath"] = std::string(size, Pick(0, 1) ? 'u' : ' ');
            m.bytes = Styled(message);
            break;
        }
        case 6:
            kind = "cmdType";
            m.bytes = Styled(WithCmd(OddValue(), NoticeParam()));
            break;
        case 7: {
            kind = "cmdRange";
            const Json::Value numbers[] = {Json::Value(0),
                                           Json::Value(2),
                                           Json::Value(255),
                                           Json::Value(268),
                                           Json::Value(-257),
                                           Json::Value(65535 + 258),
                                           Json::Value(Json::Int64(4294967296LL + 257)),
                                           Json::Value(Json::UInt64(18446744073709551615ULL)),
                                           Json::Value(Json::Int64(-9223372036854775807LL - 1)),
                                           Json::Value(257.5),
                                           Json::Value(2.57e2)};
            m.bytes = Styled(WithCmd(numbers[Pick(0, 10)], NoticeParam()));
            break;
        }
        case 8:
        case 9:
        case 10:
            kind = "notice";
            m.bytes = Styled(Notice());
            break;
        case 11:
        case 12:
            kind = "deviceList";
            m.bytes = Styled(DeviceList());
            break;
        case 13:
        case 14:
            kind = "description";
            m.bytes = Styled(Description());
            break;
        default:
            kind = "binaryText";
            m.bytes = Styled(WithCmd(Json::Value(Pick(256, 267)), BinaryParam()));
            break;
        }
        if (Pick(0, 9) == 0)
            m.wParam = static_cast<WPARAM>(Pick(0, 1) ? Pick(0, 0x7FFFFFFF) : 0);
        return m;
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    template <typename T>
    const T& One(const std::vector<T>& list)
    {
        return list[static_cast<size_t>(Pick(0, static_cast<int>(list.size()) - 1))];
    }

    ULONG_PTR OtherProtocol()
    {
        const ULONG_PTR codes[] = {0, 1, 20200706, 20200708, 20200731, 20200805, 202009012, 0x53494D01};
        return Pick(0, 3) ? codes[Pick(0, 7)] : static_cast<ULONG_PTR>(Pick(0, 0x7FFFFFFF));
    }

    std::string Bytes(size_t n)
    {
        std::string s(n, '\0');
        for (char& c : s)
            c = static_cast<char>(Pick(0, 255));
        return s;
    }

    // Texts of every odd shape: empty, blank, long, control characters, invalid UTF-8,
    // Chinese, a NUL inside.
    std::string OddText()
    {
        switch (Pick(0, 8)) {
        case 0: return std::string();
        case 1: return std::string(static_cast<size_t>(Pick(1, 40)), Pick(0, 1) ? ' ' : '\t');
        case 2: return std::string(static_cast<size_t>(Pick(1000, 5000)), 'x');
        case 3: return std::string("\x01\x02\r\n\x1b[0m", 8);
        case 4: return std::string("\xC3\x28\xFF\xFE\x80", 5);
        case 5: return Utf8(L"\u6570\u4f4d\u677f \u7b14");
        case 6: return std::string("dev\0ice", 7);
        case 7: return Bytes(static_cast<size_t>(Pick(1, 64)));
        default: return "C:\\Program Files\\..\\..\\Windows\\notepad.exe";
        }
    }

    Json::Value OddNumber()
    {
        const Json::Value numbers[] = {Json::Value(0),
                                       Json::Value(-1),
                                       Json::Value(1),
                                       Json::Value(128),
                                       Json::Value(255),
                                       Json::Value(2147483647),
                                       Json::Value(-2147483647 - 1),
                                       Json::Value(Json::Int64(1) << 40),
                                       Json::Value(Json::UInt64(18446744073709551615ULL)),
                                       Json::Value(1e308),
                                       Json::Value(-0.5),
                                       Json::Value(12.75)};
        return numbers[Pick(0, 11)];
    }

    Json::Value OddValue(int depth = 0)
    {
        switch (Pick(0, depth > 2 ? 4 : 7)) {
        case 0: return Json::Value(OddText());
        case 1: return OddNumber();
        case 2: return Json::Value(Pick(0, 1) == 1);
        case 3: return Json::Value(Json::nullValue);
        case 4: return Json::Value(std::to_string(Pick(0, 300)));
        case 5: {
            Json::Value list(Json::arrayValue);
            for (int i = Pick(0, 4); i > 0; --i)
                list.append(OddValue(depth + 1));
            return list;
        }
        case 6: {
            Json::Value object(Json::objectValue);
            for (int i = Pick(0, 4); i > 0; --i)
                object[OddText()] = OddValue(depth + 1);
            return object;
        }
        default: return Json::Value(One(uuids_.empty() ? models_ : uuids_));
        }
    }

    // An id as a device list or notification may name it: the known ones as they are, in
    // other letter case or padded, and odd ones.
    std::string OddId()
    {
        std::string id;
        if (!uuids_.empty() && Pick(0, 2) == 0) {
            id = One(uuids_);
            switch (Pick(0, 3)) {
            case 0: break;
            case 1:
                for (char& c : id)
                    c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : (c >= 'A' && c <= 'Z' ? c + 32 : c));
                break;
            case 2: id = "  " + id + "\t"; break;
            default: id += std::to_string(Pick(0, 9)); break;
            }
            return id;
        }
        switch (Pick(0, 6)) {
        case 0: return "odd-" + std::to_string(Pick(0, 40));
        case 1: return std::string(static_cast<size_t>(Pick(1000, 1100)), 'i');
        case 2: return "\\\\?\\hid#vid_ffff&pid_" + std::to_string(Pick(0, 9999)) + "#{4d1e55b2}";
        case 3: return std::string("\x01id\x7f", 4) + std::to_string(Pick(0, 9));
        case 4: return Utf8(L"\u8bbe\u5907-") + std::to_string(Pick(0, 9));
        case 5: return std::string(static_cast<size_t>(Pick(1, 8)), ' ');
        default: return OddText();
        }
    }

    std::string OddModel()
    {
        switch (Pick(0, 5)) {
        case 0:
        case 1:
        case 2: return One(models_);
        case 3: return "NVX_X" + std::to_string(Pick(0, 999));
        case 4: return "..\\..\\" + One(models_);
        default: return OddText();
        }
    }

    Json::Value WithCmd(const Json::Value& cmd, const Json::Value& param)
    {
        Json::Value message(Json::objectValue);
        message["cmd"] = cmd;
        if (Pick(0, 7))
            message["param"] = param;
        return message;
    }

    Json::Value BinaryParam()
    {
        Json::Value param(Json::objectValue);
        for (const char* key : {"UUID", "DevName", "appPath", "sDevType"})
            param[key] = Bytes(static_cast<size_t>(Pick(0, 300)));
        return param;
    }

    // Any notification 256..267 with its members of random types and values.
    Json::Value Notice()
    {
        const int cmd = Pick(256, 267);
        Json::Value param(Json::objectValue);
        const char* keys[] = {"UUID",    "DevName", "bAdmin",   "batteryVal", "dialState",
                              "appPath", "mkeyNum", "groupNum", "HKeyIndex",  "devs"};
        for (const char* key : keys) {
            if (Pick(0, 2) == 0)
                continue;
            if (std::string(key) == "UUID" && Pick(0, 1))
                param[key] = OddId();
            else if (std::string(key) == "bAdmin")
                // true asks for a relaunch with administrator rights, unless the
                // program has them (under Wine it always has).
                param[key] = Pick(0, 1) == 1;
            else
                param[key] = OddValue();
        }
        if (cmd == 257)
            return DeviceList();
        if (cmd == 258)
            return Description();
        if (Pick(0, 5) == 0)
            return WithCmd(Json::Value(cmd), OddValue());
        return WithCmd(Json::Value(cmd), param);
    }

    Json::Value NoticeParam()
    {
        const Json::Value notice = Notice();
        return notice.isMember("param") ? notice["param"] : Json::Value();
    }

    Json::Value DeviceList()
    {
        Json::Value param(Json::objectValue);
        switch (Pick(0, 9)) {
        case 0: return WithCmd(Json::Value(257), OddValue());  // "param" odd or absent
        case 1: param["devs"] = OddValue(); break;
        default: {
            Json::Value devs(Json::arrayValue);
            const int count = Pick(0, 9) == 0 ? Pick(60, 200) : Pick(0, 6);
            for (int i = 0; i < count; ++i) {
                Json::Value dev(Json::objectValue);
                const std::string id = OddId();
                if (Pick(0, 7))
                    dev["UUID"] = id;
                else
                    dev["UUID"] = OddValue();
                if (Pick(0, 7))
                    dev["sDevType"] = OddModel();
                else
                    dev["sDevType"] = OddValue();
                if (Pick(0, 15) == 0)
                    devs.append(OddValue());
                devs.append(dev);
                listed_[id] = dev["sDevType"].isString() ? dev["sDevType"].asString() : std::string();
                if (listed_.size() > 256)
                    listed_.erase(listed_.begin());
            }
            param["devs"] = devs;
            break;
        }
        }
        return WithCmd(Json::Value(257), param);
    }

    // A description: of an odd id just listed (so it was asked for), of a known one, or of
    // any odd id; with members of odd types and values.
    Json::Value Description()
    {
        Json::Value param(Json::objectValue);
        if (!listed_.empty() && Pick(0, 1)) {
            auto it = listed_.begin();
            std::advance(it, Pick(0, static_cast<int>(listed_.size()) - 1));
            param["UUID"] = it->first;
            param["sDevType"] = it->second;
        } else {
            param["UUID"] = Pick(0, 7) ? Json::Value(OddId()) : OddValue();
            param["sDevType"] = Pick(0, 3) ? Json::Value(OddModel()) : OddValue();
        }
        const char* numbers[] = {"maxX", "maxY", "maxP", "hbtnNum", "sbtnNum", "pbtnNum"};
        for (const char* key : numbers)
            if (Pick(0, 1))
                param[key] = Pick(0, 2) ? OddNumber() : OddValue();
        const char* flags[] = {"bMonitor",    "bOSD",         "bWireless",      "bBattery",
                               "bMultimedia", "bIsTouchHKey", "bIsTouchMonitor"};
        for (const char* key : flags)
            if (Pick(0, 1))
                param[key] = Pick(0, 1) ? Json::Value(Pick(0, 1) == 1) : OddValue();
        const char* texts[] = {"sPenType", "sDevVer", "sProductName", "sProductName_Abroad"};
        for (const char* key : texts)
            if (Pick(0, 1))
                param[key] = Pick(0, 2) ? Json::Value(OddText()) : OddValue();
        if (Pick(0, 1)) {
            Json::Value keys(Json::arrayValue);
            for (int i = Pick(0, 1) ? Pick(0, 8) : Pick(100, 3000); i > 0; --i) {
                Json::Value key(Json::objectValue);
                key["MKeyType"] = Pick(0, 2) ? OddNumber() : OddValue();
                key["FuncGroupCount"] = OddNumber();
                keys.append(Pick(0, 9) ? key : OddValue());
            }
            param["MKeyCfg"] = Pick(0, 7) ? keys : OddValue();
        }
        if (Pick(0, 1))
            param["Multimedia"] = OddValue();
        return WithCmd(Json::Value(258), param);
    }

    // Nesting within the limit, just beyond it and far beyond it.
    std::string Nesting()
    {
        const size_t depth = static_cast<size_t>(Pick(0, 2) == 0 ? Pick(1, 30) : Pick(1000, 200000));
        std::string text = "{\"cmd\":" + std::to_string(Pick(256, 267)) + ",\"param\":";
        if (Pick(0, 1)) {
            text += std::string(depth, '[');
            if (Pick(0, 1))
                text += std::string(depth, ']') + "}";
        } else {
            for (size_t i = 0; i < depth && text.size() < 300 * 1024; ++i)
                text += "{\"a\":";
            text += "1";
        }
        return text;
    }

    std::mt19937 random_;
    std::vector<std::string> uuids_;
    std::vector<std::string> models_;
    // Ids recent lists named, with the model each was listed with.
    std::map<std::string, std::string> listed_;
};

bool Send(HWND target, const Message& m)
{
    COPYDATASTRUCT data = {};
    data.dwData = m.code;
    data.cbData = static_cast<DWORD>(m.bytes.size());
    data.lpData = m.nullData || m.bytes.empty() ? nullptr : const_cast<char*>(m.bytes.data());
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(target, WM_COPYDATA, m.wParam, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 10000,
                               &result) != 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    HWND target = nullptr;
    unsigned long messages = 0;
    unsigned seed = 20200707;
    std::vector<std::string> uuids, models;
    std::wstring report;
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        if (a == L"--hwnd" && i + 1 < argc)
            target = reinterpret_cast<HWND>(static_cast<INT_PTR>(wcstoll(argv[++i], nullptr, 10)));
        else if (a == L"--messages" && i + 1 < argc)
            messages = wcstoul(argv[++i], nullptr, 10);
        else if (a == L"--seed" && i + 1 < argc)
            seed = static_cast<unsigned>(wcstoul(argv[++i], nullptr, 10));
        else if (a == L"--uuid" && i + 1 < argc)
            uuids.push_back(Utf8(argv[++i]));
        else if (a == L"--model" && i + 1 < argc)
            models.push_back(Utf8(argv[++i]));
        else if (a == L"--report" && i + 1 < argc)
            report = argv[++i];
        else
            return 200;
    }
    if (!target || messages == 0)
        return 200;

    Flood flood(seed, uuids, models);
    std::map<std::string, unsigned long> kinds;
    std::map<std::string, ULONGLONG> kindMs;
    unsigned long sent = 0, taken = 0;
    bool windowGone = false;
    while (sent < messages) {
        if (sent % 256 == 0 && !IsWindow(target)) {
            windowGone = true;
            break;
        }
        std::string kind;
        const Message m = flood.Next(kind);
        ++kinds[kind];
        ++sent;
        const ULONGLONG before = GetTickCount64();
        if (Send(target, m))
            ++taken;
        kindMs[kind] += GetTickCount64() - before;
    }

    if (!report.empty()) {
        Json::Value figures(Json::objectValue);
        figures["seed"] = seed;
        figures["sent"] = static_cast<Json::UInt>(sent);
        figures["taken"] = static_cast<Json::UInt>(taken);
        for (const auto& k : kinds)
            figures["kinds"][k.first] = static_cast<Json::UInt>(k.second);
        for (const auto& k : kindMs)
            figures["ms"][k.first] = static_cast<Json::UInt64>(k.second);
        const std::string text = Styled(figures);
        HANDLE file = CreateFileW(report.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
            CloseHandle(file);
        }
    }
    return windowGone ? 1 : 0;
}
