/*
 * Holds the process-wide choice of device transport and the fallback used while none is installed.
 * Device code asks CurrentDeviceTransport on access, and SetDeviceTransport swaps the pointer
 * behind it atomically. The fallback lists no devices and fails each request with an error code,
 * so callers take their ordinary failure paths without a special case.
 */
#include "driver/DeviceTransport.h"

#include <atomic>

namespace {

// A machine without tablets: nothing is listed and nothing opens.
class NoDeviceTransport final : public IDeviceTransport {
public:
    GUID HidInterfaceClass() override
    {
        // {4D1E55B2-F16F-11CF-88CB-001111000030}
        return GUID{0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
    }
    bool ListInterfacePaths(const GUID&, std::vector<std::wstring>& paths) override
    {
        // An empty list with success means that enumeration worked and found nothing, which
        // differs from a device set that could not be built.
        paths.clear();
        return true;
    }
    HANDLE Open(const std::wstring&, DWORD, DWORD) override
    {
        Fail(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    void Close(HANDLE) override {}
    bool HidGetAttributes(HANDLE, HidAttributes&) override { return Fail(ERROR_INVALID_HANDLE); }
    bool HidGetIndexedString(HANDLE, ULONG, void*, ULONG) override { return Fail(ERROR_INVALID_HANDLE); }
    // The error is not ERROR_IO_PENDING, so a caller does not take the read for one that is still
    // under way.
    bool StartHidRead(HANDLE, void*, DWORD, OVERLAPPED*) override { return Fail(ERROR_INVALID_HANDLE); }
    bool HidReadResult(HANDLE, OVERLAPPED*, DWORD& bytesRead, bool) override
    {
        bytesRead = 0;
        return Fail(ERROR_INVALID_HANDLE);
    }
    bool CancelHidReads(HANDLE) override { return Fail(ERROR_INVALID_HANDLE); }
    bool WinUsbInitialize(HANDLE, WINUSB_INTERFACE_HANDLE& usb) override
    {
        usb = nullptr;
        return Fail(ERROR_INVALID_HANDLE);
    }
    void WinUsbFree(WINUSB_INTERFACE_HANDLE) override {}
    bool WinUsbQueryPipe(WINUSB_INTERFACE_HANDLE, UCHAR, UCHAR, WINUSB_PIPE_INFORMATION&) override
    {
        return Fail(ERROR_INVALID_HANDLE);
    }
    bool WinUsbGetDescriptor(WINUSB_INTERFACE_HANDLE, UCHAR, UCHAR, USHORT, void*, ULONG, ULONG& transferred) override
    {
        transferred = 0;
        return Fail(ERROR_INVALID_HANDLE);
    }
    bool WinUsbControlTransfer(WINUSB_INTERFACE_HANDLE, const WINUSB_SETUP_PACKET&, void*, ULONG,
                               ULONG& transferred) override
    {
        transferred = 0;
        return Fail(ERROR_INVALID_HANDLE);
    }
    bool StartWinUsbRead(WINUSB_INTERFACE_HANDLE, UCHAR, void*, ULONG, OVERLAPPED*) override
    {
        return Fail(ERROR_INVALID_HANDLE);
    }
    bool WinUsbReadResult(WINUSB_INTERFACE_HANDLE, OVERLAPPED*, DWORD& bytesRead, bool) override
    {
        bytesRead = 0;
        return Fail(ERROR_INVALID_HANDLE);
    }
    bool AbortWinUsbPipe(WINUSB_INTERFACE_HANDLE, UCHAR) override { return Fail(ERROR_INVALID_HANDLE); }
    // Sleeping the full time keeps a loop that polls for reports from spinning when there is no
    // event to wait for.
    void WaitForRead(OVERLAPPED*, DWORD milliseconds) override { Sleep(milliseconds); }

private:
    static bool Fail(DWORD error)
    {
        SetLastError(error);
        return false;
    }
};

NoDeviceTransport g_noDevices;
// Null stands for g_noDevices. The first SetDeviceTransport therefore returns null, and passing
// that back restores the fallback. The pointer is not owned: a replaced transport is not deleted.
std::atomic<IDeviceTransport*> g_transport{nullptr};

} // namespace

IDeviceTransport& CurrentDeviceTransport()
{
    IDeviceTransport* transport = g_transport.load();
    return transport ? *transport : g_noDevices;
}

IDeviceTransport* SetDeviceTransport(IDeviceTransport* transport)
{
    return g_transport.exchange(transport);
}
