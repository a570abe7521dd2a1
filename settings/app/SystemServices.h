#pragma once
// The system's implementations of the main window's jobs that need nothing of the
// program's other parts.
#include "settings/app/ProgramServices.h"

// The default browser, through the shell, shown maximised. Only web addresses (http and
// https) are opened: the address comes from the brand document, and the shell would run
// a program path just as readily.
class ShellWebPageOpener : public IWebPageOpener {
public:
    bool OpenWebPage(const std::wstring& url) override;
};

// Whether a text is an http or https address (scheme without regard to case, something
// after it, no control characters).
bool IsWebAddress(const std::wstring& url);

// The program file with the "runas" verb and the relaunch marker as its only parameter.
class SystemSelfRelaunch : public ISelfRelaunch {
public:
    bool IsElevated() override;
    bool StartElevatedCopy() override;
    void EndProcessNow() override;
};
