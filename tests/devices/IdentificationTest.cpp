// The vendor string protocol and the identification of a tablet into a DeviceInfo.
#include "DevicesTestSupport.h"

#include <cstring>

using namespace devtest;
using sim::SimBus;
using sim::SimRequest;
using Kind = sim::SimRequest::Kind;
using sim::SimTablet;
using sim::SimTabletConfig;

namespace {

// Picks the entry point from the bus the tablet is configured for, so one parameterised test body
// covers both. The result is the entry point's own verdict, and info is filled by it even in some
// cases where the verdict is false.
bool Identify(sim::SimTransport& bus, IDeviceDiagSink& diag, SimTablet& tablet, DeviceInfo& info)
{
    SimTabletConfig config = tablet.Config();
    return config.bus == SimBus::WinUsb ? GetRDCode_WINUSB(bus.WinUsb(), diag, tablet.WinUsbPath(), info)
                                        : GetRDCode_HID(bus.Hid(), diag, tablet.HidPath(), info);
}

}  // namespace

// ---- pure parsing --------------------------------------------------------------------------

TEST(ManufacturerTextTest, IsBoundedByBLengthByWhatArrivedAndByWholeCharacters)
{
    // A WinUSB answer: the whole descriptor, bLength first.
    uint8_t descriptor[128];
    std::memset(descriptor, 0, sizeof(descriptor));
    // Byte 1 is the USB descriptor type, 3 for a string. The text starts at byte 2 as
    // little-endian 16-bit units.
    descriptor[1] = 3;
    // Writes only the low bytes; the high bytes stay zero from the memset. The last letter, i =
    // 62, lands on byte 126, so 2 + 63 * 2 = 128 fills the buffer exactly.
    for (int i = 0; i < 63; ++i)
        descriptor[2 + 2 * i] = static_cast<uint8_t>('a' + i % 26);
    // The expected count is the smaller of bLength and transferred, less the two header bytes,
    // halved and rounded down. For {255, 11} that is (11 - 2) / 2 = 4. Lengths that do not reach
    // past the header give an empty text.
    struct Case {
        uint8_t bLength;
        ULONG transferred;
        size_t characters;
    } cases[] = {
        {12, 128, 5},                  // bLength decides
        {13, 128, 5},                  // an odd byte is not a character
        {255, 12, 5},                  // bLength beyond what arrived: what arrived decides
        {255, 11, 4}, {255, 128, 63},  // never past the answer
        {2, 128, 0},  {1, 128, 0},    {0, 128, 0}, {12, 1, 0}, {12, 0, 0},
    };
    for (const Case& c : cases) {
        // Only the length byte changes between rows. The 63 letters stay in the buffer, so a
        // parser that ignored a limit would return more text than expected.
        descriptor[0] = c.bLength;
        StringAnswer answer;
        AnswerFromDescriptor(descriptor, c.transferred, answer);
        std::wstring text = ManufacturerText(answer);
        EXPECT_EQ(c.characters, text.size()) << int(c.bLength) << " / " << c.transferred;
        // The literal is 26 + 26 + 11 = 63 letters, the longest text the buffer can hold.
        // Comparing the content as well as the count catches a text that starts at the wrong
        // offset.
        EXPECT_EQ(
            std::wstring(L"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijk").substr(0, c.characters),
            text);
    }
}

TEST(ManufacturerTextTest, ComparesWithoutCase)
{
    // Only letter case may differ. One letter short or one blank too many is already another
    // manufacturer, so the text is neither trimmed nor matched by prefix.
    EXPECT_TRUE(IsTabletManufacturer(L"DARVO Stylus Devices Co.,ltd"));
    EXPECT_TRUE(IsTabletManufacturer(L"darvo stylus devices co.,LTD"));
    EXPECT_FALSE(IsTabletManufacturer(L"DARVO Stylus Devices Co.,lt"));
    EXPECT_FALSE(IsTabletManufacturer(L"DARVO Stylus Devices Co.,ltd "));
    EXPECT_FALSE(IsTabletManufacturer(L""));
}

TEST(DeviceCodes, TrimmingAndTheSafeCharacterSet)
{
    // Blanks, tabs and line ends go from both ends, while a blank inside the text stays. Text made
    // only of blanks becomes empty.
    EXPECT_EQ(L"P106", TrimDeviceText(L" \tP106 \r\n"));
    EXPECT_EQ(L"P 06", TrimDeviceText(L"P 06 "));
    EXPECT_EQ(L"", TrimDeviceText(L"    "));
    // Letters, digits, '-' and '_' pass. Other characters are removed rather than replaced, so
    // "..\A/B:" shrinks to "AB".
    EXPECT_EQ(L"Ab-9_z", SanitizeDeviceCode(L"Ab-9_z"));
    EXPECT_EQ(L"AB", SanitizeDeviceCode(L"..\\A/B:"));
    EXPECT_EQ(L"NVX", SanitizeDeviceCode(L"NVX  "));
    // The explicit length of 11 takes in the literal's terminator after its ten visible
    // characters, so an embedded null has to be dropped too. The accented and the Chinese
    // character show that a letter outside ASCII does not count as one.
    EXPECT_EQ(L"X", SanitizeDeviceCode(std::wstring(L"X\x00e9\x4e2d*?%\"<>|", 11)));
}

TEST(DeviceInfoTest, ModelKeyAndUpperCasing)
{
    DeviceInfo info;
    // The separator is there even when both codes are empty, so an unidentified device has the key
    // "_" and not an empty one.
    EXPECT_EQ(L"_", info.ModelKey());
    info.strCustomerCode = L"nvx-a";
    info.strRDCode = L"p1_b";
    // The RD code has an underscore of its own here, so the position of an underscore in the key
    // does not tell where the customer code ends.
    EXPECT_EQ(L"nvx-a_p1_b", info.ModelKey());
    // Changes the stored codes themselves; the key read afterwards follows them.
    info.UpperCaseCodes();
    EXPECT_EQ(L"NVX-A_P1_B", info.ModelKey());
    EXPECT_EQ(L"NVX-A_P1_B", ModelKey(L"NVX-A", L"P1_B"));
}

TEST(DeviceInfoTest, ToJsonAlwaysShowsTheCommonPressureRange)
{
    DeviceInfo info;
    // The largest 24-bit value, 16777215, has to come out of the JSON as a positive integer.
    info.maxX = 0xFFFFFF;
    info.maxY = 31750;
    // Deliberately not 8191: if ToJson passed the field through, the MaxPressure check below would
    // see 2047 and fail.
    info.maxPressure = 2047;
    info.LPI = 5080;
    info.PenButtons = 2;
    info.ExpressKeys = 8;
    info.SoftKeys = 16;
    info.TabletFunction = 1;
    info.ProductType = 2;
    info.PenAngel = 60;
    info.strCustomerCode = L"NVX";
    info.strRDCode = L"P106";
    info.strFirmwareDate = L"240315";
    Json::Value json = info.ToJson();
    // The count has to be taken before the lookups, because operator[] on a non-const Json::Value
    // adds a null member for a missing key. It also catches a member that no lookup below asks
    // for.
    EXPECT_EQ(13u, json.size());
    EXPECT_EQ(0xFFFFFF, json["MaxX"].asInt());
    EXPECT_EQ(31750, json["MaxY"].asInt());
    EXPECT_EQ(8191, json["MaxPressure"].asInt());
    EXPECT_EQ(5080, json["LPI"].asInt());
    EXPECT_EQ(2, json["PenButtons"].asInt());
    EXPECT_EQ(8, json["ExpressKeys"].asInt());
    EXPECT_EQ(16, json["SoftKeys"].asInt());
    EXPECT_EQ(1, json["TabletFunction"].asInt());
    EXPECT_EQ(2, json["ProductType"].asInt());
    EXPECT_EQ(60, json["PenAngel"].asInt());
    EXPECT_EQ("NVX", json["strCustomerCode"].asString());
    EXPECT_EQ("P106", json["strRDCode"].asString());
    EXPECT_EQ("240315", json["strFirmwareDate"].asString());
}

TEST(VendorStringTest, SetupPacketsAndBufferSizes)
{
    for (int index : {100, 200, 201, 202, 205, 211, 212, 213, 214}) {
        // A standard USB request for a descriptor: 0x80 is device to host, 0x06 is GET_DESCRIPTOR,
        // and Value holds the type 3 in its high byte and the index in its low byte. Index 200
        // thus gives 0x03C8. The language id 0x0409 is US English.
        WINUSB_SETUP_PACKET setup = VendorStringSetupPacket(static_cast<uint8_t>(index));
        EXPECT_EQ(0x80, setup.RequestType);
        EXPECT_EQ(0x06, setup.Request);
        EXPECT_EQ(0x0300 + index, setup.Value);
        EXPECT_EQ(0x0409, setup.Index);
        EXPECT_EQ(0x5678, setup.Length);
        // Only these three indexes get the 64-byte buffer; the others in the list get 128. The
        // Length in the packet is the same for both groups.
        bool small = index == 100 || index == 200 || index == 201;
        EXPECT_EQ(small ? 64u : 128u, VendorStringBufferBytes(static_cast<uint8_t>(index))) << index;
    }
    // A USB setup packet is eight bytes on the wire, so padding in the structure would shift its
    // fields.
    EXPECT_EQ(8u, sizeof(WINUSB_SETUP_PACKET));
}

// ---- identification against the simulated tablet --------------------------------------------

class Identification : public SimBusTest, public ::testing::WithParamInterface<SimBus> {};

TEST_P(Identification, ReadsEveryFieldAtItsOffset)
{
    SimTablet& tablet = bus.AddTablet(OnBus(GetParam()));
    DeviceInfo info;
    // A value from earlier use of the same DeviceInfo must be replaced by what the tablet answers.
    info.strCustomerCode = L"stale";
    ASSERT_TRUE(Identify(bus, diag, tablet, info));
    // The test sets none of these numbers itself; they are what OnBus configures for a simulated
    // tablet, and they must be the same over both buses.
    EXPECT_EQ(50800, info.maxX);
    EXPECT_EQ(31750, info.maxY);
    EXPECT_EQ(8191, info.maxPressure);
    EXPECT_EQ(5080, info.LPI);
    EXPECT_EQ(2, info.PenButtons);
    EXPECT_EQ(8, info.ExpressKeys);
    EXPECT_EQ(16, info.SoftKeys);
    EXPECT_EQ(1, info.TabletFunction);
    EXPECT_EQ(2, info.ProductType);
    EXPECT_EQ(60, info.PenAngel);
    EXPECT_EQ(L"NVX", info.strCustomerCode);
    EXPECT_EQ(L"P106", info.strRDCode);
    EXPECT_EQ(L"240315", info.strFirmwareDate);
    // A successful identification must give back its handle too, since later users open the path
    // themselves.
    EXPECT_EQ(0, bus.OpenHandles());

    // The parameters go to the diagnostic feed as indented JSON.
    std::vector<std::string> texts = diag.Texts();
    // Exactly one text: a success reports its parameters and nothing else.
    ASSERT_EQ(1u, texts.size());
    Json::Value json;
    ASSERT_TRUE(Json::Reader().parse(texts[0], json));
    EXPECT_EQ("P106", json["strRDCode"].asString());
    EXPECT_EQ(8191, json["MaxPressure"].asInt());
    EXPECT_NE(std::string::npos, texts[0].find('\n'));
}

TEST_P(Identification, TwentyFourBitSizesAndByteCountsAtTheirBoundaries)
{
    // The sizes with a single 0xFF byte show a wrong byte order at once. 0x800000 has the top bit
    // of 24 set and must read as 8388608, not as a negative number. The counts 128 and 255 would
    // turn negative if read as signed bytes, while 127 is the last value that reads the same
    // either way.
    struct Case {
        uint32_t maxX, maxY;
        uint16_t maxPressure, lpi;
        uint8_t counts;
    } cases[] = {
        {0xFFFFFF, 0x800000, 0xFFFF, 0xFFFF, 255},
        {0x0000FF, 0x00FF00, 0x00FF, 0xFF00, 128},
        {0xFF0000, 0x000001, 0x0100, 0x0001, 127},
        {0, 0, 0, 0, 0},
    };
    SimTablet& tablet = bus.AddTablet(OnBus(GetParam()));
    for (const Case& c : cases) {
        // Starts from the tablet's present configuration, so whatever a row does not name, such as
        // the identification text, keeps its value.
        SimTabletConfig config = tablet.Config();
        config.maxX = c.maxX;
        config.maxY = c.maxY;
        config.maxPressure = c.maxPressure;
        config.lpi = c.lpi;
        config.penButtons = config.expressKeys = config.softKeys = c.counts;
        config.tabletFunction = config.productType = config.penAngle = c.counts;
        tablet.Configure(config);
        // A new object for each row, so that values of the row before cannot satisfy the checks.
        DeviceInfo info;
        // Holds for the row of zeros as well: zero sizes and counts do not stop a tablet from
        // being identified.
        ASSERT_TRUE(Identify(bus, diag, tablet, info));
        EXPECT_EQ(static_cast<int32_t>(c.maxX), info.maxX);
        EXPECT_EQ(static_cast<int32_t>(c.maxY), info.maxY);
        EXPECT_EQ(c.maxPressure, info.maxPressure);
        EXPECT_EQ(c.lpi, info.LPI);
        // Counts are unsigned bytes on both buses.
        EXPECT_EQ(c.counts, info.PenButtons);
        EXPECT_EQ(c.counts, info.ExpressKeys);
        EXPECT_EQ(c.counts, info.SoftKeys);
        EXPECT_EQ(c.counts, info.TabletFunction);
        EXPECT_EQ(c.counts, info.ProductType);
        EXPECT_EQ(c.counts, info.PenAngel);
    }
}

TEST_P(Identification, CodesAreCutFromTheTextTrimmedAndRestrictedToSafeCharacters)
{
    // The cuts are at fixed positions: characters 0-4 are the customer code, 6-9 the RD code and
    // 11-16 the date. In "nvx01xp106x2403159999" the two x's are skipped and the trailing 9999 is
    // ignored. The last text is split into two literals because the hex escape would otherwise
    // swallow the digits 06.
    struct Case {
        const wchar_t* text;
        const wchar_t* customer;
        const wchar_t* rd;
        const wchar_t* date;
        bool identified;
    } cases[] = {
        {L"NVX01_P106_240315", L"NVX01", L"P106", L"240315", true},
        {L"NVX01_P1  _240315", L"NVX01", L"P1", L"240315", true},  // RD code ends in blanks
        {L"NVX01_ P1 _240315", L"NVX01", L"P1", L"240315", true},
        {L"nvx01xp106x2403159999", L"nvx01", L"p106", L"240315", true},  // separators are not read
        {L"NVX01_    _240315", L"NVX01", L"", L"240315", false},         // no RD code
        {L"NVX01_", L"NVX01", L"", L"", false},
        {L"..\\..x\\..:_240315", L"", L"", L"240315", false},  // path characters are dropped
        {L"A/B\\C_D*?-_240315", L"ABC", L"D-", L"240315", true},
        {L"NVX01_P\x00e9"
         L"06_240315",
         L"NVX01", L"P06", L"240315", true},
    };
    SimTablet& tablet = bus.AddTablet(OnBus(GetParam()));
    for (const Case& c : cases) {
        SimTabletConfig config = tablet.Config();
        config.identificationText = c.text;
        tablet.Configure(config);
        DeviceInfo info;
        // The codes are checked for rejected rows too: without an RD code the call returns false,
        // yet the customer code and date that could be cut are still filled in.
        EXPECT_EQ(c.identified, Identify(bus, diag, tablet, info)) << Narrow(c.text);
        EXPECT_EQ(c.customer, info.strCustomerCode) << Narrow(c.text);
        EXPECT_EQ(c.rd, info.strRDCode) << Narrow(c.text);
        EXPECT_EQ(c.date, info.strFirmwareDate) << Narrow(c.text);
    }
}

TEST_P(Identification, AFailedParameterOrIdentificationRequestMeansNotIdentified)
{
    for (int failing : {200, 201}) {
        SimTabletConfig config = OnBus(GetParam());
        // The simulated tablet refuses the string with this index; its other strings still answer.
        config.failingStrings = {failing};
        SimTablet& tablet = bus.AddTablet(config);
        DeviceInfo info;
        EXPECT_FALSE(Identify(bus, diag, tablet, info)) << failing;
        // In this pass the parameter request has succeeded and only the identification failed. For
        // a failure of 200 the test asks for nothing beyond the false result.
        if (failing == 201) {
            // What the parameter block left in the buffer is never read as a code.
            EXPECT_EQ(L"", info.strCustomerCode);
            EXPECT_EQ(L"", info.strRDCode);
        }
    }
}

// Runs each TEST_P above once per bus; GetParam() supplies the bus to OnBus, and Identify then
// follows the configuration.
INSTANTIATE_TEST_SUITE_P(BothBuses, Identification, ::testing::Values(SimBus::Hid, SimBus::WinUsb));

class HidIdentification : public SimBusTest {};

TEST_F(HidIdentification, AsksParametersThenIdentificationOnAChannelOfItsOwn)
{
    SimTablet& tablet = bus.AddTablet(OnBus(SimBus::Hid));
    DeviceInfo info;
    ASSERT_TRUE(GetRDCode_HID(bus.Hid(), diag, tablet.HidPath(), info));

    // Parameters come before identification, and no manufacturer request (202) is made on HID,
    // unlike on WinUSB.
    EXPECT_EQ((std::vector<int>{200, 201}), bus.StringRequests());
    // One Open and one Close enclose both strings, so a single handle serves the whole
    // identification and is released at the end.
    EXPECT_EQ((std::vector<Kind>{Kind::Open, Kind::String, Kind::String, Kind::Close}), Kinds());
    EXPECT_EQ(static_cast<DWORD>(GENERIC_READ | GENERIC_WRITE), RequestsOf(Kind::Open)[0].access);
    EXPECT_FALSE(RequestsOf(Kind::Open)[0].reports);
}

TEST_F(HidIdentification, APathThatDoesNotOpenIsReported)
{
    SimTablet& tablet = bus.AddTablet(WithFault(SimBus::Hid, Fault::Open));
    DeviceInfo info;
    EXPECT_FALSE(GetRDCode_HID(bus.Hid(), diag, tablet.HidPath(), info));
    // The whole text is compared, so its spelling and the blank before the line end are fixed here
    // as well. Error 5 is the Win32 code for access denied.
    EXPECT_EQ(std::vector<std::string>{"GetRDCode_HID(" + Narrow(tablet.HidPath()) + ") CreateFile faile, err:5 \n"},
              diag.Texts());
    EXPECT_TRUE(bus.StringRequests().empty());
}

class WinUsbIdentification : public SimBusTest {
protected:
    // Compares the complete ordered list, so an extra, missing or reordered request fails as well.
    void ExpectStrings(const std::vector<int>& indexes) { EXPECT_EQ(indexes, bus.StringRequests()); }
};

TEST_F(WinUsbIdentification, AsksManufacturerParametersAndIdentification)
{
    SimTablet& tablet = bus.AddTablet(OnBus(SimBus::WinUsb));
    DeviceInfo info;
    ASSERT_TRUE(GetRDCode_WINUSB(bus.WinUsb(), diag, tablet.WinUsbPath(), info));
    // The manufacturer has to come first because it decides which parameter block is requested
    // next: 200 for the known name, 100 for others.
    ExpectStrings({202, 200, 201});
    EXPECT_EQ((std::vector<Kind>{Kind::Open, Kind::String, Kind::String, Kind::String, Kind::Close}), Kinds());
}

TEST_F(WinUsbIdentification, ManufacturerInAnotherLetterCaseStillSelectsTheParameterBlock)
{
    SimTabletConfig config = OnBus(SimBus::WinUsb);
    config.manufacturer = L"darvo STYLUS devices CO.,LTD";
    SimTablet& tablet = bus.AddTablet(config);
    DeviceInfo info;
    EXPECT_TRUE(GetRDCode_WINUSB(bus.WinUsb(), diag, tablet.WinUsbPath(), info));
    ExpectStrings({202, 200, 201});
}

TEST_F(WinUsbIdentification, AnotherManufacturerGetsTheOlderBlockAndIsNotIdentified)
{
    // The second pass makes the manufacturer request itself fail. An unanswered name is handled
    // like a foreign one: block 100 is read and 201 is never asked.
    for (bool failManufacturer : {false, true}) {
        // The request log lives on the shared bus; without clearing it, the second pass would also
        // see the requests of the first.
        bus.ClearRequests();
        SimTabletConfig config = OnBus(SimBus::WinUsb);
        config.manufacturer = L"Other Pens Inc.";
        if (failManufacturer)
            config.failingStrings = {202};
        SimTablet& tablet = bus.AddTablet(config);
        DeviceInfo info;
        EXPECT_FALSE(GetRDCode_WINUSB(bus.WinUsb(), diag, tablet.WinUsbPath(), info));
        ExpectStrings({202, 100});
        // These values come from block 100 and differ from those of block 200 checked further up,
        // which shows that the answer was read from the older block.
        EXPECT_EQ(32767, info.maxX);
        EXPECT_EQ(20000, info.maxY);
        EXPECT_EQ(1, info.PenButtons);
        EXPECT_EQ(2047, info.maxPressure);
        EXPECT_EQ(4000, info.LPI);
        EXPECT_EQ(L"", info.strRDCode);
        // Even a rejected device shows its parameters on the feed.
        ASSERT_FALSE(diag.Texts().empty());
        // Only the last text is examined; what the feed holds before it is not fixed by this test.
        EXPECT_NE(std::string::npos, diag.Texts().back().find("\"MaxX\" : 32767"));
    }
}

TEST_F(WinUsbIdentification, ManufacturerLengthBeyondTheReceivedBytesIsClamped)
{
    // The full name has 28 characters, so its descriptor takes 2 + 28 * 2 = 58 bytes. With 59
    // bytes the odd one is dropped and the name still matches, while 20 bytes leave only 9
    // characters. A bLength below 2 yields an empty text, which is no match.
    struct Case {
        int bLength;
        int sentBytes;
        bool identified;
    } cases[] = {
        {250, -1, true},                   // bLength larger than the descriptor: only the received text counts
        {255, 58, true},  {59, 59, true},  // an odd trailing byte is not a character
        {250, 20, false},                  // a short text is not the manufacturer
        {1, -1, false},   {0, -1, false},
    };
    for (const Case& c : cases) {
        bus.ClearRequests();
        SimTabletConfig config = OnBus(SimBus::WinUsb);
        config.manufacturerBLength = c.bLength;
        config.manufacturerSentBytes = c.sentBytes;
        SimTablet& tablet = bus.AddTablet(config);
        DeviceInfo info;
        EXPECT_EQ(c.identified, GetRDCode_WINUSB(bus.WinUsb(), diag, tablet.WinUsbPath(), info))
            << c.bLength << " / " << c.sentBytes;
        // Both results follow from the one comparison: a matching name leads to blocks 200 and
        // 201, a failed match to block 100 and no identification.
        std::vector<int> expected = c.identified ? std::vector<int>{202, 200, 201} : std::vector<int>{202, 100};
        EXPECT_EQ(expected, bus.StringRequests(tablet.WinUsbPath()));
    }
}

TEST_F(WinUsbIdentification, FailuresToOpenOrInitialise)
{
    SimTablet& a = bus.AddTablet(WithFault(SimBus::WinUsb, Fault::Open));
    SimTablet& b = bus.AddTablet(WithFault(SimBus::WinUsb, Fault::WinUsbInitialize));

    DeviceInfo info;
    EXPECT_FALSE(GetRDCode_WINUSB(bus.WinUsb(), diag, a.WinUsbPath(), info));
    // Must be checked before the second tablet is tried. On WinUSB a path that does not open
    // leaves the feed empty, whereas the HID variant reports it.
    EXPECT_TRUE(diag.Texts().empty());
    EXPECT_FALSE(GetRDCode_WINUSB(bus.WinUsb(), diag, b.WinUsbPath(), info));
    EXPECT_EQ(
        std::vector<std::string>{"GetRDCode_WINUSB(" + Narrow(b.WinUsbPath()) + ") WinUsb_Initialize faile, err:31 \n"},
        diag.Texts());
    EXPECT_TRUE(bus.StringRequests().empty());
    // For the second tablet the file was already open when WinUsb_Initialize failed, so that path
    // has to close it as well.
    EXPECT_EQ(0, bus.OpenHandles());
}

TEST(DeviceDiagTest, TextsAreCutTo299Bytes)
{
    std::string longPath(400, 'p');
    // The fixed part is 22 characters, which makes 422 with the path. Cutting to 299 leaves 277 of
    // the p's; the beginning is kept and the end is lost.
    const std::string text = FormatDiagText("find a device,HIDPath=%s", longPath.c_str());
    EXPECT_EQ(299u, text.size());
    EXPECT_EQ(0u, text.find("find a device,HIDPath=ppp"));
}
