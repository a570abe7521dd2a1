// The settings program's driver link through a flood of hostile messages "from the
// driver": three other processes send the real NorvexTablet.exe thousands of malformed
// WM_COPYDATA messages at once (tests/peers/peer_driver_flood.cpp), so that its
// user-interface thread has a sent message waiting at every moment, while the driver's
// test build runs beside it. The registration keeps coming while the flood lasts and
// after it, and a tablet plugged in afterwards is described, made current and shown.
#include "ProgramRig.h"

#include "support/DriverHarness.h"
#include "support/PeerProcess.h"
#include "support/Wait.h"

#include "common/JsonRead.h"
#include "common/Util.h"

#include <gtest/gtest.h>

#include <algorithm>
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
constexpr unsigned long kMessagesPerSender = 6000;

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

}  // namespace

TEST(ProgramFlood, TheDriverLinkKeepsRegisteringThroughAFloodAndDescribesANewTabletAfterIt)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.Prepare());
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Plug("A", "NVX", "P106"));
    ASSERT_TRUE(rig.WaitLog("Device connected: Norvex P106"));
    const std::string tabletA = StatusTabletPath(rig.BriefStatus(0), "A");
    ASSERT_FALSE(tabletA.empty());
    CommandJournal journal(rig);
    ASSERT_TRUE(journal.Update());
    const size_t registrationsBefore = journal.Count(kRegister);

    // The floods name tablet A and the sample models, so that odd tablets are asked for,
    // described and made current, and A comes and goes.
    std::vector<std::unique_ptr<PeerProcess>> floods;
    std::vector<std::wstring> reports;
    const DWORD floodStart = GetTickCount();
    for (int i = 0; i < kSenders; ++i) {
        reports.push_back(rig.program.File(L"flood" + std::to_wstring(i) + L".json"));
        std::wstring args = L"--hwnd " + std::to_wstring(reinterpret_cast<INT_PTR>(rig.MainWindow())) +
                            L" --messages " + std::to_wstring(kMessagesPerSender) + L" --seed " +
                            std::to_wstring(20200707 + i) + L" --uuid " + Quote(Utf8ToWide(tabletA)) + L" --report " +
                            Quote(reports.back());
        for (const wchar_t* model : {L"NVX_P106", L"NVX_M156", L"NVX_W140", L"DARVO_K201"})
            args += std::wstring(L" --model ") + model;
        floods.push_back(std::make_unique<PeerProcess>());
        ASSERT_TRUE(floods.back()->Start(PeerExePath(L"peer_driver_flood"), args));
    }
    auto flooding = [&] {
        return std::any_of(floods.begin(), floods.end(),
                           [](const std::unique_ptr<PeerProcess>& f) { return f->Running(); });
    };

    // Registrations arrive while the floods still run.
    size_t registrationsWhileFlooding = 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
            const bool running = flooding();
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
    for (int i = 0; i < kSenders; ++i) {
        DWORD exitCode = 99;
        ASSERT_TRUE(floods[i]->WaitExit(1000, &exitCode));
        EXPECT_EQ(0u, exitCode) << "the program's window went away during the flood";
        Json::Value figures;
        ASSERT_TRUE(Json::Reader().parse(ReadWholeFile(reports[i]), figures, false)) << "flood report " << i;
        sent += JsonUInt(figures, "sent");
        taken += JsonUInt(figures, "taken");
        for (const std::string& kind : JsonMember(figures, "kinds").getMemberNames())
            kinds[kind] = JsonUInt(kinds, kind.c_str()) + JsonUInt(JsonMember(figures, "kinds"), kind.c_str());
    }
    EXPECT_EQ(kSenders * kMessagesPerSender, sent);
    if (!rig.Program().Running() || !IsWindow(rig.MainWindow())) {
        DWORD code = STILL_ACTIVE;
        rig.Program().WaitExit(0, &code);
        std::string tail;
        const std::vector<std::string> lines = rig.LogLines();
        for (size_t i = lines.size() > 30 ? lines.size() - 30 : 0; i < lines.size(); ++i)
            tail += lines[i] + "\n";
        FAIL() << "the program's window is gone after the flood (the program "
               << (code == STILL_ACTIVE ? std::string("still runs") : "ended with 0x" + ToHex(code))
               << "); its log ends:\n"
               << tail;
    }

    // Afterwards the window answers and the registration goes on.
    DWORD_PTR answer = 0;
    EXPECT_TRUE(SendMessageTimeoutW(rig.MainWindow(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer));
    ASSERT_TRUE(journal.Update());
    const size_t registrationsAtEnd = journal.Count(kRegister);
    EXPECT_TRUE(
        PumpUntil([&] { return journal.Update() && journal.Count(kRegister) >= registrationsAtEnd + 2; }, 15000))
        << "registrations after the flood: " << journal.Count(kRegister) - registrationsAtEnd;

    // A tablet plugged in now is asked for, described, made current and shown.
    ASSERT_TRUE(rig.Plug("B", "NVX", "M156"));
    const std::string tabletB = StatusTabletPath(rig.BriefStatus(0), "B");
    ASSERT_FALSE(tabletB.empty());
    journal.Watch(tabletB);
    EXPECT_TRUE(PumpUntil(
        [&] { return journal.Update() && journal.WatchedCount(kDescribe) >= 1 && journal.WatchedCount(kSelect) >= 1; },
        15000))
        << "tablet B: described " << journal.WatchedCount(kDescribe) << ", selected " << journal.WatchedCount(kSelect);
    EXPECT_TRUE(rig.WaitLog("Device connected: Norvex M156"));

    std::cout << "flood: " << kSenders << " senders, " << sent << " messages sent, " << taken << " taken, in "
              << floodMs << " ms; registrations while flooding " << registrationsWhileFlooding << ", in all "
              << journal.Count(kRegister) << "; commands the program sent the driver " << journal.Total()
              << "\n  kinds: " << Json::FastWriter().write(kinds);
    EXPECT_TRUE(rig.Stop());
}
