/*
 * Stands in for the virtual pen device, the WinTab service, input injection and the clock, so pen
 * output code can run without a driver, a device or real waiting. A test sets the public result
 * fields, runs the code under test, then reads the public lists and counters back. The four
 * classes share no state, so a test can combine them freely, but the order of calls across two
 * fakes is not recorded.
 */
#pragma once
// Fakes of the pen output's seams. Each records what reached it into storage reserved
// up front, so that recording allocates nothing in steady state.
#include "driver/output/PenOutput.h"

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace penoutput_test {

// Serves as both the reserved capacity and the cap of the lists filled during pen strokes: entry
// 8193 is dropped instead of making the vector grow. Emptying a list with clear() keeps its
// storage, while swapping in a fresh vector loses it.
const size_t kReserve = 8192;

using Report = std::array<BYTE, kVirtualPenReportSize>;

// The virtual pen device's system: which services run, what the searches give, the
// reports written and the log lines.
class FakeVirtualPenSystem : public IVirtualPenSystem {
public:
    FakeVirtualPenSystem()
    {
        reports.reserve(kReserve);
        writeHandles.reserve(kReserve);
        logs.reserve(64);
    }

    std::vector<std::wstring> runningServices{L"TabletInputService"};
    // Made-up values with no kernel object behind them. They differ so that writeHandles and
    // closed show which of the two devices was used.
    HANDLE controlResult = reinterpret_cast<HANDLE>(0x1100);
    HANDLE messageResult = reinterpret_cast<HANDLE>(0x2200);
    DWORD controlError = 0;
    DWORD messageError = 0;
    bool setBuffersOk = true;
    DWORD setBuffersError = 0;
    bool writeOk = true;

    std::vector<std::wstring> serviceQueries;
    std::vector<USHORT> searches;     // usages searched for
    std::vector<ULONG> inputBuffers;  // counts set
    std::vector<HANDLE> closed;
    std::vector<HANDLE> writeHandles;
    std::vector<Report> reports;
    std::vector<std::wstring> logs;

    bool IsServiceRunning(const std::wstring& name) override
    {
        serviceQueries.push_back(name);
        for (const std::wstring& s : runningServices)
            if (s == name)
                return true;
        return false;
    }
    HANDLE SearchMatchingHwID(USHORT usagePage, USHORT usage) override
    {
        searches.push_back(usage);
        if (usagePage != kVirtualPenUsagePage)
            return INVALID_HANDLE_VALUE;
        // Every usage other than the control one gets the message result and error.
        lastError_ = usage == kVirtualPenControlUsage ? controlError : messageError;
        return usage == kVirtualPenControlUsage ? controlResult : messageResult;
    }
    bool SetNumInputBuffers(HANDLE, ULONG count) override
    {
        inputBuffers.push_back(count);
        lastError_ = setBuffersError;
        return setBuffersOk;
    }
    bool WriteHidReport(HANDLE device, const BYTE* report) override
    {
        // Covers the two write lists only; the other lists are filled without the lock.
        std::lock_guard<std::mutex> guard(lock_);
        // Both lists have the same cap and grow together, so writeHandles[i] belongs to
        // reports[i]. A write is recorded even when writeOk makes it fail, and it leaves
        // lastError_ as the previous call set it.
        if (writeHandles.size() < kReserve)
            writeHandles.push_back(device);
        Report r;
        for (size_t i = 0; i < r.size(); ++i)
            r[i] = report[i];
        if (reports.size() < kReserve)
            reports.push_back(r);
        return writeOk;
    }
    void CloseDevice(HANDLE device) override { closed.push_back(device); }
    DWORD LastError() override { return lastError_; }
    void Log(const std::wstring& line) override { logs.push_back(line); }

private:
    std::mutex lock_;
    DWORD lastError_ = 0;
};

// The WinTab service: processes with a current context, and what was handed in.
class FakeWinTab : public IWinTabPenSink {
public:
    FakeWinTab()
    {
        samples.reserve(kReserve);
        samplePids.reserve(kReserve);
    }

    std::map<DWORD, WinTabTopContext> contexts;
    std::vector<WinTabSample> samples;
    std::vector<DWORD> samplePids;
    int lookups = 0;
    int leaves = 0;

    bool GetTopContextInfo(DWORD pid, WinTabTopContext& context) override
    {
        ++lookups;
        auto it = contexts.find(pid);
        // A pid without an entry still counts as a lookup and leaves the caller's context
        // untouched.
        if (it == contexts.end())
            return false;
        context = it->second;
        return true;
    }
    void ProducePackets(DWORD pid, const WinTabSample& sample) override
    {
        if (samples.size() < kReserve) {
            samples.push_back(sample);
            samplePids.push_back(pid);
        }
    }
    void LeaveProximityAll() override { ++leaves; }
};

class FakeInput : public IInputInjector {
public:
    FakeInput() { inputs.reserve(kReserve); }
    std::vector<INPUT> inputs;
    using IInputInjector::Send;
    bool Send(const INPUT* records, size_t count) override
    {
        // Past the cap records are dropped but the call still succeeds: with 8190 held, a batch of
        // 4 keeps its first 2.
        for (size_t i = 0; i < count && inputs.size() < kReserve; ++i)
            inputs.push_back(records[i]);
        return true;
    }
};

// Time stands still unless advanced; waits are recorded and advance it.
class FakeClock : public IPenClock {
public:
    FakeClock() { waits.reserve(kReserve); }
    // The low half is 0x123, so code that cuts the time to 32 bits gets a visibly different value.
    uint64_t now = 0x100000123ULL;  // past 32 bits: GetTickCount is the low half
    std::vector<DWORD> waits;
    uint64_t Now() override { return now; }
    bool Wait(HANDLE, DWORD ms) override
    {
        if (waits.size() < kReserve)
            waits.push_back(ms);
        // A wait of 5 ms returns at once with now 5 higher; the handle is ignored and the result
        // is always false.
        now += ms;
        return false;
    }
};

}  // namespace penoutput_test
