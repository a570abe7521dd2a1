// peer_driver_flood: a flood of malformed and hostile messages "from the driver" to the
// settings program's window, as any local program could send them.
//
// Command line:
//   peer_driver_flood.exe --hwnd N --messages N [--seed N] [--uuid TEXT]... [--model TEXT]...
//                         [--only KIND[,KIND...]] [--max-record-kb N] [--report FILE]
//     --hwnd N           the receiving window (decimal handle value)
//     --messages N       how many messages to send
//     --seed N           seed of the random choice (default 20200707)
//     --uuid TEXT        a tablet UUID the receiver may know; lists, descriptions and
//                        notifications name it among the odd ones (may be repeated)
//     --model TEXT       a model key the receiver knows (may be repeated; the flood then
//                        names it in device lists and descriptions, so that odd tablets are
//                        asked for and described)
//     --only KINDS       send only messages of these kinds (names as in the report); the
//                        random choice is made as without it, so `--only valid` sends
//                        exactly the valid messages of the same flood
//     --max-record-kb N  largest record of the kind "huge" (default 8192)
//     --report FILE      where the figures go as JSON: {"seed", "sent", "taken", "bytes",
//                        "kinds": {kind: count}, "ms": {kind: time the receiver took for
//                        them}}, written at the end
//
// Kinds, chosen at random: another protocol number; random bytes; cut-off JSON; empty
// blocks; deep nesting (to 100,000 levels); long texts (to 270 KB); huge records (1 in
// 120: 1 MB to --max-record-kb, half of them 2 to 3 MB; random bytes or JSON: long
// members, device lists of tens of thousands of tablets, descriptions with as many keys,
// deep nesting); "cmd" of the wrong type or outside 256..267; every notification
// 256..267 with members of wrong types and out-of-range numbers; device lists naming odd
// ids (long, padded, case-changed, control characters, duplicates, odd models, thousands
// of them); descriptions of odd tablets, some of them just listed; syntax errors;
// mutations of valid messages (bytes changed, cut out, doubled or moved); and valid
// messages as the driver sends them (device lists naming the known tablets and a few of
// the known models, or none, their descriptions, and the notifications about them but
// 265, which shows or hides the window).
// wParam is mostly the driver's 20200707, sometimes another number. Each message waits
// until the receiver handled it (at most 10 s); the flood ends early when the window
// goes. Several floods at once keep the receiver's thread busy with sent messages without
// a pause.
//
// Exit code: 0 when every message was sent (taken or not), 1 when the window went away
// first, 200 on bad arguments.
#include <windows.h>

#include <json/json.h>

#include <cstdint>
#include <cwchar>
#include <map>
#include <random>
#include <set>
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
    // Messages of kinds outside `only` (when it is not empty) are chosen but not sent; the
    // huge ones among them are not even made.
    Flood(unsigned seed, std::vector<std::string> uuids, std::vector<std::string> models, size_t maxRecordBytes,
          std::set<std::string> only = {})
        : random_(seed), uuids_(std::move(uuids)), models_(std::move(models)), maxRecordBytes_(maxRecordBytes),
          only_(std::move(only))
    {
        if (models_.empty())
            models_.push_back("NVX_P106");
    }

    // The next message and the name of its kind.
    Message Next(std::string& kind)
    {
        Message m;
        if (Pick(0, 119) == 0) {
            // Made by a flood of its own, so that the choice of the following messages
            // does not depend on whether it is made.
            kind = "huge";
            const unsigned seed = static_cast<unsigned>(random_());
            if (Wanted(kind))
                m.bytes = Flood(seed, uuids_, models_, maxRecordBytes_).Huge();
            return Finish(m);
        }
        switch (Pick(0, 19)) {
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
            kind = "longText";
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
        case 15:
            kind = "binaryText";
            m.bytes = Styled(WithCmd(Json::Value(Pick(256, 267)), BinaryParam()));
            break;
        case 16:
            kind = "syntax";
            m.bytes = SyntaxError(Styled(Pick(0, 1) ? Valid() : Notice()));
            break;
        case 17:
            kind = "mutation";
            m.bytes = Mutated(Styled(Pick(0, 2) ? Valid() : (Pick(0, 1) ? DeviceList() : Description())));
            break;
        default:
            kind = "valid";
            m.bytes = Styled(Valid());
            return m;
        }
        return Finish(m);
    }

    bool Wanted(const std::string& kind) const { return only_.empty() || only_.count(kind) != 0; }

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
        for (size_t i = 0; i < n; i += 4) {
            const uint32_t word = random_();
            for (size_t k = 0; k < 4 && i + k < n; ++k)
                s[i + k] = static_cast<char>(word >> (8 * k));
        }
        return s;
    }

    // Now and then another wParam than the driver's.
    Message& Finish(Message& m)
    {
        if (Pick(0, 9) == 0)
            m.wParam = static_cast<WPARAM>(Pick(0, 1) ? Pick(0, 0x7FFFFFFF) : 0);
        return m;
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
            const int count = Pick(0, 9) == 0 ? (Pick(0, 3) == 0 ? Pick(1000, 5000) : Pick(60, 200)) : Pick(0, 6);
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

    // Nesting within the limit, just beyond it and far beyond it (to 100,000 levels), of
    // arrays, objects or both, closed or left open.
    std::string Nesting()
    {
        const size_t depth = static_cast<size_t>(Pick(0, 2) == 0 ? Pick(1, 30) : Pick(1000, 100000));
        return NestingText(depth, Pick(0, 2), Pick(0, 1) == 1);
    }

    std::string NestingText(size_t depth, int shape, bool closed)
    {
        static const char* const opens[] = {"[", "{\"a\":", "[{\"UUID\":"};
        static const char* const closes[] = {"]", "}", "}]"};
        std::string text = "{\"cmd\":" + std::to_string(Pick(256, 267)) + ",\"param\":";
        text.reserve(text.size() + depth * 12);
        for (size_t i = 0; i < depth; ++i)
            text += opens[shape];
        text += "1";
        if (closed) {
            for (size_t i = 0; i < depth; ++i)
                text += closes[shape];
            text += "}";
        }
        return text;
    }

    // A record of 1 MB to the largest size: random bytes, or JSON of every shape the others
    // send, grown to that size.
    std::string Huge()
    {
        // Half of them 2 to 3 MB (larger than a program's usual stack of 2 MB), the others
        // 1 MB to the largest size.
        const size_t mb = 1024 * 1024;
        size_t low = mb, high = maxRecordBytes_;
        if (Pick(0, 1) && maxRecordBytes_ >= 3 * mb) {
            low = 2 * mb;
            high = 3 * mb;
        }
        if (low > high)
            low = high;
        const size_t size = low + static_cast<size_t>(random_()) % (high - low + 1);
        switch (Pick(0, 5)) {
        case 0: return Bytes(size);
        case 1: {  // one member that long
            Json::Value message = Pick(0, 1) ? Valid() : Notice();
            if (!message["param"].isObject())
                message["param"] = Json::Value(Json::objectValue);
            message["param"][Pick(0, 1) ? "UUID" : "appPath"] = std::string(size, Pick(0, 1) ? 'u' : ' ');
            return Styled(message);
        }
        case 2: {  // a device list of tens of thousands of tablets
            Json::Value devs(Json::arrayValue);
            for (size_t length = 0; length < size;) {
                Json::Value dev(Json::objectValue);
                dev["UUID"] = "huge-" + std::to_string(devs.size());
                dev["sDevType"] = OddModel();
                length += Json::FastWriter().write(dev).size();
                devs.append(dev);
            }
            Json::Value param(Json::objectValue);
            param["devs"] = devs;
            return Json::FastWriter().write(WithCmd(Json::Value(257), param));
        }
        case 3: {  // a description with as many keys
            Json::Value message = Description();
            Json::Value keys(Json::arrayValue);
            for (size_t length = 0; length < size;) {
                Json::Value key(Json::objectValue);
                key["MKeyType"] = OddNumber();
                key["FuncGroupCount"] = OddNumber();
                length += Json::FastWriter().write(key).size();
                keys.append(key);
            }
            if (!message["param"].isObject())
                message["param"] = Json::Value(Json::objectValue);
            message["param"]["MKeyCfg"] = keys;
            return Json::FastWriter().write(message);
        }
        case 4: return NestingText(size / 6, Pick(0, 2), Pick(0, 1) == 1);
        default: {  // binary after a valid start
            std::string text = "{\"cmd\":258,\"param\":{\"UUID\":\"";
            return text + Bytes(size - text.size());
        }
        }
    }

    // A message with one syntax error of the kinds hand-written or broken JSON shows.
    std::string SyntaxError(std::string text)
    {
        const size_t at = static_cast<size_t>(Pick(0, static_cast<int>(text.size()) - 1));
        switch (Pick(0, 11)) {
        case 0: {  // a comma dropped
            const size_t comma = text.find(',', at);
            if (comma != std::string::npos)
                text.erase(comma, 1);
            break;
        }
        case 1: {  // a trailing comma
            const size_t close = text.rfind('}');
            if (close != std::string::npos)
                text.insert(close, ",");
            break;
        }
        case 2: {  // single quotes
            const size_t quote = text.find('"', at);
            if (quote != std::string::npos)
                text[quote] = '\'';
            break;
        }
        case 3: text.insert(at, "// remark\n"); break;
        case 4: text.insert(at, Pick(0, 1) ? "NaN" : "-Infinity"); break;
        case 5: text.erase(text.find_last_not_of(" \r\n}") + 1); break;  // the closing braces gone
        case 6: text += Pick(0, 1) ? " }" : " {\"cmd\":265}"; break;     // more after the end
        case 7: {                                                        // a key without quotes
            const size_t quote = text.find("\"", at);
            const size_t end = quote == std::string::npos ? quote : text.find("\"", quote + 1);
            if (end != std::string::npos) {
                text.erase(end, 1);
                text.erase(quote, 1);
            }
            break;
        }
        case 8: text = "\xEF\xBB\xBF" + text; break;  // a byte-order mark
        case 9: text.insert(at, Pick(0, 1) ? "\"\\ud800\"" : "\"\\x41\""); break;
        case 10: text.insert(at, std::string(1, static_cast<char>(Pick(1, 31)))); break;
        default: text.insert(at, Pick(0, 1) ? "0x1F" : "+1"); break;
        }
        return text;
    }

    // A message with 1 to 8 random changes: a byte changed, a stretch cut out, doubled or
    // moved, random bytes put in, two bytes swapped.
    std::string Mutated(std::string text)
    {
        for (int n = Pick(1, 8); n > 0 && !text.empty(); --n) {
            const int size = static_cast<int>(text.size());
            const size_t at = static_cast<size_t>(Pick(0, size - 1));
            const size_t length = static_cast<size_t>(Pick(1, size - static_cast<int>(at)));
            switch (Pick(0, 5)) {
            case 0: text[at] = static_cast<char>(Pick(0, 255)); break;
            case 1: text.erase(at, length); break;
            case 2: text.insert(at, text.substr(at, length)); break;
            case 3: {
                const std::string piece = text.substr(at, length);
                text.erase(at, length);
                text.insert(static_cast<size_t>(Pick(0, static_cast<int>(text.size()))), piece);
                break;
            }
            case 4: text.insert(at, Bytes(static_cast<size_t>(Pick(1, 16)))); break;
            default: std::swap(text[at], text[static_cast<size_t>(Pick(0, size - 1))]); break;
            }
        }
        return text;
    }

    // ---- valid messages, as the driver sends them -------------------------------------------
    // The known tablets and a few of every known model, listed and described with members of
    // the right types, and the notifications about them.
    Json::Value Valid()
    {
        switch (Pick(0, 9)) {
        case 0:
        case 1: return ValidDeviceList();
        case 2:
        case 3: return ValidDescription();
        default: return ValidNotice();
        }
    }

    Json::Value ValidDeviceList()
    {
        validListed_.clear();
        // Now and then the answer the driver gives when no tablet is plugged in.
        if (Pick(0, 7) == 0) {
            Json::Value message(Json::objectValue);
            message["cmd"] = 257;
            return message;
        }
        for (const std::string& uuid : uuids_)
            validListed_[uuid] = models_.front();
        for (int i = Pick(0, 3); i > 0; --i) {
            const int k = Pick(0, 7);
            validListed_["\\\\?\\hid#vid_5a4e&pid_" + std::to_string(1000 + k) + "#valid"] =
                models_[static_cast<size_t>(k) % models_.size()];
        }
        Json::Value devs(Json::arrayValue);
        for (const auto& tablet : validListed_) {
            Json::Value dev(Json::objectValue);
            dev["UUID"] = tablet.first;
            dev["sDevType"] = tablet.second;
            devs.append(dev);
        }
        Json::Value param(Json::objectValue);
        if (!devs.empty())
            param["devs"] = devs;
        return WithParam(257, param);
    }

    Json::Value ValidDescription()
    {
        Json::Value param(Json::objectValue);
        if (validListed_.empty())
            return WithParam(258, param);
        auto it = validListed_.begin();
        std::advance(it, Pick(0, static_cast<int>(validListed_.size()) - 1));
        param["UUID"] = it->first;
        param["sDevType"] = it->second;
        param["maxX"] = Pick(10000, 60000);
        param["maxY"] = Pick(6000, 40000);
        param["maxP"] = Pick(0, 1) ? 8191 : 16383;
        param["hbtnNum"] = Pick(0, 8);
        param["sbtnNum"] = Pick(0, 4);
        param["pbtnNum"] = Pick(0, 3);
        for (const char* flag : {"bMonitor", "bOSD", "bWireless", "bBattery", "bMultimedia", "bIsTouchHKey"})
            param[flag] = Pick(0, 1) == 1;
        param["sPenType"] = "P" + std::to_string(Pick(1, 9));
        param["sDevVer"] = "1." + std::to_string(Pick(0, 30));
        param["sProductName"] = it->second;
        Json::Value keys(Json::arrayValue);
        for (int i = Pick(0, 5); i > 0; --i) {
            Json::Value key(Json::objectValue);
            key["MKeyType"] = Pick(0, 3);
            key["FuncGroupCount"] = Pick(1, 4);
            keys.append(key);
        }
        param["MKeyCfg"] = keys;
        return WithParam(258, param);
    }

    // Not 265, the tablet's settings key, which shows or hides the program's window: the
    // valid messages leave the window as it is.
    Json::Value ValidNotice()
    {
        const std::string uuid =
            !uuids_.empty() ? One(uuids_) : (validListed_.empty() ? std::string("none") : validListed_.begin()->first);
        Json::Value param(Json::objectValue);
        const int cmd = Pick(0, 8) + 256;
        switch (cmd) {
        case 256: param["DevName"] = One(models_); break;
        case 259: param["bAdmin"] = Pick(0, 1) == 1; break;
        case 261:
            param["UUID"] = uuid;
            param["batteryVal"] = 1 << Pick(0, 7);
            break;
        case 262:
            param["UUID"] = uuid;
            param["dialState"] = Pick(0, 3);
            break;
        case 263:
            param["UUID"] = uuid;
            param["appPath"] = "C:\\Program Files\\Paint\\paint.exe";
            param["mkeyNum"] = Pick(0, 4);
            param["groupNum"] = Pick(0, 3);
            break;
        case 264:
            param["UUID"] = uuid;
            param["appPath"] = "C:\\Program Files\\Paint\\paint.exe";
            break;
        default:  // 260, 266, 267: about a key of the tablet
            param["UUID"] = uuid;
            param["appPath"] = "";
            param["HKeyIndex"] = Pick(0, 7);
            return WithParam(Pick(0, 1) ? 266 : 267, param);
        }
        return WithParam(cmd, param);
    }

    static Json::Value WithParam(int cmd, const Json::Value& param)
    {
        Json::Value message(Json::objectValue);
        message["cmd"] = cmd;
        message["param"] = param;
        return message;
    }

    std::mt19937 random_;
    std::vector<std::string> uuids_;
    std::vector<std::string> models_;
    size_t maxRecordBytes_;
    std::set<std::string> only_;
    // Ids recent lists named, with the model each was listed with.
    std::map<std::string, std::string> listed_;
    // The tablets the last valid device list named, with their models.
    std::map<std::string, std::string> validListed_;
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
    size_t maxRecordBytes = 8 * 1024 * 1024;
    std::vector<std::string> uuids, models;
    std::set<std::string> only;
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
        else if (a == L"--only" && i + 1 < argc) {
            std::string list = Utf8(argv[++i]) + ",";
            for (size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1)
                if (comma > at)
                    only.insert(list.substr(at, comma - at));
        } else if (a == L"--max-record-kb" && i + 1 < argc)
            maxRecordBytes = static_cast<size_t>(wcstoul(argv[++i], nullptr, 10)) * 1024;
        else if (a == L"--report" && i + 1 < argc)
            report = argv[++i];
        else
            return 200;
    }
    if (!target || messages == 0 || maxRecordBytes < 1024)
        return 200;

    Flood flood(seed, uuids, models, maxRecordBytes, only);
    std::map<std::string, unsigned long> kinds;
    std::map<std::string, ULONGLONG> kindMs;
    unsigned long sent = 0, taken = 0;
    unsigned long long bytes = 0;
    bool windowGone = false;
    for (unsigned long made = 0; made < messages; ++made) {
        if (made % 256 == 0 && !IsWindow(target)) {
            windowGone = true;
            break;
        }
        std::string kind;
        const Message m = flood.Next(kind);
        if (!flood.Wanted(kind))
            continue;
        ++kinds[kind];
        ++sent;
        bytes += m.bytes.size();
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
        figures["bytes"] = static_cast<Json::UInt64>(bytes);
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
