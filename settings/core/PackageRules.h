#pragma once
// What an update description may ask of the program: the address the installation
// package comes from and the name it is saved under. Both come from the network, so
// only the safe forms are accepted.
#include <cstdint>
#include <string>

// No installation package is larger than this.
const uint64_t kMaxPackageBytes = 512ull * 1024 * 1024;
// The size limit of a package download: the size the description announces when it
// gives one (above zero), never more than kMaxPackageBytes.
uint64_t PackageSizeLimit(int64_t announcedSize);

// The description's "Size": decimal digits only (blanks around them allowed), within
// the signed 64-bit range; 0 for anything else (missing, signed, a fraction, too large).
int64_t ParsePackageSize(const std::wstring& text);

// An https address. allowLoopbackHttp also admits plain http to this machine
// ("127.0.0.1" or "localhost"), for tests against a local server; the program itself
// never sets it.
bool IsAcceptedPackageAddress(const std::wstring& url, bool allowLoopbackHttp);

// The last segment of the address's path, without query and fragment, when it is a
// plain program name: letters, digits, ".", "_" and "-", at most 100 characters,
// ending in ".exe", not beginning with "." and not a device name; otherwise empty.
std::wstring PackageFileNameOf(const std::wstring& url);
