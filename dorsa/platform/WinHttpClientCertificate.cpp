#include "dorsa/platform/WinHttpClientCertificatePrivate.h"

#include "dorsa/platform/WideText.h"
#include "dorsa/platform/WinHttpTrustPrivate.h"

#include <bcrypt.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace zvrtkDorsaServiceLayer {
namespace detail {

namespace {

using Bytes = std::vector<BYTE>;

// Zeroes a buffer that held key material before it goes.
struct Wiped {
    Bytes bytes;
    ~Wiped() { SecureZeroMemory(bytes.data(), bytes.size()); }
};

const BYTE s_sequence = 0x30;
const BYTE s_integer = 0x02;
const BYTE s_octetString = 0x04;
const BYTE s_objectId = 0x06;

// Object identifiers, as their DER contents.
const Bytes s_rsaEncryption = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01};
const Bytes s_ecPublicKey = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x02, 0x01};
const Bytes s_pbes2 = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x05, 0x0D};
const Bytes s_pbkdf2 = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x05, 0x0C};
const Bytes s_hmacPrefix = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x02}; // then 7, 9, 10 or 11
const Bytes s_aesCbcPrefix = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x01}; // then 2, 22 or 42

// One DER element: its contents.
struct DerElement {
    const BYTE* data = nullptr;
    std::size_t size = 0;

    Bytes Copy() const { return Bytes(data, data + size); }
    bool Is(const Bytes& oid) const { return size == oid.size() && std::equal(oid.begin(), oid.end(), data); }
    bool StartsWith(const Bytes& prefix, std::size_t extra) const
    {
        return size == prefix.size() + extra && std::equal(prefix.begin(), prefix.end(), data);
    }
};

// Reads the DER elements of a range one after another.
class DerReader {
public:
    DerReader(const BYTE* data, std::size_t size) : m_at(data), m_end(data + size) {}
    explicit DerReader(const DerElement& element) : DerReader(element.data, element.size) {}

    // The next element, which must carry @p tag; false when it does not or is malformed.
    bool Next(BYTE tag, DerElement& element)
    {
        if (m_end - m_at < 2 || m_at[0] != tag) {
            return false;
        }
        const BYTE* at = m_at + 1;
        std::size_t length = *at++;
        if (length & 0x80) {
            std::size_t bytes = length & 0x7F;
            if (bytes == 0 || bytes > 4 || static_cast<std::size_t>(m_end - at) < bytes) {
                return false;
            }
            for (length = 0; bytes > 0; --bytes) {
                length = (length << 8) | *at++;
            }
        }
        if (static_cast<std::size_t>(m_end - at) < length) {
            return false;
        }
        element = {at, length};
        m_at = at + length;
        return true;
    }
    // The next element when it carries @p tag; false, reading nothing, when it does not.
    bool NextIf(BYTE tag, DerElement& element) { return m_at != m_end && *m_at == tag && Next(tag, element); }

private:
    const BYTE* m_at;
    const BYTE* m_end;
};

std::size_t IntegerValue(const DerElement& integer)
{
    std::size_t value = 0;
    for (std::size_t i = 0; i < integer.size; ++i) {
        value = (value << 8) | integer.data[i];
    }
    return integer.size <= sizeof(std::size_t) ? value : 0;
}

// The RSAPrivateKey inside a PrivateKeyInfo (PKCS#8); "" or why not.
std::string UnwrapPrivateKeyInfo(const Bytes& der, Bytes& rsaKey)
{
    DerElement info, version, algorithm, oid, key;
    DerReader outer(der.data(), der.size());
    if (!outer.Next(s_sequence, info)) {
        return "the key is not a PKCS#8 private key";
    }
    DerReader fields(info);
    if (!fields.Next(s_integer, version) || !fields.Next(s_sequence, algorithm) ||
        !DerReader(algorithm).Next(s_objectId, oid) || !fields.Next(s_octetString, key)) {
        return "the key is not a PKCS#8 private key";
    }
    if (oid.Is(s_ecPublicKey)) {
        return "the Windows build takes RSA keys only, and this one is an EC key";
    }
    if (!oid.Is(s_rsaEncryption)) {
        return "the Windows build takes RSA keys only";
    }
    rsaKey = key.Copy();
    return std::string();
}

struct AlgorithmClose {
    using pointer = BCRYPT_ALG_HANDLE;
    void operator()(BCRYPT_ALG_HANDLE handle) const { BCryptCloseAlgorithmProvider(handle, 0); }
};
struct KeyDestroy {
    using pointer = BCRYPT_KEY_HANDLE;
    void operator()(BCRYPT_KEY_HANDLE handle) const { BCryptDestroyKey(handle); }
};
using Algorithm = std::unique_ptr<void, AlgorithmClose>;
using SymmetricKey = std::unique_ptr<void, KeyDestroy>;

Algorithm OpenAlgorithm(const wchar_t* name, ULONG flags)
{
    BCRYPT_ALG_HANDLE handle = nullptr;
    return Algorithm(BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle, name, nullptr, flags)) ? handle : nullptr);
}

// PBES2 parameters: PBKDF2 (salt, iterations, the HMAC's hash) and AES-CBC (key size, IV).
struct Pbes2 {
    DerElement salt;
    std::size_t iterations = 0;
    const wchar_t* hash = BCRYPT_SHA1_ALGORITHM;
    std::size_t keySize = 0;
    DerElement iv;
};

bool ReadPbes2(const DerElement& parameters, Pbes2& read)
{
    DerElement derivation, kdfOid, kdfParameters, iterations, keyLength, prf, prfOid, scheme, cipherOid;
    DerReader fields(parameters);
    if (!fields.Next(s_sequence, derivation) || !fields.Next(s_sequence, scheme)) {
        return false;
    }
    DerReader kdf(derivation);
    if (!kdf.Next(s_objectId, kdfOid) || !kdfOid.Is(s_pbkdf2) || !kdf.Next(s_sequence, kdfParameters)) {
        return false;
    }
    DerReader pbkdf2(kdfParameters);
    if (!pbkdf2.Next(s_octetString, read.salt) || !pbkdf2.Next(s_integer, iterations)) {
        return false;
    }
    // A count past any real key's would keep the call deriving for minutes.
    const std::size_t maxIterations = 10000000;
    read.iterations = IntegerValue(iterations);
    if (read.iterations > maxIterations) {
        return false;
    }
    pbkdf2.NextIf(s_integer, keyLength);
    if (pbkdf2.NextIf(s_sequence, prf)) {
        if (!DerReader(prf).Next(s_objectId, prfOid) || !prfOid.StartsWith(s_hmacPrefix, 1)) {
            return false;
        }
        const BYTE which = prfOid.data[prfOid.size - 1];
        read.hash = which == 7    ? BCRYPT_SHA1_ALGORITHM
                    : which == 9  ? BCRYPT_SHA256_ALGORITHM
                    : which == 10 ? BCRYPT_SHA384_ALGORITHM
                    : which == 11 ? BCRYPT_SHA512_ALGORITHM
                                  : nullptr;
    }
    DerReader cipher(scheme);
    if (!read.hash || read.iterations == 0 || !cipher.Next(s_objectId, cipherOid) ||
        !cipherOid.StartsWith(s_aesCbcPrefix, 1) || !cipher.Next(s_octetString, read.iv) || read.iv.size != 16) {
        return false;
    }
    const BYTE which = cipherOid.data[cipherOid.size - 1];
    read.keySize = which == 2 ? 16 : which == 22 ? 24 : which == 42 ? 32 : 0;
    return read.keySize != 0;
}

// Decrypts an EncryptedPrivateKeyInfo (PBES2: PBKDF2 with HMAC-SHA, then AES-CBC) into its
// PrivateKeyInfo; "" or why not.
std::string DecryptPrivateKeyInfo(const Bytes& der, const std::string& password, Bytes& plain)
{
    static const std::string s_unsupported = "the key's encryption is not one the Windows build reads (it reads "
                                             "PBES2 with PBKDF2 and AES-CBC, as openssl pkcs8 -topk8 -v2 aes256 writes)";
    DerElement info, algorithm, oid, parameters, encrypted;
    DerReader outer(der.data(), der.size());
    if (!outer.Next(s_sequence, info)) {
        return "the key is not a PKCS#8 encrypted private key";
    }
    DerReader fields(info);
    if (!fields.Next(s_sequence, algorithm) || !fields.Next(s_octetString, encrypted)) {
        return "the key is not a PKCS#8 encrypted private key";
    }
    DerReader scheme(algorithm);
    Pbes2 pbes2;
    if (!scheme.Next(s_objectId, oid) || !oid.Is(s_pbes2) || !scheme.Next(s_sequence, parameters) ||
        !ReadPbes2(parameters, pbes2)) {
        return s_unsupported;
    }
    const Algorithm hmac = OpenAlgorithm(pbes2.hash, BCRYPT_ALG_HANDLE_HMAC_FLAG);
    const Algorithm aes = OpenAlgorithm(BCRYPT_AES_ALGORITHM, 0);
    Wiped keyBytes{Bytes(pbes2.keySize)};
    Bytes secret(password.begin(), password.end());
    const bool derived =
        hmac && aes &&
        BCRYPT_SUCCESS(BCryptDeriveKeyPBKDF2(hmac.get(), secret.data(), static_cast<ULONG>(secret.size()),
                                             const_cast<PUCHAR>(pbes2.salt.data), static_cast<ULONG>(pbes2.salt.size),
                                             pbes2.iterations, keyBytes.bytes.data(),
                                             static_cast<ULONG>(keyBytes.bytes.size()), 0));
    SecureZeroMemory(secret.data(), secret.size());
    BCRYPT_KEY_HANDLE keyHandle = nullptr;
    wchar_t chaining[] = BCRYPT_CHAIN_MODE_CBC;
    if (!derived ||
        !BCRYPT_SUCCESS(BCryptSetProperty(aes.get(), BCRYPT_CHAINING_MODE, reinterpret_cast<PUCHAR>(chaining),
                                          sizeof chaining, 0)) ||
        !BCRYPT_SUCCESS(BCryptGenerateSymmetricKey(aes.get(), &keyHandle, nullptr, 0, keyBytes.bytes.data(),
                                                   static_cast<ULONG>(keyBytes.bytes.size()), 0))) {
        return "the key could not be decrypted (Windows cryptography refused PBKDF2 or AES)";
    }
    const SymmetricKey key(keyHandle);
    Bytes iv = pbes2.iv.Copy();
    Bytes input = encrypted.Copy();
    plain.assign(input.size(), 0);
    ULONG got = 0;
    // A wrong password shows here (the padding) or as a PrivateKeyInfo that does not parse.
    if (!BCRYPT_SUCCESS(BCryptDecrypt(key.get(), input.data(), static_cast<ULONG>(input.size()), nullptr, iv.data(),
                                      static_cast<ULONG>(iv.size()), plain.data(), static_cast<ULONG>(plain.size()),
                                      &got, BCRYPT_BLOCK_PADDING))) {
        return "the key could not be decrypted";
    }
    plain.resize(got);
    return std::string();
}

bool FirstPemBlock(const std::string& text, const std::string& label, Bytes& der)
{
    std::vector<Bytes> blocks = PemBlocks(text, label);
    if (blocks.empty()) {
        return false;
    }
    der = std::move(blocks.front());
    for (Bytes& other : blocks) {
        SecureZeroMemory(other.data(), other.size());
    }
    return true;
}

// The RSAPrivateKey (PKCS#1) of the PEM key in @p text; "" or why not.
std::string ReadRsaKey(const std::string& text, const std::string& password, Bytes& rsaKey)
{
    if (text.find("-----BEGIN EC PRIVATE KEY-----") != std::string::npos) {
        return "the Windows build takes RSA keys only, and this one is an EC key";
    }
    if (text.find("Proc-Type: 4,ENCRYPTED") != std::string::npos) {
        return "a key encrypted in OpenSSL's old PEM form is not read: convert it with openssl pkcs8 -topk8";
    }
    Wiped der;
    if (FirstPemBlock(text, "RSA PRIVATE KEY", der.bytes)) {
        rsaKey = der.bytes;
        return std::string();
    }
    if (FirstPemBlock(text, "PRIVATE KEY", der.bytes)) {
        return UnwrapPrivateKeyInfo(der.bytes, rsaKey);
    }
    if (!FirstPemBlock(text, "ENCRYPTED PRIVATE KEY", der.bytes)) {
        return "no PEM private key found";
    }
    if (password.empty()) {
        return "the key is encrypted and no key password is set";
    }
    Wiped plain;
    const std::string error = DecryptPrivateKeyInfo(der.bytes, password, plain.bytes);
    return error.empty() ? UnwrapPrivateKeyInfo(plain.bytes, rsaKey) : error;
}

} // namespace

std::string ClientCertificate::Load(const std::string& certificateFile, const std::string& keyFile,
                                    const std::string& password)
{
    std::string certificateText;
    std::string keyText;
    try {
        if (!ReadWholeFile(Utf8ToWide(certificateFile), certificateText)) {
            return "the file " + certificateFile + " cannot be read";
        }
        if (keyFile.empty()) {
            keyText = certificateText;
        } else if (!ReadWholeFile(Utf8ToWide(keyFile), keyText)) {
            return "the file " + keyFile + " cannot be read";
        }
    } catch (const std::range_error&) {
        return "a certificate path is not valid UTF-8";
    }
    const std::vector<Bytes> certificates = PemBlocks(certificateText, "CERTIFICATE");
    if (certificates.empty()) {
        return certificateFile + " holds no PEM certificate";
    }
    CertificateContext context(CertCreateCertificateContext(X509_ASN_ENCODING, certificates.front().data(),
                                                            static_cast<DWORD>(certificates.front().size())));
    if (!context) {
        return "the certificate in " + certificateFile + " cannot be read " + WindowsError();
    }
    Wiped rsaKey;
    const std::string error = ReadRsaKey(keyText, password, rsaKey.bytes);
    SecureZeroMemory(&keyText[0], keyText.size());
    if (!error.empty()) {
        return error;
    }
    BYTE* blob = nullptr;
    DWORD blobSize = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, PKCS_RSA_PRIVATE_KEY, rsaKey.bytes.data(),
                             static_cast<DWORD>(rsaKey.bytes.size()), CRYPT_DECODE_ALLOC_FLAG, nullptr, &blob,
                             &blobSize)) {
        return "the key is not an RSA private key " + WindowsError();
    }
    HCRYPTPROV provider = 0;
    HCRYPTKEY key = 0;
    const bool imported =
        CryptAcquireContextW(&provider, nullptr, MS_ENH_RSA_AES_PROV_W, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
        CryptImportKey(provider, blob, blobSize, 0, 0, &key);
    SecureZeroMemory(blob, blobSize);
    LocalFree(blob);
    if (!imported) {
        const std::string reason = "the key could not be imported " + WindowsError();
        if (provider) {
            CryptReleaseContext(provider, 0);
        }
        return reason;
    }
    CryptDestroyKey(key); // the provider keeps the key; the handle is not needed
    // The key must be the certificate's, as OpenSSL checks too.
    DWORD publicSize = 0;
    Bytes publicKey;
    bool matches = CryptExportPublicKeyInfo(provider, AT_KEYEXCHANGE, X509_ASN_ENCODING, nullptr, &publicSize);
    if (matches) {
        publicKey.resize(publicSize);
        auto* info = reinterpret_cast<CERT_PUBLIC_KEY_INFO*>(publicKey.data());
        matches = CryptExportPublicKeyInfo(provider, AT_KEYEXCHANGE, X509_ASN_ENCODING, info, &publicSize) &&
                  CertComparePublicKeyInfo(X509_ASN_ENCODING, &context->pCertInfo->SubjectPublicKeyInfo, info);
    }
    CERT_KEY_CONTEXT keyContext{};
    keyContext.cbSize = sizeof keyContext;
    keyContext.hCryptProv = provider;
    keyContext.dwKeySpec = AT_KEYEXCHANGE;
    // From here the certificate context owns the provider and releases it when freed.
    if (!matches || !CertSetCertificateContextProperty(context.get(), CERT_KEY_CONTEXT_PROP_ID, 0, &keyContext)) {
        CryptReleaseContext(provider, 0);
        return matches ? "the key could not be joined to the certificate " + WindowsError()
                       : "the key does not belong to the certificate";
    }
    m_context = std::move(context);
    return std::string();
}

} // namespace detail
} // namespace zvrtkDorsaServiceLayer
