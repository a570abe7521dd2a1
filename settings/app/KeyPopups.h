#pragma once
// The key pop-ups of the program: the key-value overlay and the key-function toast, each
// one window for the whole program, made on first use.
#include "settings/app/ProgramServices.h"

class KeyPopups : public IKeyFeedback {
public:
    void ShowKeyValues(HWND owner, const Json::Value& argument) override;
    void ShowHardKeyValue(const Json::Value& argument) override;
    void HideHardKeyValue(const Json::Value& argument) override;
};
