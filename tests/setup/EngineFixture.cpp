#include "EngineFixture.h"

#include "common/Handles.h"
#include "common/Util.h"
#include "setup/common/DriverPackages.h"
#include "setup/install/InstallSteps.h"

using namespace SetupUtil;

EngineFixture::EngineFixture()
{
    places = MakeTestPlaces(dir.Path());
    log = dir.File(L"tools.log");
}

void EngineFixture::TearDown()
{
    DeleteKeyInView(HKEY_LOCAL_MACHINE, UninstallKeyName(), KEY_WOW64_32KEY);
    DeleteKeyInView(HKEY_LOCAL_MACHINE, InstallPathKeyName(), KEY_WOW64_64KEY);
    RegistryKey run;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, run.Put()) == ERROR_SUCCESS)
        RegDeleteValueW(run.Get(), brand.GetProjectName().c_str());
}

std::wstring EngineFixture::UninstallKeyName() const
{
    return UninstallKey(brand);
}

std::wstring EngineFixture::InstallPathKeyName() const
{
    return InstallPathKey(brand);
}

bool EngineFixture::WaitForToolRecords(size_t count, DWORD timeoutMs) const
{
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (ReadToolRecords(log).size() < count) {
        if (GetTickCount64() > deadline)
            return false;
        Sleep(20);
    }
    return true;
}

bool EngineFixture::Install(std::wstring& folder, size_t expectedToolRecords)
{
    size_t before = ReadToolRecords(log).size();
    ToolEnvironment tools(log);
    EngineMessages sink;
    ZInstallObj engine(context, PayloadBytes{TestPayload().data(), TestPayload().size()});
    engine.Options().taskbarPin = false;  // as the wizard sets it
    if (!engine.StartInstall(places.DefaultInstallRoot(), sink.Window()) || !sink.WaitFor(InstallDoneMsg, 60000))
        return false;
    folder = engine.GetInstallDir();
    if (!engine.InstallDrivers())
        return false;
    return WaitForToolRecords(before + expectedToolRecords);
}

std::vector<FileItem> EngineFixture::InstalledPayloadFiles() const
{
    std::vector<FileItem> out;
    for (const ZipItem& item : ReadZip(TestPayload())) {
        if (item.folder || item.name.rfind("x64/", 0) == 0 || item.name.rfind("x86/", 0) == 0)
            continue;
        std::wstring path = Utf8ToWide(item.name);
        for (wchar_t& c : path)
            if (c == L'/')
                c = L'\\';
        out.push_back({path, item.bytes});
    }
    std::sort(out.begin(), out.end(),
              [](const FileItem& a, const FileItem& b) { return _wcsicmp(a.path.c_str(), b.path.c_str()) < 0; });
    return out;
}
