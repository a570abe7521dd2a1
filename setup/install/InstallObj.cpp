#include "setup/install/InstallObj.h"

#include "setup/common/SetupBrand.h"

#include <cstdio>

namespace SetupUtil {

ZInstallObj::ZInstallObj(const SetupContext& context, PayloadBytes payload) : context_(context), payload_(payload)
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

bool ZInstallObj::StartInstall(const std::wstring& root, HWND target)
{
    if (!StartWorker() || !installDir_.empty() || !context_.brand.HasUsableNames())
        return false;
    installDir_ = root + L"\\" + context_.brand.GetProjectName();
    CReqPack request;
    request.command = InstallRequest;
    request.param1 = static_cast<int64_t>(reinterpret_cast<intptr_t>(target));
    request.text = installDir_;
    return PostRequest(request);
}

void ZInstallObj::OnPackMsg(const CReqPack& request)
{
    if (request.command != InstallRequest)
        return;
    HWND target = request.TargetWindow();

    ToolRunner removalTools;
    RemovePreviousInstallation(context_, removalTools);
    // The old tools run from the folder about to be overwritten: let them finish first.
    removalTools.WaitForAll(toolWaitMs_);
    if (stepReport_)
        stepReport_(InstallStep::PreviousInstallationRemoved);

    ExtractOptions extract;
    extract.target = IsWindow(target) ? target : nullptr;
    extract.onFolderFailure = folderFailure_;
    ExtractResult result = ExtractPayload(payload_, request.text, extract);
    if (result != ExtractResult::Done) {
        if (IsWindow(target))
            PostMessageW(target, InstallFailedMsg, static_cast<WPARAM>(result), 0);
        return;
    }
    if (stepReport_)
        stepReport_(InstallStep::PayloadUnpacked);
    uint64_t compressed = 0, uncompressed = 0;
    GetPayloadInstalledSize(payload_, compressed, uncompressed);
    RegisterInstallation(context_, request.text, options_, uncompressed, stepReport_);
    if (IsWindow(target))
        PostMessageW(target, InstallDoneMsg, 0, 0);
}

void ZInstallObj::InstallDrivers()
{
    SetupUtil::InstallDrivers(context_, installDir_, driverTools_, stepReport_);
}

}  // namespace SetupUtil
