#pragma once
// Whether a downloaded installation package is genuinely the vendor's, and starting it.
// Both are seams: the program uses the system's signature check and shell; tests give
// their own.
#include <windows.h>

#include <string>

enum class PackageTrust {
    Trusted,      // validly signed, trusted chain, signed by the expected company
    Unsigned,     // no signature at all
    Untrusted,    // a signature that does not verify (altered file, untrusted or bad chain)
    WrongSigner,  // verifies, but signed by someone else
};

class IPackageVerifier {
public:
    virtual ~IPackageVerifier() = default;
    // file: an open read handle of the package, held by the caller so the file cannot
    // change underneath; path: the same file's name.
    virtual PackageTrust Verify(HANDLE file, const std::wstring& path) = 0;
};

class IPackageOpener {
public:
    virtual ~IPackageOpener() = default;
    // Starts the package; true when it started.
    virtual bool Open(const std::wstring& path) = 0;
};

// The system's Authenticode check (WinVerifyTrust) of the file behind the handle, and the
// signer's name compared with the expected company name (an empty name matches nobody).
class WinTrustVerifier : public IPackageVerifier {
public:
    explicit WinTrustVerifier(const std::wstring& companyName) : companyName_(companyName) {}
    PackageTrust Verify(HANDLE file, const std::wstring& path) override;
    // The simple display name of the certificate that signed the verified file.
    static std::wstring SignerNameOf(HANDLE stateData);

private:
    std::wstring companyName_;
};

// ShellExecute with the verb "open", shown normally.
class ShellPackageOpener : public IPackageOpener {
public:
    bool Open(const std::wstring& path) override;
};
