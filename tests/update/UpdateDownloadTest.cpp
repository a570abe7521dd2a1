// The update path end to end against the local server: the announced package is
// downloaded with progress into a private folder and started only after the signature
// check passes, with the checked file held against change; what a description may not
// choose is refused; exit cancels a running download.
#include "settings/core/UpdateObj.h"
#include "settings/core/UpdateUser.h"

#include "UpdateTestUtil.h"
#include "common/BrandConfig.h"
#include "common/Util.h"
#include "support/ArchiveFlag.h"
#include "support/BusRecorder.h"
#include "support/Wait.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <aclapi.h>

#include <memory>

namespace {

using namespace update_test;
const UINT kProgress = ZUpdateObj::kMsgProgress;
const UINT kSucceeded = ZUpdateObj::kMsgSucceeded;
const UINT kFailed = ZUpdateObj::kMsgFailed;

// Accepts or refuses as told, and remembers what it was shown.
class FakeVerifier : public IPackageVerifier {
public:
    explicit FakeVerifier(PackageTrust answer) : answer_(answer) {}
    PackageTrust Verify(HANDLE file, const std::wstring& path) override
    {
        ++calls;
        path_ = path;
        handleValid = GetFileType(file) == FILE_TYPE_DISK;
        return answer_;
    }
    int calls = 0;
    std::wstring path_;
    bool handleValid = false;

private:
    PackageTrust answer_;
};

// Instead of starting the package: records the path and tries to change the file, which
// must fail while the checked file is held.
class RecordingOpener : public IPackageOpener {
public:
    bool Open(const std::wstring& path) override
    {
        opened.push_back(path);
        HANDLE w = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        writeRefused = w == INVALID_HANDLE_VALUE;
        if (w != INVALID_HANDLE_VALUE)
            CloseHandle(w);
        deleteRefused = !DeleteFileW(path.c_str());
        renameRefused = !MoveFileW(path.c_str(), (path + L".swapped").c_str());
        // A program starts from the file: reading it stays possible.
        HANDLE r = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               0, nullptr);
        readAllowed = r != INVALID_HANDLE_VALUE;
        if (r != INVALID_HANDLE_VALUE)
            CloseHandle(r);
        return true;
    }
    std::vector<std::wstring> opened;
    bool writeRefused = false, deleteRefused = false, renameRefused = false, readAllowed = false;
};

std::string PackageBytes()
{
    return ReadWholeFile(PeerExePath(L"peer_sleeper"));
}

class UpdateDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        package_ = PackageBytes();
        ASSERT_FALSE(package_.empty());
        ASSERT_TRUE(server_.Start(package_, "2.0.0.0", L"/pkg/NorvexSetup.exe?build=7#top"));
    }
    void TearDown() override { SetBrandConfig(Json::Value()); }

    UpdateDownloadSettings Settings(IPackageVerifier* verifier = nullptr)
    {
        UpdateDownloadSettings s;
        s.allowLoopbackHttp = true;
        s.packageParent = parent_.Path();
        s.fetch.timeoutMs = 5000;
        s.verifier = verifier;
        s.opener = &opener_;
        return s;
    }
    size_t PackageRequests() const { return server_.PackageRequests(); }

    std::string package_;
    update_test::UpdateService server_;
    TempDir parent_{L"upd"};
    RecordingOpener opener_;
    MessageRecorder messages_{{kProgress, kSucceeded, kFailed}, false};
};

TEST_F(UpdateDownloadTest, AnnouncedPackageIsDownloadedCheckedAndStarted)
{
    // The check announces the package ...
    const std::wstring address = update_test::AnnouncedPackage(1);
    ASSERT_FALSE(address.empty());

    // ... which downloads with progress ...
    FakeVerifier verifier(PackageTrust::Trusted);
    auto update = std::make_unique<ZUpdateObj>(Settings(&verifier));
    update->QueueDownload(address, messages_.Window());
    ASSERT_TRUE(messages_.WaitFor(kSucceeded, 30000));
    EXPECT_EQ(0u, messages_.Count(kFailed));
    WPARAM last = 0;
    for (const auto& e : messages_.Messages()) {
        if (e.msg != kProgress)
            continue;
        EXPECT_EQ(0, e.lParam);
        EXPECT_GE(e.wParam, last);
        last = e.wParam;
    }
    EXPECT_EQ(100u, last);

    // ... into a fresh private folder, under its plain name, without query or fragment.
    const std::wstring path = update->PackagePath();
    const std::wstring folder = GetParentDir(path);
    EXPECT_EQ(L"NorvexSetup.exe", GetFileNameOfPath(path));
    EXPECT_EQ(parent_.Path(), GetParentDir(folder));
    EXPECT_EQ(0u, GetFileNameOfPath(folder).find(L"NorvexUpdate-"));
    EXPECT_GE(GetFileNameOfPath(folder).size(), 13u + 32u);
    EXPECT_EQ(std::vector<std::wstring>{L"NorvexSetup.exe"}, ListFolder(folder));
    EXPECT_TRUE(ReadWholeFile(path) == package_);
    EXPECT_EQ("/pkg/NorvexSetup.exe?build=7", server_.Requests().back().target);

    // Its access list is its own (nothing inherited): the user and the system.
    PSECURITY_DESCRIPTOR sd = nullptr;
    PACL dacl = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                                   nullptr, &dacl, nullptr, &sd));
    ASSERT_NE(nullptr, dacl);
    EXPECT_EQ(2, dacl->AceCount);
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACE_HEADER* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
        EXPECT_EQ(ACCESS_ALLOWED_ACE_TYPE, ace->AceType);
        EXPECT_EQ(0, ace->AceFlags & INHERITED_ACE);
    }
    LocalFree(sd);

    // Installing checks the signature, then starts exactly that file while holding it.
    EXPECT_EQ(ZUpdateObj::InstallResult::Opened, update->InstallPackage());
    EXPECT_EQ(1, verifier.calls);
    EXPECT_TRUE(verifier.handleValid);
    EXPECT_EQ(path, verifier.path_);
    EXPECT_EQ(std::vector<std::wstring>{path}, opener_.opened);
    EXPECT_TRUE(opener_.writeRefused);
    EXPECT_TRUE(opener_.deleteRefused);
    EXPECT_TRUE(opener_.renameRefused);
    EXPECT_TRUE(opener_.readAllowed);
    EXPECT_TRUE(ReadWholeFile(path) == package_);

    // A started package stays when the dialog goes.
    update.reset();
    EXPECT_TRUE(ReadWholeFile(path) == package_);
}

TEST_F(UpdateDownloadTest, RefusedSignatureStartsNothing)
{
    for (PackageTrust refusal : {PackageTrust::Unsigned, PackageTrust::Untrusted, PackageTrust::WrongSigner}) {
        FakeVerifier verifier(refusal);
        ZUpdateObj update(Settings(&verifier));
        messages_.Clear();
        update.QueueDownload(server_.Url(L"/pkg/NorvexSetup.exe"), messages_.Window());
        ASSERT_TRUE(messages_.WaitFor(kSucceeded, 30000));
        EXPECT_EQ(ZUpdateObj::InstallResult::NotTrusted, update.InstallPackage());
        EXPECT_EQ(1, verifier.calls);
    }
    EXPECT_TRUE(opener_.opened.empty());
    // Packages never started are removed with their folders.
    EXPECT_TRUE(ListFolder(parent_.Path()).empty());
}

TEST_F(UpdateDownloadTest, RealSignatureCheckRefusesTheUnsignedPackage)
{
    ZUpdateObj update(Settings());  // the system's check, against "Norvex Test Signer"
    update.QueueDownload(server_.Url(L"/pkg/NorvexSetup.exe"), messages_.Window());
    ASSERT_TRUE(messages_.WaitFor(kSucceeded, 30000));
    EXPECT_EQ(ZUpdateObj::InstallResult::NotTrusted, update.InstallPackage());
    EXPECT_TRUE(opener_.opened.empty());
}

// A backup program that saved the downloaded package cleared its archive attribute: it is
// the package all the same.
TEST_F(UpdateDownloadTest, APackageWithoutTheArchiveAttributeIsStillThePackage)
{
    FakeVerifier verifier(PackageTrust::Trusted);
    ZUpdateObj update(Settings(&verifier));
    update.QueueDownload(server_.Url(L"/pkg/NorvexSetup.exe"), messages_.Window());
    ASSERT_TRUE(messages_.WaitFor(kSucceeded, 30000));
    ArchiveFlagCleared backup;
    ASSERT_TRUE(backup.Clear(update.PackagePath()));
    ASSERT_TRUE(ArchiveFlagCleared::LooksCleared(update.PackagePath()));
    EXPECT_EQ(ZUpdateObj::InstallResult::Opened, update.InstallPackage());
    EXPECT_EQ(std::vector<std::wstring>{update.PackagePath()}, opener_.opened);
}

TEST_F(UpdateDownloadTest, AddressesAndNamesADescriptionMayNotChoose)
{
    struct Case {
        const char* what;
        std::wstring address;
        bool allowLoopback;
    } cases[] = {
        {"plain http in the program", server_.Url(L"/pkg/NorvexSetup.exe"), false},
        {"plain http elsewhere", L"http://dl.example.invalid/pkg/NorvexSetup.exe", true},
        {"not a program", server_.Url(L"/pkg/NorvexSetup.msi"), true},
        {"no file name", server_.Url(L"/pkg/"), true},
        {"escaped separators", server_.Url(L"/pkg/..%5CNorvexSetup.exe"), true},
        {"device name", server_.Url(L"/pkg/CON.exe"), true},
        {"file address", L"file:///C:/windows/notepad.exe", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateDownloadSettings s = Settings();
        s.allowLoopbackHttp = c.allowLoopback;
        ZUpdateObj update(s);
        messages_.Clear();
        update.QueueDownload(c.address, messages_.Window());
        ASSERT_TRUE(messages_.WaitFor(kFailed, 30000));
        EXPECT_EQ(0u, messages_.Count(kSucceeded));
        EXPECT_EQ(ZUpdateObj::InstallResult::NoPackage, update.InstallPackage());
    }
    EXPECT_EQ(0u, PackageRequests());
    EXPECT_TRUE(ListFolder(parent_.Path()).empty());
}

TEST_F(UpdateDownloadTest, FailedDownloadCanBeRetried)
{
    server_.failuresLeft = 2;  // both request paths fail once
    FakeVerifier verifier(PackageTrust::Trusted);
    ZUpdateObj update(Settings(&verifier));
    update.QueueDownload(server_.Url(L"/pkg/NorvexSetup.exe"), messages_.Window());
    ASSERT_TRUE(messages_.WaitFor(kFailed, 30000));
    EXPECT_EQ(L"", update.PackagePath());
    EXPECT_EQ(ZUpdateObj::InstallResult::NoPackage, update.InstallPackage());

    update.QueueDownload(server_.Url(L"/pkg/NorvexSetup.exe"), messages_.Window());
    ASSERT_TRUE(messages_.WaitFor(kSucceeded, 30000));
    EXPECT_TRUE(ReadWholeFile(update.PackagePath()) == package_);
    EXPECT_EQ(ZUpdateObj::InstallResult::Opened, update.InstallPackage());
}

// The description's "Size" bounds the download: the package as announced arrives, one
// byte more than announced fails; a description without a usable size leaves only the
// ceiling.
TEST_F(UpdateDownloadTest, PackageIsNoLargerThanTheDescriptionAnnounces)
{
    struct Case {
        const char* what;
        int64_t announced;  // -1: the package's own size
        bool arrives;
    } cases[] = {
        {"announced as it is", -1, true},
        {"announced a byte smaller", static_cast<int64_t>(package_.size()) - 1, false},
        {"announced far smaller", 1000, false},
        {"no usable size", 0, true},
    };
    FakeVerifier verifier(PackageTrust::Trusted);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server_.announcedSize = c.announced;
        const Announcement announced = AnnouncedUpdate(3);
        ASSERT_FALSE(announced.address.empty());
        EXPECT_EQ(c.announced < 0 ? static_cast<int64_t>(package_.size()) : c.announced, announced.size);

        messages_.Clear();
        ZUpdateObj update(Settings(&verifier));
        update.QueueDownload(announced.address, messages_.Window(), announced.size);
        ASSERT_TRUE(PumpUntil([this] { return messages_.Count(kSucceeded) + messages_.Count(kFailed) > 0; }, 30000));
        EXPECT_EQ(c.arrives ? 1u : 0u, messages_.Count(kSucceeded));
        if (c.arrives) {
            EXPECT_TRUE(ReadWholeFile(update.PackagePath()) == package_);
        } else {
            EXPECT_EQ(L"", update.PackagePath());
            EXPECT_EQ(ZUpdateObj::InstallResult::NoPackage, update.InstallPackage());
        }
    }
}

TEST_F(UpdateDownloadTest, CancelAndExitEndARunningDownloadAtOnce)
{
    server_.stall = true;  // a third of the package, then nothing until the server stops
    auto somePercent = [this] {
        for (const auto& e : messages_.Messages()) {
            if (e.msg == kProgress && e.lParam == 0 && e.wParam > 0 && e.wParam < 100)
                return true;
        }
        return false;
    };
    UpdateDownloadSettings s = Settings();
    s.fetch.timeoutMs = 600000;  // only cancellation can end these downloads

    // Cancelled (device removed): the dialog hears of the failure.
    ZUpdateObj cancelled(s);
    cancelled.QueueDownload(server_.Url(L"/pkg/NorvexSetup.exe"), messages_.Window());
    ASSERT_TRUE(PumpUntil(somePercent, 30000));
    cancelled.CancelDownload();
    ASSERT_TRUE(messages_.WaitFor(kFailed, 30000));
    EXPECT_EQ(0u, messages_.Count(kSucceeded));

    // Program exit: destroying the object during the download returns.
    messages_.Clear();
    auto exiting = std::make_unique<ZUpdateObj>(s);
    exiting->QueueDownload(server_.Url(L"/pkg/Other.exe"), messages_.Window());
    ASSERT_TRUE(PumpUntil(somePercent, 30000));
    exiting.reset();
    PumpPending();
    EXPECT_EQ(0u, messages_.Count(kSucceeded));
}

TEST(UpdateProgressTest, PercentNeverDividesByZeroOrOverflows)
{
    struct Case {
        unsigned int done, total, percent;
    } cases[] = {
        {0, 0, 100},
        {5, 0, 100},
        {0, 1000, 0},
        {999, 1000, 99},
        {1000, 1000, 100},
        {1001, 1000, 100},
        {50000000, 100000000, 50},  // past 42 MB: no 32-bit overflow
        {4000000000u, 4000000001u, 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.percent, ZUpdateObj::PercentOf(c.done, c.total)) << c.done << "/" << c.total;
}

}  // namespace
