#include "settings/core/RunningPrograms.h"

#include "settings/core/ProfileList.h"

#include "common/Util.h"

#include <set>
#include <utility>

namespace {

std::wstring LowerCase(std::wstring text)
{
    if (!text.empty())
        CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

}  // namespace

bool IsOfferedProgram(const std::wstring& exeName, const std::wstring& imagePath, const std::wstring& ownFolder)
{
    if (exeName.empty() || exeName.find(L"svchost.exe") != std::wstring::npos ||
        exeName.find(L".exe") == std::wstring::npos || imagePath.empty())
        return false;
    // Inside the own folder: the folder followed by a backslash, so that a neighbour
    // folder whose name merely begins the same (C:\Norvex and C:\NorvexTools) stays.
    std::wstring folder = LowerCase(ownFolder);
    if (folder.empty())
        return true;
    if (folder.back() != L'\\')
        folder.push_back(L'\\');
    return LowerCase(imagePath).compare(0, folder.size(), folder) != 0;
}

std::vector<std::wstring> ListRunningProgramPaths(const std::wstring& ownFolder)
{
    std::set<std::wstring> paths;
    for (const ProcessEntry& process : ListProcesses()) {
        if (process.exeName.empty())
            continue;
        const std::wstring path = GetProcessImagePath(process.pid);
        if (IsOfferedProgram(process.exeName, path, ownFolder))
            paths.insert(path);
    }
    return std::vector<std::wstring>(paths.begin(), paths.end());
}

std::vector<RunningProgram> ListRunningPrograms(const std::wstring& ownFolder)
{
    std::vector<RunningProgram> programs;
    for (const std::wstring& path : ListRunningProgramPaths(ownFolder)) {
        AppIcon icon = ExtractAppIcon(path);
        if (!icon)
            continue;
        RunningProgram program;
        program.path = path;
        program.name = AppDisplayName(path);
        program.icon = std::move(icon);
        programs.push_back(std::move(program));
    }
    return programs;
}
