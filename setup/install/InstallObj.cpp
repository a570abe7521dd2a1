#include "setup/install/InstallObj.h"

#include "setup/common/RunningSuite.h"
#include "setup/common/SetupBrand.h"
#include "setup/install/InstallFolder.h"

#include <cstdio>

namespace SetupUtil {

ZInstallObj::ZInstallObj(const SetupContext& context, PayloadBytes payload)
    : context_(context), payload_(payload), payloadDepth_(LongestPayloadPath(payload))
{
    folderFailure_ = [](const std::wstring& folder) {
        wchar_t text[600];
        swprintf(text, 600, L"创建文件夹:%ls 失败", folder.c_str());
        MessageBoxW(nullptr, text, L"", MB_OK);
    };
}

ZInstallObj::~ZInstallObj()
{
    StopWorker();
}

RootCheck ZInstallObj::CheckRoot(const std::wstring& typed, std::wstring& root) const
{
    std::wstring checked;
    RootCheck check = CheckInstallRoot(typed, 1 + context_.brand.GetProjectName().size() + payloadDepth_, checked);
    if (check == RootCheck::Accepted)
        check = CheckInstallFolder(context_, checked + L"\\" + context_.brand.GetProjectName());
    if (check == RootCheck::Accepted)
        root = checked;
    return check;
}

bool ZInstallObj::StartInstall(const std::wstring& root, HWND target)
{
    std::wstring checked;
    if (!installDir_.empty() || !context_.brand.HasUsableNames() || CheckRoot(root, checked) != RootCheck::Accepted ||
        checked != root || !StartWorker())
        return false;
    installDir_ = root + L"\\" + context_.brand.GetProjectName();
    CReqPack request;
    request.command = InstallRequest;
    request.param1 = static_cast<int64_t>(reinterpret_cast<intptr_t>(target));
    request.text = installDir_;
    return PostRequest(request);
}

InstallFailure ZInstallObj::LastFailure() const
{
    std::lock_guard<std::mutex> hold(failureLock_);
    return failure_;
}

void ZInstallObj::Remember(const InstallFailure& failure)
{
    std::lock_guard<std::mutex> hold(failureLock_);
    failure_ = failure;
}

void ZInstallObj::Fail(HWND target, ExtractResult result, const std::wstring& path)
{
    Remember(InstallFailure{result, path});
    if (IsWindow(target))
        PostMessageW(target, InstallFailedMsg, static_cast<WPARAM>(result), 0);
}

void ZInstallObj::OnPackMsg(const CReqPack& request)
{
    if (request.command != InstallRequest)
        return;
    HWND target = request.TargetWindow();
    const std::wstring& folder = request.text;

    std::wstring preparedPath;
    ExtractResult prepared = PrepareInstallFolder(context_, folder, preparedPath);
    if (prepared != ExtractResult::Done) {
        Fail(target, prepared, preparedPath);
        return;
    }

    ToolRunner removalTools;
    RemovePreviousInstallation(context_, removalTools);
    // The old tools run from the folder about to be overwritten: let them finish first.
    removalTools.WaitForAll(toolWaitMs_);
    if (stepReport_)
        stepReport_(InstallStep::PreviousInstallationRemoved);
    // The driver and the notice program end on their own once the settings program is gone.
    WaitForFolderProgramsToEnd(folder, {L"PenCore.exe", L"PromoView.exe"}, programWaitMs_);

    std::wstring failedPath;
    ExtractOptions extract;
    extract.target = IsWindow(target) ? target : nullptr;
    extract.onFolderFailure = [&](const std::wstring& path) {
        failedPath = path;
        if (folderFailure_)
            folderFailure_(path);
    };
    extract.onFileFailure = [&](const std::wstring& path) { failedPath = path; };
    ExtractResult result = ExtractPayload(payload_, folder, context_.files, extract);
    if (result != ExtractResult::Done) {
        Fail(target, result, failedPath);
        return;
    }
    if (stepReport_)
        stepReport_(InstallStep::PayloadUnpacked);
    uint64_t compressed = 0, uncompressed = 0;
    GetPayloadInstalledSize(payload_, compressed, uncompressed);
    RegisterInstallation(context_, folder, options_, uncompressed, stepReport_);
    if (IsWindow(target))
        PostMessageW(target, InstallDoneMsg, 0, 0);
}

bool ZInstallObj::InstallDrivers()
{
    const InstallFailure failure = SetupUtil::InstallDrivers(context_, installDir_, driverTools_, stepReport_);
    if (failure.result == ExtractResult::Done)
        return true;
    Remember(failure);
    return false;
}

}  // namespace SetupUtil
