// What an update description may choose: the package address and its file name.
#include "settings/core/PackageRules.h"

#include <gtest/gtest.h>

namespace {

TEST(PackageRulesTest, OnlyHttpsAddressesUnlessLoopbackIsAllowed)
{
    struct Case {
        const wchar_t* url;
        bool strict;    // the program's rule
        bool loopback;  // with plain http to this machine allowed
    } cases[] = {
        {L"https://dl.example.com/pkg/Setup.exe", true, true},
        {L"HTTPS://dl.example.com/pkg/Setup.exe", true, true},
        {L"http://dl.example.com/pkg/Setup.exe", false, false},
        {L"http://127.0.0.1:8080/pkg/Setup.exe", false, true},
        {L"http://localhost/pkg/Setup.exe", false, true},
        {L"http://127.0.0.2/pkg/Setup.exe", false, false},
        {L"ftp://dl.example.com/Setup.exe", false, false},
        {L"file:///C:/Windows/Setup.exe", false, false},
        {L"\\\\server\\share\\Setup.exe", false, false},
        {L"https://dl.example.com/a\r\nX: 1/Setup.exe", false, false},
        {L"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.url);
        EXPECT_EQ(c.strict, IsAcceptedPackageAddress(c.url, false));
        EXPECT_EQ(c.loopback, IsAcceptedPackageAddress(c.url, true));
    }
}

TEST(PackageRulesTest, PlainExeNamesOnlyWithoutQueryOrFragment)
{
    // An empty name means refused. Query and fragment are cut off before the last separator is
    // looked for, so "Setup.exe?name=../../evil.exe#a/b" gives "Setup.exe". A backslash separates
    // as well, which leaves only the last part of "pkg\..\Setup.exe". CON and com1 are refused
    // because Windows reserves these device names even with an extension.
    struct Case {
        const wchar_t* url;
        const wchar_t* name;
    } cases[] = {
        {L"https://x/pkg/Setup.exe", L"Setup.exe"},
        {L"https://x/pkg/Setup.exe?x=1", L"Setup.exe"},
        {L"https://x/pkg/Setup.exe#part", L"Setup.exe"},
        {L"https://x/pkg/Setup.exe?name=../../evil.exe#a/b", L"Setup.exe"},
        {L"https://x/pkg/Norvex_Tablet-2.0.1.EXE", L"Norvex_Tablet-2.0.1.EXE"},
        {L"https://x/pkg/setup.msi", L""},
        {L"https://x/pkg/setup.exe.bat", L""},
        {L"https://x/pkg/", L""},
        {L"https://x/pkg/.exe", L""},
        {L"https://x/pkg/..exe", L""},
        {L"https://x/pkg/a..b.exe", L""},
        {L"https://x/pkg/a%2F..%2Fb.exe", L""},
        {L"https://x/pkg/a b.exe", L""},
        {L"https://x/pkg/a:b.exe", L""},
        {L"https://x/pkg\\..\\Setup.exe", L"Setup.exe"},
        {L"https://x/pkg/CON.exe", L""},
        {L"https://x/pkg/com1.exe", L""},
        {L"https://x/pkg/\x8bbe\x7f6e.exe", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.name, PackageFileNameOf(c.url)) << testing::PrintToString(std::wstring(c.url));
}

}  // namespace
