// Program folder, JSON text and files, file versions, paths, whole-file buffers,
// text conversions and special folders.
#include "common/Util.h"
#include "common/Handles.h"

#include <shlobj.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <limits>

// ---- program folder, JSON, version ----------------------------------------

std::wstring GetModulePath()
{
    wchar_t buf[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH + 1)
        return std::wstring();
    return std::wstring(buf, n);
}

// Cuts the program's path at its last backslash, so the result has no trailing one:
// "C:\Pen\app.exe" gives "C:\Pen". An empty path from GetModulePath comes back empty.
std::wstring GetModuleDir()
{
    std::wstring path = GetModulePath();
    size_t pos = path.rfind(L'\\');
    if (pos == std::wstring::npos)
        return path;
    return path.substr(0, pos);
}

// The text carries no length, so it must end with a NUL of its own width: one byte for narrow
// text, a whole wchar_t for wide. Encoding 0 is the ANSI code page, 1 is UTF-8 and any other value
// is wide text. Each form is brought to UTF-8 first, since that is what the reader is given.
bool ParseJsonText(const void* text, Json::Value& out, int encoding)
{
    if (!text)
        return false;
    const unsigned char* bytes = static_cast<const unsigned char*>(text);
    std::string utf8;
    // A UTF-8 byte-order mark decides the encoding by itself. The comparison stops at the
    // first byte that differs, so a shorter NUL-terminated text is never read past its end.
    if (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        utf8 = reinterpret_cast<const char*>(bytes + 3);
    } else if (encoding == 0) {
        utf8 = WideToUtf8(AnsiToWide(reinterpret_cast<const char*>(bytes)));
    } else if (encoding == 1) {
        utf8 = reinterpret_cast<const char*>(bytes);
    } else {
        utf8 = WideToUtf8(reinterpret_cast<const wchar_t*>(bytes));
    }
    // An exception raised while parsing becomes a plain false, so callers have one failure path to
    // handle.
    try {
        Json::Reader reader;
        return reader.parse(utf8, out);
    } catch (...) {
        return false;
    }
}

bool LoadJsonFile(const std::wstring& path, Json::Value& out, int encoding)
{
    ByteBuffer buffer;
    // LoadFile succeeds on an empty file and leaves data null, so the size is tested as well. For
    // any other file, the zero bytes that Alloc puts after the data give ParseJsonText the
    // terminator it relies on.
    if (!buffer.LoadFile(path) || buffer.size == 0)
        return false;
    return ParseJsonText(buffer.data, out, encoding);
}

// Reads the version text from the string table of the file's first listed translation. Every
// failure, including a file without version data, gives an empty string.
std::wstring GetFileVersionString(const std::wstring& path, bool fileVersion)
{
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return std::wstring();
    std::vector<unsigned char> info(size + 2, 0);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, info.data()))
        return std::wstring();

    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* pairs = nullptr;
    UINT pairsLen = 0;
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&pairs), &pairsLen) ||
        !pairs || pairsLen < sizeof(Translation))
        return std::wstring();

    // The table's name is built from both numbers as four hex digits each: language 0x0409 with
    // code page 0x04B0 gives "040904b0".
    wchar_t query[80];
    swprintf(query, 80,
             fileVersion ? L"\\StringFileInfo\\%04x%04x\\FileVersion" : L"\\StringFileInfo\\%04x%04x\\ProductVersion",
             pairs[0].language, pairs[0].codePage);
    wchar_t* value = nullptr;
    UINT valueLen = 0;
    if (!VerQueryValueW(info.data(), query, reinterpret_cast<void**>(&value), &valueLen) || !value)
        return std::wstring();

    // The value points into info, so it is copied before that buffer goes away. The length limit
    // keeps the scan inside the value even when no NUL ends it.
    std::wstring text(value, wcsnlen(value, valueLen));
    for (wchar_t& c : text) {
        if (c == L',')
            c = L'.';
        else if (c == L' ')
            c = L'0';
    }
    return text;
}

// ---- paths and files --------------------------------------------------------

bool IsDirectory(const std::wstring& path)
{
    if (path.empty())
        return false;
    DWORD attr = GetFileAttributesW(path.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsFile(const std::wstring& path)
{
    if (path.empty())
        return false;
    // Whatever its attributes: backup programs clear the archive attribute of every file
    // they have saved.
    DWORD attr = GetFileAttributesW(path.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Creates each missing folder from the root downwards. Only backslashes count as separators.
bool CreateDirectoryChain(const std::wstring& path)
{
    // Needed for the result too: creating a folder that exists fails, so without this test an
    // existing path would report false.
    if (IsDirectory(path))
        return true;
    std::wstring full = path;
    // The closing backslash makes the loop reach the last folder as well: "C:\a\b" is tried as
    // "C:", "C:\a" and "C:\a\b".
    if (full.empty() || full.back() != L'\\')
        full += L'\\';
    bool result = false;
    for (size_t i = 0; i < full.size(); ++i) {
        // A backslash at position 0 has no folder name before it, so there is nothing to create.
        if (full[i] != L'\\' || i == 0)
            continue;
        // Leading folders that exist already simply fail; only the last creation counts.
        result = CreateDirectoryW(full.substr(0, i).c_str(), nullptr) != FALSE;
    }
    return result;
}

static std::wstring WithBackslashes(std::wstring path)
{
    for (wchar_t& c : path) {
        if (c == L'/')
            c = L'\\';
    }
    return path;
}

// Accepts both kinds of slash. A path without any slash gives an empty string, not the path
// itself, and so does one that ends with a slash.
std::wstring GetFileNameOfPath(const std::wstring& path)
{
    std::wstring p = WithBackslashes(path);
    size_t pos = p.rfind(L'\\');
    if (pos == std::wstring::npos)
        return std::wstring();
    return p.substr(pos + 1);
}

// Only the last dot ends the title: "C:\a\pen.v2.json" gives "pen.v2". It inherits the empty
// result for a path without a slash.
std::wstring GetFileTitleOfPath(const std::wstring& path)
{
    std::wstring name = GetFileNameOfPath(path);
    size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos)
        name.resize(dot);
    return name;
}

std::wstring GetFileExtension(const std::wstring& path)
{
    std::wstring p = WithBackslashes(path);
    size_t dot = p.rfind(L'.');
    if (dot == std::wstring::npos)
        return std::wstring();
    size_t slash = p.rfind(L'\\');
    // A dot before the last slash belongs to a folder name: in "C:\a.b\file" the dot is at 4 and
    // the slash at 6, so there is no extension.
    if (slash != std::wstring::npos && dot < slash)
        return std::wstring();
    return p.substr(dot + 1);
}

std::wstring GetParentDir(const std::wstring& path)
{
    size_t pos = path.rfind(L'\\');
    if (pos == std::wstring::npos)
        return std::wstring();
    return path.substr(0, pos);
}

namespace {

// A program that has the target open to read it at this moment (the driver reloading the
// settings the settings program has just saved, a virus scanner) keeps it from being
// replaced; such a reader lets go within moments.
constexpr ULONGLONG kHeldTargetPatienceMs = 2000;
// With this pause a held target is tried roughly 200 times at most before the patience runs out.
constexpr DWORD kHeldTargetStepMs = 10;

// The refusal may end when the reader lets go; a read-only file or a folder in the
// target's place stays.
bool TargetMayBeFreedSoon(DWORD error, const std::wstring& target)
{
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
        return true;
    // Access denied can come from a passing reader or from a lasting obstacle, so the target's
    // attributes decide between the two.
    if (error != ERROR_ACCESS_DENIED)
        return false;
    const DWORD attributes = GetFileAttributesW(target.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

}  // namespace

bool MoveFileReplace(const std::wstring& source, const std::wstring& target)
{
    // One call replaces the target: when the move fails, the old target is still there.
    // While the target is only held by a reader, the move is tried again for a while.
    const ULONGLONG until = GetTickCount64() + kHeldTargetPatienceMs;
    for (;;) {
        // Copying is not allowed by these flags, so source and target must lie on the same volume.
        // Write-through delays the return until the move has reached the disk.
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        // Saved at once because the attribute query in TargetMayBeFreedSoon can overwrite the last
        // error. It is put back before returning, so the caller sees why the move failed.
        const DWORD error = GetLastError();
        if (!TargetMayBeFreedSoon(error, target) || GetTickCount64() >= until) {
            SetLastError(error);
            return false;
        }
        Sleep(kHeldTargetStepMs);
    }
}

// Writes the bytes to a temporary file beside the target, then puts it in the
// target's place; the target is either the old or the new file.
bool WriteFileReplacing(const std::wstring& path, const void* bytes, size_t size)
{
    // Keeps the size within int32_t and below the limit of Alloc, which needs room for its
    // terminator bytes.
    if (size > 0x7FFFFFF0u)
        return false;
    std::wstring folder = GetParentDir(path);
    if (folder.empty())
        folder = L".";
    wchar_t temp[MAX_PATH + 1] = {};
    // Passing 0 makes Windows pick a unique name and create an empty file under it, which reserves
    // the name. SaveFile then overwrites that file, and WriteFileReplacingVia moves or deletes it.
    if (!GetTempFileNameW(folder.c_str(), L"nvx", 0, temp))
        return false;
    return WriteFileReplacingVia(path, temp, bytes, size);
}

// The caller chooses the temporary file, which must be on the target's volume for the move to
// work. Whatever the temporary file held is overwritten, and it is deleted when writing or moving
// fails.
bool WriteFileReplacingVia(const std::wstring& path, const std::wstring& temp, const void* bytes, size_t size)
{
    if (size > 0x7FFFFFF0u)
        return false;
    ByteBuffer buffer;
    bool written = false;
    // With size 0 the buffer stays empty, bytes is not touched and SaveFile produces an empty
    // file.
    if (size == 0 || buffer.Alloc(static_cast<int32_t>(size))) {
        if (size > 0)
            std::memcpy(buffer.data, bytes, size);
        written = buffer.SaveFile(temp);
    }
    if (written && MoveFileReplace(temp, path))
        return true;
    DeleteFileW(temp.c_str());
    return false;
}

// ---- whole-file byte buffer --------------------------------------------------

ByteBuffer::~ByteBuffer()
{
    Free();
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept : data(other.data), size(other.size)
{
    // The source gives up the block, so its destructor does not free it a second time.
    other.data = nullptr;
    other.size = 0;
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept
{
    // Without this test a self-move would free the block and lose the data.
    if (this != &other) {
        Free();
        data = other.data;
        size = other.size;
        other.data = nullptr;
        other.size = 0;
    }
    return *this;
}

void ByteBuffer::Free()
{
    std::free(data);
    data = nullptr;
    size = 0;
}

// Drops the old content first, even when the new allocation then fails. A size of zero or less
// succeeds with data null, so success alone does not mean data can be read.
bool ByteBuffer::Alloc(int32_t n)
{
    Free();
    if (n <= 0)
        return true;
    if (n > std::numeric_limits<int32_t>::max() - 3)
        return false;
    // Two zero bytes end the data as a narrow and as a wide text; an odd size gets one
    // more, so that the wide terminator lies on a whole character.
    size_t bytes = static_cast<size_t>(n) + 2 + (n & 1);
    data = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (!data)
        return false;
    // size counts only the caller's bytes, never the terminator: for n = 5 the block has 5 + 2 + 1
    // = 8 bytes, for n = 4 it has 6.
    size = n;
    return true;
}

// Loads all of the file or nothing: a failure leaves the buffer empty. An empty file succeeds with
// data null and size 0.
bool ByteBuffer::LoadFile(const std::wstring& path)
{
    Free();
    UniqueHandle owner(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!owner)
        return false;
    const HANDLE file = owner.Get();
    LARGE_INTEGER fileSize = {};
    // The same upper limit as in Alloc, tested on the 64-bit size before it is narrowed to
    // int32_t.
    bool ok = GetFileSizeEx(file, &fileSize) != FALSE && fileSize.QuadPart <= std::numeric_limits<int32_t>::max() - 3;
    if (ok && fileSize.QuadPart > 0) {
        ok = Alloc(static_cast<int32_t>(fileSize.QuadPart));
        int32_t total = 0;
        while (ok && total < size) {
            DWORD got = 0;
            // A read of zero bytes means that the file ended earlier than its reported size.
            // Stopping here avoids an endless loop, and the short total then counts as a failure.
            if (!ReadFile(file, data + total, static_cast<DWORD>(size - total), &got, nullptr) || got == 0)
                break;
            total += static_cast<int32_t>(got);
        }
        if (!ok || total < size) {
            Free();
            ok = false;
        }
    }
    return ok;
}

// Truncates an existing file before writing, so a failure can leave a partial one.
// WriteFileReplacingVia therefore aims it at the temporary file, not at the target. An empty
// buffer gives an empty file and true.
bool ByteBuffer::SaveFile(const std::wstring& path) const
{
    UniqueHandle owner(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!owner)
        return false;
    const HANDLE file = owner.Get();
    bool ok = true;
    if (size > 0 && data) {
        int32_t total = 0;
        while (total < size) {
            DWORD put = 0;
            if (!WriteFile(file, data + total, static_cast<DWORD>(size - total), &put, nullptr) || put == 0)
                break;
            total += static_cast<int32_t>(put);
        }
        // Pushes the content to disk before the caller moves the file into place, so the new name
        // does not get ahead of its data.
        FlushFileBuffers(file);
        ok = total == size;
    }
    return ok;
}

// ---- text conversions ----------------------------------------------------------

static std::wstring MultiToWide(UINT codePage, const char* text, int length)
{
    if (length <= 0)
        return std::wstring();
    // The first call only measures and the second converts. Because the length is passed
    // explicitly, neither counts nor writes a terminator.
    int n = MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    n = MultiByteToWideChar(codePage, 0, text, length, &out[0], n);
    if (n <= 0)
        return std::wstring();
    out.resize(static_cast<size_t>(n));
    return out;
}

static std::string WideToMulti(UINT codePage, const wchar_t* text, int length)
{
    if (length <= 0)
        return std::string();
    // Measures first, then converts, as in MultiToWide. Characters that an ANSI code page lacks
    // are replaced by the system's default character, so that direction can lose text.
    int n = WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    n = WideCharToMultiByte(codePage, 0, text, length, &out[0], n, nullptr, nullptr);
    if (n <= 0)
        return std::string();
    out.resize(static_cast<size_t>(n));
    return out;
}

// Converts the whole string, embedded NULs included, while the other three public conversions stop
// at the first NUL.
std::wstring Utf8ToWide(const std::string& text)
{
    if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return std::wstring();
    return MultiToWide(CP_UTF8, text.data(), static_cast<int>(text.size()));
}

std::string WideToUtf8(const std::wstring& text)
{
    size_t len = wcsnlen(text.c_str(), text.size());
    if (len > static_cast<size_t>(std::numeric_limits<int>::max()))
        return std::string();
    return WideToMulti(CP_UTF8, text.c_str(), static_cast<int>(len));
}

std::string WideToAnsi(const std::wstring& text)
{
    size_t len = wcsnlen(text.c_str(), text.size());
    if (len > static_cast<size_t>(std::numeric_limits<int>::max()))
        return std::string();
    return WideToMulti(CP_ACP, text.c_str(), static_cast<int>(len));
}

std::wstring AnsiToWide(const std::string& text)
{
    size_t len = strnlen(text.c_str(), text.size());
    if (len > static_cast<size_t>(std::numeric_limits<int>::max()))
        return std::wstring();
    return MultiToWide(CP_ACP, text.c_str(), static_cast<int>(len));
}

std::wstring Int64ToString(int64_t value)
{
    return std::to_wstring(static_cast<long long>(value));
}

// Reads a decimal number without depending on the locale's separator, provided it starts with a
// digit and has something after its digits.
double ParseLeadingNumber(const std::wstring& text)
{
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= L'0' && text[digits] <= L'9')
        ++digits;
    // Text that is all digits, or starts with something else such as a sign, a blank or a
    // separator, is left to wcstod and its rules.
    if (digits == 0 || digits == text.size())
        return std::wcstod(text.c_str(), nullptr);

    double integerPart = std::wcstod(text.substr(0, digits).c_str(), nullptr);
    // The one character after the digits is the separator, whatever it is ("2.5", "2,5").
    std::wstring rest = text.substr(digits + 1);
    // Blanks are trimmed because the length of the rest sets the divisor below.
    size_t first = rest.find_first_not_of(L" \t");
    size_t last = rest.find_last_not_of(L" \t");
    rest = first == std::wstring::npos ? std::wstring() : rest.substr(first, last - first + 1);
    double fraction = static_cast<double>(std::wcstoll(rest.c_str(), nullptr, 10));
    // Dividing by the number of characters keeps leading zeros meaningful: "12.050" gives 12 + 50
    // / 1000 = 12.05. Nothing after the separator gives 0 / 1, so "2." is 2.
    return integerPart + fraction / std::pow(10.0, static_cast<double>(rest.size()));
}

// ---- special folders -------------------------------------------------------------

bool GetAppDataDir(std::wstring& folder)
{
    wchar_t buf[MAX_PATH + 1] = {};
    // On failure the caller's folder is left as it was.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buf)))
        return false;
    folder = buf;
    return true;
}

std::wstring GetSystemDriveLetter()
{
    wchar_t buf[MAX_PATH + 1] = {};
    UINT n = GetSystemDirectoryW(buf, MAX_PATH);
    if (n == 0 || n > MAX_PATH)
        return std::wstring();
    // Only the letter, without a colon: "C:\Windows\System32" gives "C".
    return std::wstring(1, buf[0]);
}

std::wstring GetDocumentsDir()
{
    wchar_t buf[MAX_PATH + 1] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, buf)) && buf[0]) {
        wchar_t longPath[MAX_PATH + 1] = {};
        // Expands short 8.3 names. When that fails or the long form does not fit, the path is
        // returned as the shell gave it.
        DWORD n = GetLongPathNameW(buf, longPath, MAX_PATH);
        if (n > 0 && n <= MAX_PATH)
            return longPath;
        return buf;
    }
    return GetSystemDriveLetter() + L":\\PelwanDocument";
}

bool GetTempDir(std::wstring& folder)
{
    wchar_t buf[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH - 1, buf);
    // An empty folder, not the return value, tells the caller that no temporary path was obtained.
    folder = (n > 0 && n < MAX_PATH) ? std::wstring(buf, n) : std::wstring();
    // Trailing backslashes are removed, so callers add their own before a file name.
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    return true;
}

std::wstring TrimWhiteSpace(const std::wstring& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && iswspace(text[begin]))
        ++begin;
    // Stopping at begin covers text made only of white space: both ends meet and the result is
    // empty.
    while (end > begin && iswspace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}
