#include "SetupTestSupport.h"

#include "common/Handles.h"
#include "common/Util.h"
#include "setup/common/MemoryZip.h"
#include "setup/common/ProtectedFolder.h"
#include "setup/common/ScopedHandles.h"
#include "setup/common/SetupFiles.h"
#include "setup/install/InstallObj.h"
#include "setup/install/PayloadExtract.h"
#include "setup/uninstall/UninstallObj.h"
#include "support/PeerProcess.h"

#include <zip.h>

#include <sddl.h>

#include <algorithm>
#include <cwctype>
#include <sstream>

using namespace SetupUtil;

SetupBrand MakeBrand(const std::wstring& brandWord, const std::wstring& project, const std::wstring& display)
{
    Json::Value doc(Json::objectValue);
    doc["BrandName"] = WideToUtf8(brandWord);
    doc["ProjectName"] = WideToUtf8(project);
    doc["RegDisplayVersion"] = "9.8.7.6";
    doc["Publisher"] = "Test Publisher";
    doc["DisplayName"] = WideToUtf8(display);
    SetupBrand brand;
    brand.LoadText(Json::FastWriter().write(doc).c_str());
    return brand;
}

SetupBrand MakeTestBrand(const std::wstring& base)
{
    std::wstring project = UniqueName(base);
    return MakeBrand(project + L"Brand", project, project + L" Display");
}

SetupPlaces MakeTestPlaces(const std::wstring& root)
{
    SetupPlaces places;
    places.windowsDir = root + L"\\Windows";
    places.systemDir = places.windowsDir + L"\\System32";
    places.desktopDir = root + L"\\Desktop";
    places.commonDesktopDir = root + L"\\CommonDesktop";
    places.commonProgramsDir = root + L"\\Programs";
    places.roamingDir = root + L"\\Roaming";
    places.documentsDir = root + L"\\Documents";
    places.programFilesDir = root + L"\\Program Files";
    places.tempDir = root + L"\\Temp";
    places.is64BitSystem = true;
    places.osMajor = 10;
    for (const std::wstring& f : {places.windowsDir, places.systemDir, places.windowsDir + L"\\SysWOW64",
                                  places.desktopDir, places.commonDesktopDir, places.commonProgramsDir,
                                  places.roamingDir, places.documentsDir, places.programFilesDir, places.tempDir})
        CreateDirectoryChain(f);
    return places;
}

std::wstring TestPayloadPath()
{
    return GetModuleDir() + L"\\fixtures\\setup_payload.zip";
}

const std::vector<uint8_t>& TestPayload()
{
    static std::vector<uint8_t> bytes;
    if (bytes.empty())
        ReadFileBytes(TestPayloadPath(), bytes);
    return bytes;
}

// ---- TestFiles ------------------------------------------------------------------------------

namespace {

std::wstring LowerPath(std::wstring path)
{
    for (wchar_t& c : path)
        c = static_cast<wchar_t>(towlower(c));
    return path;
}

std::wstring AccountName(PSID sid)
{
    struct Known {
        WELL_KNOWN_SID_TYPE type;
        const wchar_t* name;
    } const known[] = {{WinLocalSystemSid, L"SYSTEM"},
                       {WinBuiltinAdministratorsSid, L"Administrators"},
                       {WinBuiltinUsersSid, L"Users"},
                       {WinWorldSid, L"Everyone"},
                       {WinAuthenticatedUserSid, L"Authenticated Users"},
                       {WinInteractiveSid, L"Interactive"},
                       {WinCreatorOwnerSid, L"Creator Owner"}};
    for (const Known& k : known) {
        if (IsWellKnownSid(sid, k.type))
            return k.name;
    }
    LPWSTR text = nullptr;
    std::wstring out = ConvertSidToStringSidW(sid, &text) ? text : L"?";
    LocalFree(text);
    return out;
}

}  // namespace

std::wstring TestFiles::Key(const std::wstring& path)
{
    return LowerPath(GetLongPath(path));
}

bool TestFiles::LookIsLink(const std::wstring& key) const
{
    std::lock_guard<std::mutex> hold(lock_);
    int looks = ++looks_[key];
    return links_.count(key) || (swapped_.count(key) && looks > 1);
}

DWORD TestFiles::Attributes(const std::wstring& path) const
{
    DWORD attributes = SystemFiles::Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return attributes;
    const std::wstring key = Key(path);
    if (LookIsLink(key))
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    return attributes;
}

OpenedEntry TestFiles::Open(const std::wstring& path, EntryUse use) const
{
    OpenedEntry entry = SystemFiles::Open(path, use);
    if (entry.Kind() == EntryKind::Missing)
        return entry;
    if (LookIsLink(Key(path)))
        return OpenedEntry(entry.Path(), EntryKind::Link, entry.ReleaseHandle());
    return entry;
}

bool TestFiles::CreateFolder(const std::wstring& folder, PSECURITY_DESCRIPTOR security) const
{
    Record(secured_, folder, security, true, EntryKind::Folder);
    if (refuseCreation_) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (!SystemFiles::CreateFolder(folder, security))
        return false;
    Keep(folder, security);
    return true;
}

OpenedEntry TestFiles::CreateNewFile(const std::wstring& path, PSECURITY_DESCRIPTOR security) const
{
    Record(madeFiles_, path, security, true, EntryKind::File);
    return SystemFiles::CreateNewFile(path, security);
}

LocalMemory TestFiles::Security(const OpenedEntry& entry) const
{
    std::wstring sddl = kProtectedFolderSecurity;
    {
        std::lock_guard<std::mutex> hold(lock_);
        auto found = security_.find(Key(entry.Path()));
        if (found != security_.end())
            sddl = found->second;
    }
    return SecurityFromText(sddl.c_str());
}

DWORD TestFiles::SetSecurity(const OpenedEntry& entry, PSECURITY_DESCRIPTOR security) const
{
    Record(secured_, entry.Path(), security, false, entry.Kind());
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (securityError_ != ERROR_SUCCESS && (refusedEntry_.empty() || refusedEntry_ == Key(entry.Path())))
            return securityError_;
    }
    DWORD error = SystemFiles::SetSecurity(entry, security);
    if (error == ERROR_SUCCESS)
        Keep(entry.Path(), security);
    return error;
}

void TestFiles::Record(std::vector<Secured>& list, const std::wstring& path, PSECURITY_DESCRIPTOR security,
                       bool created, EntryKind kind) const
{
    LPWSTR text = nullptr;
    std::wstring sddl;
    if (security && ConvertSecurityDescriptorToStringSecurityDescriptorW(
                        security, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text,
                        nullptr))
        sddl = text;
    LocalFree(text);
    std::lock_guard<std::mutex> hold(lock_);
    list.push_back({path, sddl, created, kind});
}

void TestFiles::Keep(const std::wstring& path, PSECURITY_DESCRIPTOR security) const
{
    LPWSTR text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(
            security, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr))
        return;
    std::lock_guard<std::mutex> hold(lock_);
    security_[Key(path)] = text;
    LocalFree(text);
}

void TestFiles::ReportAsLink(const std::wstring& path)
{
    std::lock_guard<std::mutex> hold(lock_);
    links_.insert(Key(path));
}

void TestFiles::SwapInLinkAfterFirstLook(const std::wstring& path)
{
    std::lock_guard<std::mutex> hold(lock_);
    swapped_.insert(Key(path));
}

bool TestFiles::CopyOver(const std::wstring& source, const std::wstring& target) const
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (inUse_.count(Key(target))) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return false;
        }
    }
    return SystemFiles::CopyOver(source, target);
}

bool TestFiles::MoveAtRestart(const std::wstring& source, const std::wstring& target) const
{
    if (refuseRestartMoves_) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    std::lock_guard<std::mutex> hold(lock_);
    restartMoves_.push_back({GetLongPath(source), target.empty() ? target : GetLongPath(target)});
    return true;
}

void TestFiles::HoldInUse(const std::wstring& path)
{
    std::lock_guard<std::mutex> hold(lock_);
    inUse_.insert(Key(path));
}

void TestFiles::LetGo(const std::wstring& path)
{
    std::lock_guard<std::mutex> hold(lock_);
    inUse_.erase(Key(path));
}

std::vector<TestFiles::RestartMove> TestFiles::RestartMoves() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return restartMoves_;
}

void TestFiles::ReportSecurity(const std::wstring& path, const std::wstring& sddl)
{
    std::lock_guard<std::mutex> hold(lock_);
    security_[Key(path)] = sddl;
}

void TestFiles::RefuseAccessLists(DWORD error, const std::wstring& path)
{
    std::lock_guard<std::mutex> hold(lock_);
    securityError_ = error;
    refusedEntry_ = path.empty() ? std::wstring() : Key(path);
}

std::vector<TestFiles::Secured> TestFiles::SecuredFolders() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return secured_;
}

std::vector<TestFiles::Secured> TestFiles::MadeFiles() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return madeFiles_;
}

int TestFiles::Looks(const std::wstring& path) const
{
    std::lock_guard<std::mutex> hold(lock_);
    auto found = looks_.find(Key(path));
    return found == looks_.end() ? 0 : found->second;
}

AccessList ReadAccessList(const std::wstring& sddl)
{
    AccessList list;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd, nullptr))
        return list;
    LocalMemory owned(sd);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    if (!GetSecurityDescriptorControl(sd, &control, &revision) ||
        !GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted) || !present || !dacl ||
        !GetSecurityDescriptorOwner(sd, &owner, &defaulted))
        return list;
    list.owner = owner ? AccountName(owner) : std::wstring();
    list.isProtected = (control & SE_DACL_PROTECTED) != 0;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace))
            return list;
        auto* header = static_cast<ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_DENIED_ACE_TYPE)
            return list;  // (only allow and deny entries are expected)
        auto* entry = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        list.entries.push_back({AccountName(&entry->SidStart), header->AceType == ACCESS_ALLOWED_ACE_TYPE,
                                entry->Mask, header->AceFlags});
    }
    list.valid = true;
    return list;
}

// ---- EngineMessages ------------------------------------------------------------------------

EngineMessages::EngineMessages()
    : MessageRecorder({InstallProgressMsg, InstallDoneMsg, InstallFailedMsg, UninstallProgressMsg, UninstallDoneMsg,
                       UninstallFailedMsg},
                      false)
{
}

std::vector<RecordedMessage> EngineMessages::Of(UINT message) const
{
    std::vector<RecordedMessage> out;
    for (const RecordedMessage& m : Messages()) {
        if (m.msg == message)
            out.push_back(m);
    }
    return out;
}

// ---- tool records ------------------------------------------------------------------------

uint64_t ToolRecord::launched() const
{
    return _wcsicmp(parent.c_str(), L"cmd.exe") == 0 ? parentStart : start;
}

std::vector<ToolRecord> ReadToolRecords(const std::wstring& log)
{
    std::vector<ToolRecord> out;
    std::string text = ReadWholeFile(log);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        size_t start = 0;
        for (;;) {
            size_t tab = line.find('\t', start);
            f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        if (f.size() < 7)
            continue;
        ToolRecord r;
        r.exe = Utf8ToWide(f[0]);
        r.args = Utf8ToWide(f[1]);
        r.folder = Utf8ToWide(f[2]);
        r.start = strtoull(f[3].c_str(), nullptr, 10);
        r.parent = Utf8ToWide(f[4]);
        r.parentStart = strtoull(f[5].c_str(), nullptr, 10);
        r.end = strtoull(f[6].c_str(), nullptr, 10);
        if (f.size() > 7)
            r.path = Utf8ToWide(f[7]);
        out.push_back(r);
    }
    return out;
}

std::vector<ToolRecord> InLaunchOrder(std::vector<ToolRecord> records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const ToolRecord& a, const ToolRecord& b) { return a.launched() < b.launched(); });
    return records;
}

ToolEnvironment::ToolEnvironment(const std::wstring& log, DWORD delayMs, const std::wstring& neverEndingTool)
{
    SetEnvironmentVariableW(L"NORVEX_TOOL_LOG", log.c_str());
    SetEnvironmentVariableW(L"NORVEX_TOOL_DELAY_MS", delayMs ? std::to_wstring(delayMs).c_str() : nullptr);
    SetEnvironmentVariableW(L"NORVEX_TOOL_HOLD", neverEndingTool.empty() ? nullptr : neverEndingTool.c_str());
}

ToolEnvironment::~ToolEnvironment()
{
    SetEnvironmentVariableW(L"NORVEX_TOOL_LOG", nullptr);
    SetEnvironmentVariableW(L"NORVEX_TOOL_DELAY_MS", nullptr);
    SetEnvironmentVariableW(L"NORVEX_TOOL_HOLD", nullptr);
}

// ---- registry ------------------------------------------------------------------------------

std::wstring RegValue::Text() const
{
    std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

DWORD RegValue::Dword() const
{
    DWORD v = 0;
    if (data.size() >= sizeof(v))
        memcpy(&v, data.data(), sizeof(v));
    return v;
}

RegValue ReadValueInView(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view)
{
    RegValue value;
    RegistryKey k;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, k.Put()) != ERROR_SUCCESS)
        return value;
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(k.Get(), name.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS) {
        value.data.resize(bytes);
        if (RegQueryValueExW(k.Get(), name.c_str(), nullptr, &type, value.data.data(), &bytes) == ERROR_SUCCESS) {
            value.found = true;
            value.type = type;
            value.data.resize(bytes);
        }
    }
    return value;
}

bool KeyExistsInView(HKEY root, const std::wstring& key, REGSAM view)
{
    RegistryKey k;
    return RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, k.Put()) == ERROR_SUCCESS;
}

void DeleteKeyInView(HKEY root, const std::wstring& key, REGSAM view)
{
    {
        RegistryKey k;
        if (RegOpenKeyExW(root, key.c_str(), 0, KEY_ALL_ACCESS | view, k.Put()) == ERROR_SUCCESS)
            RegDeleteTreeW(k.Get(), nullptr);
    }
    RegDeleteKeyExW(root, key.c_str(), view, 0);
}

// ---- files and archives -------------------------------------------------------------------------

static void Walk(const std::wstring& root, const std::wstring& rel, std::vector<FileItem>* files,
                 std::vector<std::wstring>* folders)
{
    WIN32_FIND_DATAW fd;
    std::wstring base = rel.empty() ? root : root + L"\\" + rel;
    FindHandle find(FindFirstFileW((base + L"\\*").c_str(), &fd));
    if (!find)
        return;
    do {
        std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..")
            continue;
        std::wstring r = rel.empty() ? name : rel + L"\\" + name;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (folders)
                folders->push_back(r);
            Walk(root, r, files, folders);
        } else if (files) {
            files->push_back({r, ReadWholeFile(root + L"\\" + r)});
        }
    } while (FindNextFileW(find.Get(), &fd));
}

std::vector<FileItem> ListFiles(const std::wstring& folder)
{
    std::vector<FileItem> out;
    Walk(folder, L"", &out, nullptr);
    std::sort(out.begin(), out.end(),
              [](const FileItem& a, const FileItem& b) { return _wcsicmp(a.path.c_str(), b.path.c_str()) < 0; });
    return out;
}

std::vector<std::wstring> ListFolders(const std::wstring& folder)
{
    std::vector<std::wstring> out;
    Walk(folder, L"", nullptr, &out);
    std::sort(out.begin(), out.end(),
              [](const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) < 0; });
    return out;
}

std::vector<ZipItem> ReadZip(const std::vector<uint8_t>& archive)
{
    std::vector<ZipItem> out;
    MemoryZip zip;
    if (!zip.Open(archive.data(), archive.size()))
        return out;
    for (bool more = zip.First(); more; more = zip.Next()) {
        ZipEntryInfo info;
        zip.CurrentInfo(info);
        ZipItem item;
        item.name = info.name;
        item.folder = info.isFolder;
        if (!info.isFolder) {
            std::vector<uint8_t> bytes;
            zip.ReadCurrent(bytes);
            item.bytes.assign(bytes.begin(), bytes.end());
        }
        out.push_back(item);
    }
    return out;
}

std::vector<uint8_t> MakeZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    TempDir dir(L"zip");
    std::string path = WideToAnsi(dir.File(L"a.zip"));
    zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    for (const auto& e : entries) {
        zip_fileinfo info = {};
        bool folder = !e.first.empty() && e.first.back() == '/';
        info.external_fa = folder ? 0x10 : 0x20;
        zipOpenNewFileInZip64(z, e.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, folder ? 0 : Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0);
        if (!e.second.empty())
            zipWriteInFileInZip(z, e.second.data(), static_cast<unsigned>(e.second.size()));
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
    std::vector<uint8_t> bytes;
    ReadFileBytes(dir.File(L"a.zip"), bytes);
    return bytes;
}
