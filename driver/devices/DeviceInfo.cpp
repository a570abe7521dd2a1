#include "driver/devices/DeviceInfo.h"

#include "common/Util.h"

namespace {

void UpperCaseAscii(std::wstring& text)
{
    for (wchar_t& c : text) {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    }
}

}  // namespace

std::wstring ModelKey(const std::wstring& customerCode, const std::wstring& rdCode)
{
    return customerCode + L"_" + rdCode;
}

std::wstring DeviceInfo::ModelKey() const
{
    return ::ModelKey(strCustomerCode, strRDCode);
}

void DeviceInfo::UpperCaseCodes()
{
    UpperCaseAscii(strCustomerCode);
    UpperCaseAscii(strRDCode);
}

Json::Value DeviceInfo::ToJson() const
{
    Json::Value json(Json::objectValue);
    json["MaxX"] = maxX;
    json["MaxY"] = maxY;
    json["MaxPressure"] = 8191;
    json["LPI"] = LPI;
    json["PenButtons"] = PenButtons;
    json["ExpressKeys"] = ExpressKeys;
    json["SoftKeys"] = SoftKeys;
    json["TabletFunction"] = TabletFunction;
    json["ProductType"] = ProductType;
    json["PenAngel"] = PenAngel;
    json["strCustomerCode"] = WideToUtf8(strCustomerCode);
    json["strRDCode"] = WideToUtf8(strRDCode);
    json["strFirmwareDate"] = WideToUtf8(strFirmwareDate);
    return json;
}
