// The capture rule of the key box, event by event, with the modifier state it carries.
#include "settings/pages/KeyCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Step {
    UINT message;
    DWORD vk;
    bool swallow;
    bool record;
    uint8_t keyCode;
    uint16_t modifiers;
};

void RunSteps(const char* what, const std::vector<Step>& steps)
{
    CaptureModifierState state;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        const KeyCaptureResult r = ApplyKeyCaptureRule({true, true, s.message, s.vk}, state);
        SCOPED_TRACE(testing::Message() << what << ", step " << i << " vk 0x" << std::hex << s.vk);
        EXPECT_EQ(s.swallow, r.swallow);
        EXPECT_EQ(s.record, r.record);
        if (s.record) {
            EXPECT_EQ(s.keyCode, r.keyCode);
            EXPECT_EQ(s.modifiers, r.modifiers);
        }
    }
}

}  // namespace

TEST(KeyCaptureRule, SequencesOfKeysRecordTheirCombinations)
{
    const UINT D = WM_KEYDOWN, U = WM_KEYUP, SD = WM_SYSKEYDOWN, SU = WM_SYSKEYUP;
    RunSteps("Ctrl+Shift+S, then Alt alone", {{D, VK_LCONTROL, true, true, 0, 1},
                                              {D, VK_RSHIFT, true, true, 0, 3},
                                              {D, 'S', true, true, 0x53, 3},
                                              {U, 'S', true, false, 0, 0},
                                              {U, VK_RSHIFT, true, false, 0, 0},
                                              {U, VK_LCONTROL, true, false, 0, 0},
                                              {SD, VK_LMENU, true, true, 0, 4},
                                              {SU, VK_LMENU, true, false, 0, 0},
                                              {D, VK_F5, true, true, VK_F5, 0}});
    RunSteps("Windows key is captured and swallowed",
             {{D, VK_LWIN, true, true, 0, 8}, {D, 'E', true, true, 'E', 8}, {U, VK_LWIN, true, false, 0, 0}});
    // Keys outside the capturable set are swallowed but record nothing; the generic
    // modifier codes record key 0 without setting a flag.
    RunSteps("uncapturable keys", {{D, VK_CAPITAL, true, false, 0, 0},
                                   {D, VK_NUMLOCK, true, false, 0, 0},
                                   {D, VK_PAUSE, true, false, 0, 0},
                                   {D, VK_F13, true, false, 0, 0},
                                   {D, VK_F24, true, false, 0, 0},
                                   {D, VK_VOLUME_UP, true, false, 0, 0},
                                   {D, VK_MEDIA_PLAY_PAUSE, true, false, 0, 0},
                                   {D, VK_CONTROL, true, true, 0, 0},
                                   {D, VK_NUMPAD5, true, true, VK_NUMPAD5, 0}});
    // A modifier held when capture was not running is still released cleanly.
    RunSteps("release of a key never pressed", {{U, VK_RCONTROL, true, false, 0, 0}, {D, 'A', true, true, 'A', 0}});
}

TEST(KeyCaptureRule, NothingHappensUnlessTheKeyBoxOfTheActiveEditorHasTheFocus)
{
    struct Case {
        bool active;
        bool focused;
    };
    for (const Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
        CaptureModifierState state;
        state.shift = true;
        for (UINT message : {WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP}) {
            const KeyCaptureResult r = ApplyKeyCaptureRule({c.active, c.focused, message, VK_LCONTROL}, state);
            EXPECT_FALSE(r.swallow);
            EXPECT_FALSE(r.record);
        }
        // The modifier state is left alone.
        EXPECT_EQ(2, state.Mask());
    }
}
