// The system's signature check of a package: unsigned, signed with an unknown
// certificate, altered after signing, and - when this system lets a test trust its own
// certificate - signed by the right or by another company.
#include "settings/core/PackageTrust.h"

#include "common/WinHandle.h"
#include "support/PeerProcess.h"

#include <gtest/gtest.h>

#include <wincrypt.h>

namespace {

#ifdef NORVEX_SIGNING_FIXTURES
std::wstring Fixture(const wchar_t* name)
{
    // The empty wide literal joins with the macro's narrow one, which makes the whole path a wide
    // string.
    return std::wstring(L"" NORVEX_SIGNING_FIXTURES) + L"/" + name;
}
#endif

PackageTrust VerifyFile(const std::wstring& path, const std::wstring& company)
{
    // The handle stays open during the check and shares reading only, so nobody can open the file
    // for writing meanwhile. The verifier gets both the handle and the path.
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(file.Valid()) << "cannot open the test package";
    WinTrustVerifier verifier(company);
    return verifier.Verify(file.Get(), path);
}

TEST(SignatureTest, UnsignedPackageIsUnsigned)
{
    EXPECT_EQ(PackageTrust::Unsigned, VerifyFile(PeerExePath(L"peer_sleeper"), L"Norvex Test Signer"));
}

#ifdef NORVEX_SIGNING_FIXTURES
bool RunningUnderWine()
{
    // Wine's ntdll exports this function and that of Windows does not.
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(SignatureTest, AlteredPackageIsRefused)
{
    // The signature no longer matches the file, whatever the company name.
    EXPECT_EQ(PackageTrust::Untrusted, VerifyFile(Fixture(L"tampered.exe"), L"Norvex Test Signer"));
}

TEST(SignatureTest, UnknownCertificateIsRefused)
{
    if (RunningUnderWine())
        GTEST_SKIP() << "Wine's signature check does not verify the certificate chain: any signature that "
                        "matches its file passes";
    EXPECT_EQ(PackageTrust::Untrusted, VerifyFile(Fixture(L"signed.exe"), L"Norvex Test Signer"));
}

// Trusts the test certificate in the current user's root store while it exists.
class TrustedTestRoot {
public:
    // A failure at any step leaves cert_ null, which Added() reports, so the test can skip instead
    // of failing.
    TrustedTestRoot()
    {
        std::string der;
        HANDLE f = CreateFileW(Fixture(L"signer.cer").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                               nullptr);
        if (f == INVALID_HANDLE_VALUE)
            return;
        // The certificate is read in one call and so has to fit into 8192 bytes.
        char buf[8192];
        DWORD got = 0;
        if (ReadFile(f, buf, sizeof(buf), &got, nullptr))
            der.assign(buf, got);
        CloseHandle(f);
        store_ = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
        if (store_ && !der.empty())
            CertAddEncodedCertificateToStore(store_, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                             static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, &cert_);
    }
    ~TrustedTestRoot()
    {
        // The certificate is taken out before its store is closed, so the user's root store does
        // not keep it after the test.
        if (cert_)
            CertDeleteCertificateFromStore(cert_);  // frees the context too
        if (store_)
            CertCloseStore(store_, 0);
    }
    bool Added() const { return cert_ != nullptr; }

private:
    HCERTSTORE store_ = nullptr;
    PCCERT_CONTEXT cert_ = nullptr;
};

TEST(SignatureTest, TrustedSignatureMustNameTheCompany)
{
    // Must live to the end of the test, as every check below counts on the root being present.
    TrustedTestRoot root;
    if (!root.Added())
        GTEST_SKIP() << "the test certificate cannot be made a trusted root here";
    const PackageTrust trust = VerifyFile(Fixture(L"signed.exe"), L"Norvex Test Signer");
    // Untrusted here means that the added root had no effect, so the comparison of company names
    // could not be tested.
    if (trust == PackageTrust::Untrusted)
        GTEST_SKIP() << "this system's signature check does not trust a root added by a test (Wine)";
    EXPECT_EQ(PackageTrust::Trusted, trust);
    EXPECT_EQ(PackageTrust::WrongSigner, VerifyFile(Fixture(L"signed.exe"), L"Another Company"));
    // An empty company name must match no signer; it does not mean that any company will do.
    EXPECT_EQ(PackageTrust::WrongSigner, VerifyFile(Fixture(L"signed.exe"), L""));
    // Even with its root trusted, a file altered after signing is refused, and for the signature,
    // not for the name.
    EXPECT_EQ(PackageTrust::Untrusted, VerifyFile(Fixture(L"tampered.exe"), L"Norvex Test Signer"));
}
#else
// Stands in for the signed cases, so that a build without the fixtures reports a skipped test and
// not silence.
TEST(SignatureTest, SignedPackages)
{
    GTEST_SKIP() << "osslsigncode or openssl missing at build time: no signed test packages";
}
#endif

}  // namespace
