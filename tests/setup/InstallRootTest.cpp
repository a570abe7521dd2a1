// The folder a user chooses for the installation: what is taken in which normalised form,
// what is refused and why, and the room the installation's deepest file needs.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "common/Util.h"
#include "setup/install/InstallRoot.h"

using namespace SetupUtil;

namespace {

// A drive letter that names no drive here.
std::wstring AbsentDrive()
{
    for (wchar_t letter = L'Q'; letter <= L'Y'; ++letter) {
        const wchar_t root[] = {letter, L':', L'\\', 0};
        if (GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR)
            return std::wstring(1, letter);
    }
    return std::wstring();
}

}  // namespace

TEST(InstallRoot, TypedFoldersAreTakenAsFullLocalPathsOrRefused)
{
    const std::wstring absent = AbsentDrive();
    ASSERT_FALSE(absent.empty());
    struct Case {
        std::wstring typed;
        RootCheck expected;
        std::wstring root;  // when accepted
    } const cases[] = {
        {L"", RootCheck::Empty, L""},
        {L"  \t ", RootCheck::Empty, L""},
        {L"Tools\\Tablet", RootCheck::NotFull, L""},
        {L"..\\Tools", RootCheck::NotFull, L""},
        {L"\\Tools", RootCheck::NotFull, L""},
        {L"C:Tools", RootCheck::NotFull, L""},
        {L"C:", RootCheck::NotFull, L""},
        {L"C:\\Tools\\a*b", RootCheck::NotFull, L""},
        {L"C:\\Tools\\x:y", RootCheck::NotFull, L""},
        {L"C:\\Tools.\\x", RootCheck::NotFull, L""},
        {L"C:\\Tools \\x", RootCheck::NotFull, L""},
        {L"\\\\server\\share\\x", RootCheck::NotLocal, L""},
        {L"//server/share/x", RootCheck::NotLocal, L""},
        {L"\\\\?\\C:\\Tools", RootCheck::NotLocal, L""},
        {absent + L":\\Tools", RootCheck::NotLocal, L""},
        {L"C:\\" + std::wstring(MAX_PATH, L'a'), RootCheck::TooLong, L""},
        {L"C:/x/y", RootCheck::Accepted, L"C:\\x\\y"},
        {L"C:\\x\\..\\y", RootCheck::Accepted, L"C:\\y"},
        {L"C:\\x\\.\\y\\", RootCheck::Accepted, L"C:\\x\\y"},
        {L"C:\\Tools\\\\", RootCheck::Accepted, L"C:\\Tools"},
        {L"  c:\\Tools  ", RootCheck::Accepted, L"C:\\Tools"},
        {L"C:\\", RootCheck::Accepted, L"C:"},
        {L"C:\\x\\..\\..", RootCheck::Accepted, L"C:"},
    };
    for (const Case& c : cases) {
        std::wstring root = L"untouched";
        EXPECT_EQ(CheckInstallRoot(c.typed, 20, root), c.expected) << WideToUtf8(c.typed);
        EXPECT_EQ(root, c.expected == RootCheck::Accepted ? c.root : L"untouched") << WideToUtf8(c.typed);
    }
}

TEST_F(EngineFixture, TheRootLeavesRoomForTheDeepestFileOfThePayload)
{
    // The longest path below the installation folder in this payload.
    size_t deepest = 0;
    for (const ZipItem& item : ReadZip(TestPayload()))
        deepest = std::max(deepest, 1 + Utf8ToWide(item.name).size());
    ASSERT_GT(deepest, 10u);
    const size_t below = 1 + brand.GetProjectName().size() + deepest;
    // Roots of exactly the length that still fits, and of one more.
    auto rootOfLength = [](size_t length) { return L"C:\\" + std::wstring(length - 3, L'r'); };
    const std::wstring fits = rootOfLength(MAX_PATH - 1 - below);
    const std::wstring tooLong = rootOfLength(MAX_PATH - below);
    std::wstring root;
    EXPECT_EQ(CheckInstallRoot(tooLong, 0, root), RootCheck::Accepted) << "without the payload it would fit";

    ZInstallObj engine(context, PayloadBytes{TestPayload().data(), TestPayload().size()});
    EXPECT_EQ(engine.CheckRoot(fits, root), RootCheck::Accepted);
    EXPECT_EQ(root, fits);
    EXPECT_EQ(engine.CheckRoot(tooLong, root), RootCheck::TooLong);
    // The engine itself takes only a root that is normalised and fits.
    EngineMessages sink;
    for (const std::wstring& refused : {tooLong, std::wstring(L"C:/Tools"), std::wstring(L"C:\\Tools\\"),
                                        std::wstring(L"Tools"), std::wstring()})
        EXPECT_FALSE(engine.StartInstall(refused, sink.Window())) << WideToUtf8(refused);
    EXPECT_TRUE(engine.GetInstallDir().empty());
}
