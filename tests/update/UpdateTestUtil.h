#pragma once
// Shared pieces of the update tests: an update description and the update service on the
// local server.
#include "settings/core/UpdateUser.h"

#include "common/BrandConfig.h"
#include "common/Util.h"
#include "support/BusRecorder.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace update_test {

// A description announcing `version` with its package at `packageUrl` of `size` bytes.
inline std::string Description(const std::string& version, const std::string& lowest, const std::string& packageUrl,
                               const std::string& size = "1000")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<UpdateInfo>\n"
           "  <Header Version=\"" +
           version + "\" LowestVersion=\"" + lowest +
           "\" UpdateType=\"1\"/>\n"
           "  <SetupPackURL URL=\"" +
           packageUrl + "\" Size=\"" + size +
           "\"/>\n"
           "  <UpdateDescribeList><Describe Value=\"fixes\"/></UpdateDescribeList>\n"
           "</UpdateInfo>\n";
}

struct NoProxyEnvironment : ::testing::Environment {
    void SetUp() override { ClearProxyEnvironment(); }
};

// What the program's update check (on a worker of its own) announced for the sender: the
// package address (empty when it announced none) and the package's size.
struct Announcement {
    std::wstring address;
    int64_t size = 0;
};
inline Announcement AnnouncedUpdate(int32_t sender)
{
    settings::ZUser user;
    BusRecorder bus;
    user.RequestUpdateCheck(sender, L"");
    if (!bus.WaitFor(L"AppNeedUpdate", 1, 30000))
        return Announcement();
    const Json::Value announced = bus.Named(L"AppNeedUpdate").back().param;
    return Announcement{Utf8ToWide(announced["DownURL"].asString()), announced["Size"].asInt64()};
}
inline std::wstring AnnouncedPackage(int32_t sender)
{
    return AnnouncedUpdate(sender).address;
}

// The vendor's update service on the local server: "/update.xml" announces `version`
// (lowest 1.0.0.0) with its package at `packageTarget`, and every path under "/pkg/"
// serves the package. Start names the description in the brand configuration, with the
// signer "Norvex Test Signer".
class UpdateService {
public:
    bool Start(std::string package, const std::string& version, const std::wstring& packageTarget)
    {
        package_ = std::move(package);
        const bool started = http.Start(
            [this, version, packageTarget](const LocalHttpRequest& r) {
                LocalHttpResponse a;
                if (r.path == "/update.xml") {
                    if (winInetFails && r.Header("User-Agent") != "WinHttpClient")
                        a.status = 500;
                    const int64_t size =
                        announcedSize < 0 ? static_cast<int64_t>(package_.size()) : announcedSize.load();
                    a.body = Description(version, "1.0.0.0", WideToUtf8(http.Url(packageTarget)), std::to_string(size));
                } else if (r.path.compare(0, 5, "/pkg/") == 0) {
                    a.body = package_;
                    if (failuresLeft > 0) {
                        --failuresLeft;
                        a.status = 500;
                    }
                    if (stall) {
                        a.bodyBytesBeforeCut = package_.size() / 3;
                        a.midBodyStallMs = 600000;
                    }
                } else {
                    a.status = 404;
                }
                return a;
            },
            256, 600000);
        Json::Value brand(Json::objectValue);
        brand["UpdateDescUrl"] = WideToUtf8(http.Url(L"/update.xml"));
        brand["CompanyName"] = "Norvex Test Signer";
        SetBrandConfig(brand);
        return started;
    }
    std::wstring Url(const std::wstring& target) const { return http.Url(target); }
    std::vector<LocalHttpRequest> Requests() const { return http.Requests(); }
    // Requests of the package (paths under "/pkg/").
    size_t PackageRequests() const
    {
        size_t n = 0;
        for (const LocalHttpRequest& r : http.Requests())
            n += r.path.compare(0, 5, "/pkg/") == 0;
        return n;
    }

    std::atomic<int> failuresLeft{0};        // package requests answered with 500 first
    std::atomic<bool> stall{false};          // a third of the package, then nothing until Stop
    std::atomic<bool> winInetFails{false};   // the description fails over WinINet only
    std::atomic<int64_t> announcedSize{-1};  // the description's "Size"; -1: the package's own
    LocalHttpServer http;

private:
    std::string package_;
};

}  // namespace update_test
