// peer_copydata_sender: sends the bytes of files to a window by WM_COPYDATA, one file after
// another, as another local program would.
//
// Command line:
//   peer_copydata_sender.exe --hwnd N [--wparam N] --send DWDATA FILE [--send DWDATA FILE ...]
//     --hwnd N             the receiving window (decimal handle value)
//     --wparam N           wParam of every message (default 20200707)
//     --send DWDATA FILE   one message: dwData DWDATA (decimal), the whole file as data
//                          (cbData its size, no terminating NUL added)
// Each send waits until the receiver has handled it (at most 10 s).
//
// Exit code: the number of messages the receiver took; 200 on bad arguments or an
// unreadable file.
#include <windows.h>

#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace {

bool ReadFileBytes(const std::wstring& path, std::vector<char>& out)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size = {};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart < 64 * 1024 * 1024;
    if (ok) {
        out.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        ok = out.empty() ||
             (ReadFile(file, out.data(), static_cast<DWORD>(out.size()), &got, nullptr) && got == out.size());
    }
    CloseHandle(file);
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    HWND target = nullptr;
    WPARAM wParam = 20200707;
    std::vector<std::pair<ULONG_PTR, std::wstring>> sends;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        if (a == L"--hwnd" && i + 1 < argc) {
            target = reinterpret_cast<HWND>(static_cast<INT_PTR>(wcstoll(argv[++i], nullptr, 10)));
        } else if (a == L"--wparam" && i + 1 < argc) {
            wParam = static_cast<WPARAM>(wcstoull(argv[++i], nullptr, 10));
        } else if (a == L"--send" && i + 2 < argc) {
            ULONG_PTR code = static_cast<ULONG_PTR>(wcstoull(argv[i + 1], nullptr, 10));
            sends.emplace_back(code, argv[i + 2]);
            i += 2;
        } else {
            return 200;
        }
    }
    if (!target)
        return 200;
    int taken = 0;
    for (const auto& send : sends) {
        std::vector<char> bytes;
        if (!ReadFileBytes(send.second, bytes))
            return 200;
        COPYDATASTRUCT data = {};
        data.dwData = send.first;
        data.cbData = static_cast<DWORD>(bytes.size());
        data.lpData = bytes.empty() ? nullptr : bytes.data();
        DWORD_PTR result = 0;
        if (SendMessageTimeoutW(target, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 10000,
                                &result))
            ++taken;
    }
    return taken;
}
