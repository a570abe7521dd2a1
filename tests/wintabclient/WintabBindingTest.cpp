// The WinTab binding against test libraries that record their calls and fail or fault on
// demand (tests/peers/wintab_fake): what is bound, the context the program asks for, and
// a library that faults inside a call.
#include "settings/core/WintabClient.h"

#include "common/Util.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace wintab_api;

namespace {

std::wstring FakeLibrary(const wchar_t* name)
{
    return GetModuleDir() + L"\\" + name + L".dll";
}

// The control exports of a loaded fake library.
class FakeLibraryControl {
public:
    explicit FakeLibraryControl(const wchar_t* name) : module_(GetModuleHandleW((std::wstring(name) + L".dll").c_str()))
    {
        Bind("FakeWintabFault", fault_);
        Bind("FakeWintabInfoSize", infoSize_);
        Bind("FakeWintabLog", log_);
        Bind("FakeWintabReset", reset_);
        if (reset_)
            reset_();
    }
    bool Ok() const { return fault_ && infoSize_ && log_ && reset_; }
    void Fault(const char* function, int how) { fault_(function, how); }
    void InfoSize(UINT size) { infoSize_(size); }
    std::string Log()
    {
        std::vector<char> text(static_cast<size_t>(log_(nullptr, 0)) + 1);
        log_(text.data(), static_cast<int>(text.size()));
        return text.data();
    }

private:
    template <typename Fn>
    void Bind(const char* name, Fn& slot)
    {
        FARPROC proc = module_ ? GetProcAddress(module_, name) : nullptr;
        memcpy(&slot, &proc, sizeof(slot));
    }
    HMODULE module_;
    void (*fault_)(const char*, int) = nullptr;
    void (*infoSize_)(UINT) = nullptr;
    int (*log_)(char*, int) = nullptr;
    void (*reset_)() = nullptr;
};

struct Logged {
    std::vector<std::wstring> lines;
    WintabClientEnv Env(const wchar_t* library)
    {
        WintabClientEnv env;
        env.library = FakeLibrary(library);
        env.log = [this](const std::wstring& line) { lines.push_back(line); };
        return env;
    }
};

const std::string kOpenArgs = "options=0x6,data=0x5c0,mode=0x40,base=0x7ff0,enable=1";

}  // namespace

// No library, or one without all twenty functions: nothing is bound, the library is
// let go, and every operation is a harmless no-op.
TEST(WintabBinding, MissingOrIncompleteLibraryCountsAsAbsent)
{
    for (const wchar_t* name : {L"no_such_wintab", L"wintab_old"}) {
        SCOPED_TRACE(WideToUtf8(name));
        Logged logged;
        WintabClient client(logged.Env(name));
        EXPECT_FALSE(client.LoadWintab());
        EXPECT_FALSE(client.IsBound());
        EXPECT_EQ(nullptr, GetModuleHandleW((std::wstring(name) + L".dll").c_str())) << "the library is freed";
        client.OpenWintabContext(HWND_MESSAGE);
        EXPECT_EQ(nullptr, client.OpenContext());
        WintabPenPacket packet;
        EXPECT_FALSE(client.ReadWintabPacket(reinterpret_cast<HCTX>(1), 1, packet));
        EXPECT_FALSE(client.CloseWintabContext());
        EXPECT_TRUE(logged.lines.empty());
    }
}

// The context: the default context with the program's options, packet fields and mode;
// reopening closes the open one first; packets come back field by field.
TEST(WintabBinding, OneContextWithTheProgramsFieldsAtATime)
{
    Logged logged;
    WintabClient client(logged.Env(L"wintab_fake"));
    ASSERT_TRUE(client.LoadWintab());
    FakeLibraryControl fake(L"wintab_fake");
    ASSERT_TRUE(fake.Ok());

    client.OpenWintabContext(HWND_MESSAGE);
    client.OpenWintabContext(HWND_MESSAGE);
    EXPECT_EQ(reinterpret_cast<HCTX>(2), client.OpenContext());
    WintabPenPacket packet;
    ASSERT_TRUE(client.ReadWintabPacket(client.OpenContext(), 7, packet));
    EXPECT_EQ(1u, packet.buttons);
    EXPECT_EQ(7, packet.x);
    EXPECT_EQ(8, packet.y);
    EXPECT_EQ(70u, packet.pressure);
    EXPECT_TRUE(client.CloseWintabContext());
    EXPECT_EQ(nullptr, client.OpenContext());
    EXPECT_EQ("WTInfoA(3,0);WTOpenA(" + kOpenArgs + ");WTInfoA(3,0);WTClose(1);WTOpenA(" + kOpenArgs +
                  ");WTPacket(2,7);WTClose(2);",
              fake.Log());
    EXPECT_TRUE(logged.lines.empty());
}

// A library that cannot give the default context opens nothing: a context on a zeroed
// record would message the window from number 0 up (WM_CREATE, WM_DESTROY, ...).
TEST(WintabBinding, NoContextWithoutTheDefaultContext)
{
    Logged logged;
    WintabClient client(logged.Env(L"wintab_fake"));
    ASSERT_TRUE(client.LoadWintab());
    FakeLibraryControl fake(L"wintab_fake");
    fake.InfoSize(0);
    client.OpenWintabContext(HWND_MESSAGE);
    EXPECT_EQ(nullptr, client.OpenContext());
    EXPECT_EQ("WTInfoA(3,0);", fake.Log());
}

// A library that faults (an access violation, or a software exception nobody handles)
// ends the call, not the program. In WTInfoA and WTOpenA the library counts as absent from
// then on (and is never freed); in WTPacket and WTClose only that call fails.
TEST(WintabBinding, FaultInsideTheLibraryIsLoggedAndSurvived)
{
    struct Case {
        const char* function;
        int how;
        const wchar_t* logged;  // the start of the log line
        bool boundAfter;
    };
    // The library is freed after the first two; it stays mapped once it has faulted in
    // WTInfoA or WTOpenA.
    const Case cases[] = {
        {"WTPacket", 1, L"WTPacket Err=", true},
        {"WTClose", 2, L"WTClose Err=", true},
        {"WTInfoA", 1, L"WTInfo Exception:-1073741819", false},  // 0xC0000005
        {"WTInfoA", 2, L"WTInfo Exception:-536870911", false},   // 0xE0000001
        {"WTOpenA", 1, L"WTOpen Exception:-1073741819", false},
        {"WTOpenA", 2, L"WTOpen Exception:-536870911", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " how " + std::to_string(c.how));
        Logged logged;
        {
            WintabClient client(logged.Env(L"wintab_fake"));
            ASSERT_TRUE(client.LoadWintab());
            FakeLibraryControl fake(L"wintab_fake");
            fake.Fault(c.function, c.how);

            client.OpenWintabContext(HWND_MESSAGE);
            WintabPenPacket packet;
            const bool read = client.ReadWintabPacket(client.OpenContext(), 3, packet);
            if (std::string(c.function) == "WTPacket") {
                EXPECT_FALSE(read);
            }
            const bool closed = client.CloseWintabContext();
            EXPECT_EQ(c.boundAfter, client.IsBound());
            if (!c.boundAfter) {
                EXPECT_FALSE(closed);
                EXPECT_EQ(nullptr, client.OpenContext());
            }
            ASSERT_EQ(1u, logged.lines.size());
            EXPECT_EQ(0u, logged.lines[0].rfind(c.logged, 0)) << WideToUtf8(logged.lines[0]);
            if (std::string(c.function) == "WTPacket") {
                EXPECT_EQ(L' ', logged.lines[0].back()) << "the packet line ends with a blank";
            }
            fake.Fault("", 0);
        }
        EXPECT_EQ(!c.boundAfter, GetModuleHandleW(L"wintab_fake.dll") != nullptr);
    }
}

namespace {

int g_topLevelCalls = 0;

LONG WINAPI CountingTopLevelFilter(EXCEPTION_POINTERS*)
{
    ++g_topLevelCalls;
    return EXCEPTION_EXECUTE_HANDLER;
}

[[gnu::noinline]] void ThrowOutsideAGuardedCall()
{
    throw std::runtime_error("outside");
}

}  // namespace

// While the binding's guard is in place, and after it has taken a fault inside the library,
// exceptions outside a guarded call go where they went before: a C++ exception to its own
// handler, an exception nothing handles to the top-level filter the process had. Once the
// binding is gone that filter is the process's filter again.
TEST(WintabBinding, OutsideAGuardedCallExceptionsGoWhereTheyWent)
{
    const LPTOP_LEVEL_EXCEPTION_FILTER before = SetUnhandledExceptionFilter(&CountingTopLevelFilter);
    {
        Logged logged;
        WintabClient client(logged.Env(L"wintab_fake"));
        ASSERT_TRUE(client.LoadWintab());
        FakeLibraryControl fake(L"wintab_fake");
        client.OpenWintabContext(HWND_MESSAGE);
        fake.Fault("WTPacket", 1);
        WintabPenPacket packet;
        ASSERT_FALSE(client.ReadWintabPacket(client.OpenContext(), 3, packet));
        ASSERT_EQ(1u, logged.lines.size()) << "a fault was taken inside the library";
        fake.Fault("", 0);

        EXPECT_THROW(ThrowOutsideAGuardedCall(), std::runtime_error);

        EXCEPTION_RECORD record = {};
        record.ExceptionCode = 0xE04E5658;
        CONTEXT context = {};
        RtlCaptureContext(&context);
        EXCEPTION_POINTERS pointers = {&record, &context};
        g_topLevelCalls = 0;
        EXPECT_EQ(EXCEPTION_EXECUTE_HANDLER, UnhandledExceptionFilter(&pointers));
        EXPECT_EQ(1, g_topLevelCalls) << "the process's own top-level filter ran";
        client.CloseWintabContext();
    }
    EXPECT_EQ(&CountingTopLevelFilter, SetUnhandledExceptionFilter(before));
}
