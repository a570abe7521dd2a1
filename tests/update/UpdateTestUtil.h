#pragma once
// Shared pieces of the update tests: an update description served by the local server.
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <string>

namespace update_test {

// A description announcing `version` with its package at `packageUrl`.
inline std::string Description(const std::string& version, const std::string& lowest, const std::string& packageUrl)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<UpdateInfo>\n"
           "  <Header Version=\"" + version + "\" LowestVersion=\"" + lowest + "\" UpdateType=\"1\"/>\n"
           "  <SetupPackURL URL=\"" + packageUrl + "\" Size=\"1000\"/>\n"
           "  <UpdateDescribeList><Describe Value=\"fixes\"/></UpdateDescribeList>\n"
           "</UpdateInfo>\n";
}

struct NoProxyEnvironment : ::testing::Environment {
    void SetUp() override { ClearProxyEnvironment(); }
};

} // namespace update_test
