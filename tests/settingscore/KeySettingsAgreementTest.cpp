// "EKeySetting.dt" read by both programs: the settings program's profile for a program
// is the one the driver uses for it.
#include "common/BrandConfig.h"
#include "common/JsonRead.h"
#include "common/Util.h"
#include "driver/DriverConfig.h"
#include "driver/road/SystemSeams.h"
#include "settings/core/KeySettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Profiles marked by "Tag"; the first entry has no path, so the settings program's
// numbering (entries with a path) and the positions in "Apps" differ.
const char kDocument[] = R"({"NVX_P106": {"Tag": "device", "Apps": [
  {"AppPath": "  ", "Tag": "no path"},
  {"AppPath": "C:\\Apps\\Paint.exe", "Tag": "paint"},
  {"AppPath": " D:\\Tools\\Sketch Book.exe\t", "Tag": "sketch"}]}})";

}  // namespace

TEST(KeySettingsAgreement, BothProgramsPickTheSameProfileForAProgram)
{
    TempDir dir(L"eksagree");
    ASSERT_TRUE(WriteWholeFile(dir.File(L"EKeySetting.dt"), std::string(kDocument) + '\0'));
    SetUserDataDir(dir.Path());
    ASSERT_TRUE(ImportKeySettings(dir.File(L"EKeySetting.dt")));
    Win32ScreenSource screens;
    DriverConfig driver(dir.Path(), L"", screens);
    ASSERT_TRUE(driver.LoadKeySettings());

    struct Case {
        const wchar_t* path;
        const char* tag;
    } cases[] = {
        {L"C:\\Apps\\Paint.exe", "paint"},
        {L"c:\\apps\\PAINT.EXE", "paint"},
        {L"  C:\\Apps\\Paint.exe ", "paint"},
        {L"d:\\tools\\sketch book.exe", "sketch"},
        {L"C:\\Apps\\Paint2.exe", "device"},
        {L"", "device"},
        {L"   ", "device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.path));
        const Json::Value* profile = GetAppSection("NVX_P106", FindAppIndex("NVX_P106", c.path));
        ASSERT_NE(nullptr, profile);
        EXPECT_EQ(c.tag, JsonString(*profile, "Tag"));
        DriverConfigLock lock(driver);
        const Json::Value* section = driver.GetDeviceSettings(L"NVX_P106", c.path);
        ASSERT_NE(nullptr, section);
        EXPECT_EQ(c.tag, JsonString(*section, "Tag"));
    }
    SetUserDataDir(L"");
}
