// The hot key that shows the settings window, registered with the system for real and
// checked from another process: a combination another program holds keeps the previous
// one, re-entering the held one works, and nothing stays registered once the
// registration is gone. The hot key's message arrives for a real key press.
#include "HotKeyPeers.h"

#include "settings/core/HotKeyRules.h"
#include "settings/core/HotKeyTable.h"
#include "settings/core/ShowHotKeyRegistration.h"

#include "support/Input.h"
#include "support/PeerProcess.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Combinations no other test program registers.
ShowHotKey Combination(UINT key)
{
    ShowHotKey k;
    k.ctrl = k.alt = k.shift = true;
    k.key = static_cast<int>(key);
    return k;
}

class HotKeyRegistrationTest : public ::testing::Test {
protected:
    HotKeyTable table_;
    MessageRecorder window_{{WM_HOTKEY}};
    const ShowHotKey first_ = Combination(VK_F9);
    const ShowHotKey second_ = Combination(VK_F10);
};

}  // namespace

TEST_F(HotKeyRegistrationTest, ACombinationHeldElsewhereKeepsThePreviousOne)
{
    ShowHotKeyRegistration registration(table_, window_.Window());
    ASSERT_EQ(HotKeyOutcome::Registered, registration.Apply(first_));
    ASSERT_FALSE(FreeForOthers(first_));

    HeldElsewhere other(second_);
    ASSERT_TRUE(other.Started());
    EXPECT_EQ(HotKeyOutcome::KeptPrevious, registration.Apply(second_));
    ShowHotKey held;
    ASSERT_TRUE(registration.Held(held));
    EXPECT_EQ(first_.key, held.key);
    // The previous combination is really registered again, not just remembered.
    EXPECT_FALSE(FreeForOthers(first_));
}

TEST_F(HotKeyRegistrationTest, ReenteringTheHeldCombinationSucceeds)
{
    ShowHotKeyRegistration registration(table_, window_.Window());
    ASSERT_EQ(HotKeyOutcome::Registered, registration.Apply(first_));
    EXPECT_EQ(HotKeyOutcome::Registered, registration.Apply(first_));
    EXPECT_FALSE(FreeForOthers(first_));
}

TEST_F(HotKeyRegistrationTest, NothingStaysRegisteredOnceTheRegistrationIsGone)
{
    {
        ShowHotKeyRegistration registration(table_, window_.Window());
        ASSERT_EQ(HotKeyOutcome::Registered, registration.Apply(first_));
        ASSERT_EQ(HotKeyOutcome::Registered, registration.Apply(second_));
        // Replacing a combination lets the old one go.
        EXPECT_TRUE(FreeForOthers(first_));
    }
    EXPECT_TRUE(FreeForOthers(second_));

    // A first attempt that is refused leaves no hot key at all.
    HeldElsewhere other(first_);
    ASSERT_TRUE(other.Started());
    ShowHotKeyRegistration registration(table_, window_.Window());
    EXPECT_EQ(HotKeyOutcome::None, registration.Apply(first_));
    ShowHotKey held;
    EXPECT_FALSE(registration.Held(held));
}

TEST_F(HotKeyRegistrationTest, PressingTheCombinationSendsTheNamedHotKey)
{
    ShowHotKeyRegistration registration(table_, window_.Window());
    ASSERT_EQ(HotKeyOutcome::Registered, registration.Apply(first_));
    KeyChord({VK_LCONTROL, VK_LMENU, VK_LSHIFT, VK_F9});
    ASSERT_TRUE(window_.WaitFor(WM_HOTKEY, 5000));
    const RecordedMessage hotKey = window_.Messages().back();
    EXPECT_TRUE(table_.IsHotKey(kShowMainWndHotKey, hotKey.wParam));
    EXPECT_FALSE(table_.IsHotKey(L"SomethingElse", hotKey.wParam));
    EXPECT_EQ(table_.AtomOf(kShowMainWndHotKey), table_.AtomOf(kShowMainWndHotKey));
}
