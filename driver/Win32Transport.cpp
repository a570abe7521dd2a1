// The production device transport: a thin layer over SetupAPI, HID and WinUSB.
#include "driver/DeviceTransport.h"

#include <windows.h>

#include <setupapi.h>
#include <winusb.h>
extern "C" {
#include <hidsdi.h>
}

#include <vector>

namespace {

class Win32Transport final : public IDeviceTransport {
public:
    GUID HidInterfaceClass() override
    {
        GUID guid;
        HidD_GetHidGuid(&guid);
        return guid;
    }

    bool ListInterfacePaths(const GUID& interfaceClass, std::vector<std::wstring>& paths) override
    {
        paths.clear();
        HDEVINFO set = SetupDiGetClassDevsW(&interfaceClass, nullptr, nullptr, DIGCF_DEVICEINTERFACE | DIGCF_PRESENT);
        if (set == INVALID_HANDLE_VALUE)
            return false;
        for (DWORD index = 0;; ++index) {
            SP_DEVICE_INTERFACE_DATA data;
            data.cbSize = sizeof(data);
            if (!SetupDiEnumDeviceInterfaces(set, nullptr, &interfaceClass, index, &data))
                break;
            DWORD required = 0;
            SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &required, nullptr);
            if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
                continue;
            std::vector<BYTE> storage(required + sizeof(WCHAR), 0);
            auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
            detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
            if (!SetupDiGetDeviceInterfaceDetailW(set, &data, detail, required, nullptr, nullptr))
                continue;
            paths.push_back(detail->DevicePath);
        }
        SetupDiDestroyDeviceInfoList(set);
        return true;
    }

    HANDLE Open(const std::wstring& path, DWORD access, DWORD flagsAndAttributes) override
    {
        return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           flagsAndAttributes, nullptr);
    }

    void Close(HANDLE file) override
    {
        if (file && file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }

    bool HidGetAttributes(HANDLE file, HidAttributes& attributes) override
    {
        HIDD_ATTRIBUTES raw;
        raw.Size = sizeof(raw);
        if (!HidD_GetAttributes(file, &raw))
            return false;
        attributes.vendorId = raw.VendorID;
        attributes.productId = raw.ProductID;
        attributes.versionNumber = raw.VersionNumber;
        return true;
    }

    bool HidGetIndexedString(HANDLE file, ULONG index, void* buffer, ULONG bufferBytes) override
    {
        return HidD_GetIndexedString(file, index, buffer, bufferBytes) != FALSE;
    }

    bool StartHidRead(HANDLE file, void* buffer, DWORD bytes, OVERLAPPED* overlapped) override
    {
        return ReadFile(file, buffer, bytes, nullptr, overlapped) != FALSE;
    }

    bool HidReadResult(HANDLE file, OVERLAPPED* overlapped, DWORD& bytesRead, bool wait) override
    {
        bytesRead = 0;
        return GetOverlappedResult(file, overlapped, &bytesRead, wait ? TRUE : FALSE) != FALSE;
    }

    bool CancelHidReads(HANDLE file) override
    {
        // CancelIoEx reaches reads that another thread started.
        return CancelIoEx(file, nullptr) != FALSE;
    }

    bool WinUsbInitialize(HANDLE file, WINUSB_INTERFACE_HANDLE& usb) override
    {
        usb = nullptr;
        return WinUsb_Initialize(file, &usb) != FALSE;
    }

    void WinUsbFree(WINUSB_INTERFACE_HANDLE usb) override
    {
        if (usb)
            WinUsb_Free(usb);
    }

    bool WinUsbQueryPipe(WINUSB_INTERFACE_HANDLE usb, UCHAR alternateSetting, UCHAR pipeIndex,
                         WINUSB_PIPE_INFORMATION& pipe) override
    {
        return WinUsb_QueryPipe(usb, alternateSetting, pipeIndex, &pipe) != FALSE;
    }

    bool WinUsbGetDescriptor(WINUSB_INTERFACE_HANDLE usb, UCHAR type, UCHAR index, USHORT language, void* buffer,
                             ULONG bufferBytes, ULONG& transferred) override
    {
        transferred = 0;
        return WinUsb_GetDescriptor(usb, type, index, language, static_cast<PUCHAR>(buffer), bufferBytes,
                                    &transferred) != FALSE;
    }

    bool WinUsbControlTransfer(WINUSB_INTERFACE_HANDLE usb, const WINUSB_SETUP_PACKET& setup, void* buffer,
                               ULONG bufferBytes, ULONG& transferred) override
    {
        transferred = 0;
        return WinUsb_ControlTransfer(usb, setup, static_cast<PUCHAR>(buffer), bufferBytes, &transferred,
                                      nullptr) != FALSE;
    }

    bool StartWinUsbRead(WINUSB_INTERFACE_HANDLE usb, UCHAR pipeId, void* buffer, ULONG bytes,
                         OVERLAPPED* overlapped) override
    {
        return WinUsb_ReadPipe(usb, pipeId, static_cast<PUCHAR>(buffer), bytes, nullptr, overlapped) != FALSE;
    }

    bool WinUsbReadResult(WINUSB_INTERFACE_HANDLE usb, OVERLAPPED* overlapped, DWORD& bytesRead, bool wait) override
    {
        bytesRead = 0;
        return WinUsb_GetOverlappedResult(usb, overlapped, &bytesRead, wait ? TRUE : FALSE) != FALSE;
    }

    bool AbortWinUsbPipe(WINUSB_INTERFACE_HANDLE usb, UCHAR pipeId) override
    {
        return WinUsb_AbortPipe(usb, pipeId) != FALSE;
    }

    void WaitForRead(OVERLAPPED* overlapped, DWORD milliseconds) override
    {
        WaitForSingleObject(overlapped->hEvent, milliseconds);
    }
};

} // namespace

IDeviceTransport& Win32DeviceTransport()
{
    static Win32Transport transport;
    return transport;
}
