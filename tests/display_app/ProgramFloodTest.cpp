// The settings program's driver link through a flood of hostile messages "from the
// driver": three other processes send the real NorvexTablet.exe thousands of malformed
// WM_COPYDATA messages at once (tests/peers/peer_driver_flood.cpp), among them records
// of 1 to 8 MB and nesting to 100,000 levels, so that its user-interface thread has a
// sent message waiting at every moment, while the driver's test build runs beside it. The
// registration keeps coming while the flood lasts and after it; afterwards the program's
// private bytes are back near those it had after receiving only the flood's valid
// messages; and a tablet plugged in afterwards is described, made current and shown.
//
// A block sent to a window is placed on the receiving thread's stack before its window
// procedure runs; the second test sends blocks larger than the 2 MB stack programs
// usually have, more of them than Wine's 64 nested window procedures.
#include "ProgramRig.h"

#include "support/DriverHarness.h"
#include "support/PeerProcess.h"
#include "support/ProcessMemory.h"
#include "support/Wait.h"

#include "common/Handles.h"
#include "common/JsonRead.h"
#include "common/Util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>

namespace {

std::string ToHex(DWORD value)
{
    char text[16];
    snprintf(text, sizeof(text), "%lx", static_cast<unsigned long>(value));
    return text;
}

constexpr int kRegister = 2;
constexpr int kDescribe = 3;
constexpr int kSelect = 8;

constexpr int kSenders = 3;
constexpr unsigned long kMessagesPerSender = 5000;
constexpr unsigned kLargestRecordMb = 8;
// What a program under Wine may hold after blocks of at most `largestMb` have come and
// gone although it keeps nothing of them: Wine hands it every block in buffers of the C
// library Wine itself runs on, and that library keeps freed buffers for reuse, below its
// trim threshold (twice the largest block it was given) at the end of its heap and where
// blocks lie between others still in use. It maps blocks above 32 MB by themselves and
// keeps none of those.
constexpr double WineKeepsAtMostMb(double largestMb)
{
    return 3 * largestMb;
}
// After the mixed flood, whose blocks of up to 8 MB came from three senders among thousands
// of others, the buffers that library keeps are spread wider on a loaded machine: measured
// 14 to 29 MB above the program sent only the valid messages. A program that lost the
// blocks on its stack kept about 480 MB.
constexpr double kFloodLeftoverAllowanceMb = 8 * kLargestRecordMb;

// The driver's journal of settings commands, read piece by piece: a flood makes the link
// ask for thousands of descriptions, too many for one status document.
class CommandJournal {
public:
    explicit CommandJournal(ProgramRig& rig) : rig_(rig) {}

    // Takes the commands journaled since the last look; false when the driver did not answer.
    bool Update()
    {
        const Json::Value status = rig_.BriefStatus(seen_);
        if (!status.isObject())
            return false;
        for (const Json::Value& e : JsonMember(status, "settings")) {
            ++counts_[JsonInt(e, "cmd")];
            if (!watched_.empty() && JsonString(e, "uuid") == watched_)
                watchedCommands_.push_back(JsonInt(e, "cmd"));
        }
        seen_ = JsonUInt(status, "settingsCount");
        return true;
    }
    size_t Count(int cmd) const
    {
        auto it = counts_.find(cmd);
        return it == counts_.end() ? 0 : it->second;
    }
    // Notes the commands naming this tablet from the next Update on.
    void Watch(const std::string& uuid) { watched_ = uuid; }
    size_t WatchedCount(int cmd) const
    {
        return static_cast<size_t>(std::count(watchedCommands_.begin(), watchedCommands_.end(), cmd));
    }
    size_t Total() const { return seen_; }

private:
    ProgramRig& rig_;
    size_t seen_ = 0;
    std::map<int, size_t> counts_;
    std::string watched_;
    std::vector<int> watchedCommands_;
};

// The program's private bytes, read from outside, and the highest figure read.
class ProgramMemory {
public:
    explicit ProgramMemory(DWORD pid) : process_(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid))
    {
    }
    bool Valid() const { return static_cast<bool>(process_); }
    double NowMb()
    {
        const double now = Megabytes(PrivateBytes(process_.Get()));
        highest_ = std::max(highest_, now);
        return now;
    }
    double HighestMb() const { return highest_; }

private:
    UniqueHandle process_;
    double highest_ = 0;
};

// The window has handled every message sent to it before this one.
bool Answers(HWND window)
{
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer) != 0;
}

// Waits until the link has registered twice more, so that the driver's device list (its
// answer) has come since what was sent before.
bool TwoMoreRegistrations(CommandJournal& journal)
{
    if (!journal.Update())
        return false;
    const size_t now = journal.Count(kRegister);
    return PumpUntil([&] { return journal.Update() && journal.Count(kRegister) >= now + 2; }, 15000);
}

// The program at rest for a reading of its memory: it has handled what was sent, the
// driver's device list has come again, and its window is shown and painted (the flood's
// 265 shows or hides it).
bool Settled(ProgramRig& rig, CommandJournal& journal)
{
    return Answers(rig.MainWindow()) && TwoMoreRegistrations(journal) && rig.Show() && Answers(rig.MainWindow());
}

// kSenders floods at the program's main window, seeds 20200707 + i; `extra` is added to
// each command line.
class Floods {
public:
    bool Start(ProgramRig& rig, const std::string& tablet, const std::wstring& extra)
    {
        for (int i = 0; i < kSenders; ++i) {
            reports_.push_back(rig.program.File(L"flood" + std::to_wstring(reports_.size()) + L".json"));
            std::wstring args = L"--hwnd " + std::to_wstring(reinterpret_cast<INT_PTR>(rig.MainWindow())) +
                                L" --messages " + std::to_wstring(kMessagesPerSender) + L" --seed " +
                                std::to_wstring(20200707 + i) + L" --uuid " + Quote(Utf8ToWide(tablet)) +
                                L" --max-record-kb " + std::to_wstring(kLargestRecordMb * 1024) + L" --report " +
                                Quote(reports_.back()) + L" " + extra;
            for (const wchar_t* model : {L"NVX_P106", L"NVX_M156", L"NVX_W140", L"DARVO_K201"})
                args += std::wstring(L" --model ") + model;
            peers_.push_back(std::make_unique<PeerProcess>());
            if (!peers_.back()->Start(PeerExePath(L"peer_driver_flood"), args))
                return false;
        }
        return true;
    }
    bool Running() const
    {
        return std::any_of(peers_.begin(), peers_.end(),
                           [](const std::unique_ptr<PeerProcess>& f) { return f->Running(); });
    }
    // Exit codes and reports of the floods that ended; false when one is missing.
    bool Collect(Json::Value& kinds, unsigned long& sent, unsigned long& taken, unsigned long long& bytes)
    {
        for (size_t i = 0; i < peers_.size(); ++i) {
            DWORD exitCode = 99;
            if (!peers_[i]->WaitExit(1000, &exitCode)) {
                ADD_FAILURE() << "flood " << i << " still runs";
                return false;
            }
            EXPECT_EQ(0u, exitCode) << "the program's window went away during the flood";
            Json::Value figures;
            if (!Json::Reader().parse(ReadWholeFile(reports_[i]), figures, false)) {
                ADD_FAILURE() << "flood report " << i;
                return false;
            }
            sent += JsonUInt(figures, "sent");
            taken += JsonUInt(figures, "taken");
            bytes += JsonUInt64(figures, "bytes");
            for (const std::string& kind : JsonMember(figures, "kinds").getMemberNames())
                kinds[kind] = JsonUInt(kinds, kind.c_str()) + JsonUInt(JsonMember(figures, "kinds"), kind.c_str());
        }
        peers_.clear();
        reports_.clear();
        return true;
    }

private:
    std::vector<std::unique_ptr<PeerProcess>> peers_;
    std::vector<std::wstring> reports_;
};

std::string WhatBecameOfTheProgram(ProgramRig& rig)
{
    DWORD code = STILL_ACTIVE;
    rig.Program().WaitExit(0, &code);
    std::string tail;
    const std::vector<std::string> lines = rig.LogLines();
    for (size_t i = lines.size() > 30 ? lines.size() - 30 : 0; i < lines.size(); ++i)
        tail += lines[i] + "\n";
    return "the program's window is gone (the program " +
           (code == STILL_ACTIVE ? std::string("still runs") : "ended with 0x" + ToHex(code)) + "); its log ends:\n" +
           tail;
}

// A tablet plugged in now is asked for (3), described, made current (8) and shown.
void ExpectANewTabletDescribedAndShown(ProgramRig& rig, CommandJournal& journal)
{
    ASSERT_TRUE(rig.Plug("B", "NVX", "M156"));
    const std::string tabletB = StatusTabletPath(rig.BriefStatus(0), "B");
    ASSERT_FALSE(tabletB.empty());
    journal.Watch(tabletB);
    EXPECT_TRUE(PumpUntil(
        [&] { return journal.Update() && journal.WatchedCount(kDescribe) >= 1 && journal.WatchedCount(kSelect) >= 1; },
        15000))
        << "tablet B: described " << journal.WatchedCount(kDescribe) << ", selected " << journal.WatchedCount(kSelect);
    EXPECT_TRUE(rig.WaitLog("Device connected: Norvex M156"));
}

}  // namespace

TEST(ProgramFlood, TheDriverLinkKeepsRegisteringThroughAFloodGivesItsMemoryBackAndDescribesANewTabletAfterIt)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.Prepare());
    // The disconnected page shows its built-in picture only: with the advertisement pictures
    // it would take another every five seconds while it is in view, a cache that fills with
    // the time the page was seen, not with the messages.
    for (int n = 0; n < 5; ++n)
        DeleteFileW(rig.program.File(L"AD\\" + std::to_wstring(n) + L".png").c_str());
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Plug("A", "NVX", "P106"));
    ASSERT_TRUE(rig.WaitLog("Device connected: Norvex P106"));
    const std::string tabletA = StatusTabletPath(rig.BriefStatus(0), "A");
    ASSERT_FALSE(tabletA.empty());
    ProgramMemory memory(rig.Program().Pid());
    ASSERT_TRUE(memory.Valid());
    CommandJournal journal(rig);
    ASSERT_TRUE(journal.Update());
    ASSERT_TRUE(Settled(rig, journal));
    const double startMb = memory.NowMb();

    // First the flood's valid messages alone, as a driver would send them, the window in
    // view: what the program holds after them is what it may hold after the whole flood.
    Floods valid;
    ASSERT_TRUE(valid.Start(rig, tabletA, L"--only valid"));
    ASSERT_TRUE(PumpUntil([&] { return !valid.Running(); }, 300000)) << "the valid messages did not end";
    Json::Value validKinds(Json::objectValue);
    unsigned long validSent = 0, validTaken = 0;
    unsigned long long validBytes = 0;
    ASSERT_TRUE(valid.Collect(validKinds, validSent, validTaken, validBytes));
    ASSERT_TRUE(Settled(rig, journal));
    const double validMb = memory.NowMb();

    // Then the whole flood, with the same seeds.
    const size_t registrationsBefore = journal.Count(kRegister);
    Floods floods;
    const DWORD floodStart = GetTickCount();
    ASSERT_TRUE(floods.Start(rig, tabletA, std::wstring()));
    size_t registrationsWhileFlooding = 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
            memory.NowMb();
            const bool running = floods.Running();
            if (running && journal.Update())
                registrationsWhileFlooding = journal.Count(kRegister) - registrationsBefore;
            return !running;
        },
        600000))
        << "the floods did not end";
    const DWORD floodMs = GetTickCount() - floodStart;
    EXPECT_GE(registrationsWhileFlooding, 2u) << "the registration stopped while the program was flooded";

    Json::Value kinds(Json::objectValue);
    unsigned long sent = 0, taken = 0;
    unsigned long long bytes = 0;
    ASSERT_TRUE(floods.Collect(kinds, sent, taken, bytes));
    EXPECT_EQ(kSenders * kMessagesPerSender, sent);
    if (!rig.Program().Running() || !IsWindow(rig.MainWindow()))
        FAIL() << WhatBecameOfTheProgram(rig);

    // Afterwards the window answers and the registration goes on.
    EXPECT_TRUE(Settled(rig, journal)) << "the window does not answer or the registration stopped after the flood";
    const double afterMb = memory.NowMb();

    std::cout << "flood: " << kSenders << " senders, " << sent << " messages (" << bytes / (1024 * 1024)
              << " MB) sent, " << taken << " taken, in " << floodMs << " ms; registrations while flooding "
              << registrationsWhileFlooding << ", in all " << journal.Count(kRegister)
              << "; commands the program sent the driver " << journal.Total()
              << "\n  kinds: " << Json::FastWriter().write(kinds) << "  private bytes of the program: before "
              << startMb << " MB, after the " << validSent << " valid messages alone " << validMb << " MB, at most "
              << memory.HighestMb() << " MB, after the flood " << afterMb << " MB (budget "
              << validMb + kFloodLeftoverAllowanceMb << " MB)" << std::endl;
    EXPECT_LE(afterMb - validMb, kFloodLeftoverAllowanceMb)
        << "the program kept " << afterMb - validMb << " MB more than after the valid messages alone";

    ExpectANewTabletDescribedAndShown(rig, journal);
    EXPECT_TRUE(rig.Stop());
}

TEST(ProgramFlood, BlocksLargerThanAUsualStackAreTakenAndLeaveNothingBehind)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.Prepare());
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Plug("A", "NVX", "P106"));
    ASSERT_TRUE(rig.WaitLog("Device connected: Norvex P106"));
    ProgramMemory memory(rig.Program().Pid());
    ASSERT_TRUE(memory.Valid());
    CommandJournal journal(rig);
    ASSERT_TRUE(journal.Update());
    ASSERT_TRUE(Answers(rig.MainWindow()));
    const double beforeMb = memory.NowMb();

    // 70 blocks of 3 MB and one of 40 MB from this process, each waited for.
    constexpr int kBlocks = 70;
    constexpr double kBlockMb = 3;
    const std::string block(static_cast<size_t>(kBlockMb * 1024 * 1024), 'x');
    const std::string large(40 * 1024 * 1024, 'x');
    int taken = 0;
    for (int i = 0; i <= kBlocks; ++i) {
        const std::string& bytes = i == kBlocks / 2 ? large : block;
        COPYDATASTRUCT data = {};
        data.dwData = 20200707;
        data.cbData = static_cast<DWORD>(bytes.size());
        data.lpData = const_cast<char*>(bytes.data());
        DWORD_PTR result = 0;
        if (SendMessageTimeoutW(rig.MainWindow(), WM_COPYDATA, 20200707, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                                &bytes == &large ? 30000 : 3000, &result))
            ++taken;
    }
    ASSERT_TRUE(Answers(rig.MainWindow()));
    const double afterMb = memory.NowMb();
    std::cout << "blocks taken: " << taken << " of " << kBlocks + 1 << "; private bytes of the program: before "
              << beforeMb << " MB, after them " << afterMb << " MB (budget " << beforeMb + WineKeepsAtMostMb(kBlockMb)
              << " MB)" << std::endl;
    EXPECT_EQ(kBlocks + 1, taken);
    if (!rig.Program().Running() || !IsWindow(rig.MainWindow()))
        FAIL() << WhatBecameOfTheProgram(rig);
    EXPECT_LE(afterMb - beforeMb, WineKeepsAtMostMb(kBlockMb))
        << "the blocks left " << afterMb - beforeMb << " MB behind";

    ExpectANewTabletDescribedAndShown(rig, journal);
    EXPECT_TRUE(rig.Stop());
}
