#pragma once
// Addresses the program hands to the shell to show as web pages (the brand's licence and
// feedback pages): only http and https addresses with a host are opened, so a brand
// document cannot make the shell start a program or open a file instead.
#include <string>

bool IsWebPageAddress(const std::wstring& url);
