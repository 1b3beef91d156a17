#pragma once
// Certificates made with OpenSSL for the mail tests: an authority, a server certificate it signs,
// and a server certificate that signs itself. Keys are P-256, names go in subjectAltName.
#include <QByteArray>
#include <QString>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <string>

namespace orbvane {

struct TestKeyPair {
    std::shared_ptr<EVP_PKEY> key;
    std::shared_ptr<X509> cert;
};

inline std::shared_ptr<EVP_PKEY> MakeTestKey()
{
    return std::shared_ptr<EVP_PKEY>(EVP_EC_gen("P-256"), EVP_PKEY_free);
}

inline void AddExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for commonName, signed by issuer (itself when issuer is null). altName is the
// subjectAltName value ("DNS:localhost"); a null altName and isAuthority make an authority.
inline TestKeyPair MakeTestCertificate(const char* commonName, const char* altName, const TestKeyPair* issuer,
                                       bool isAuthority)
{
    static long serial = 1;
    TestKeyPair pair;
    pair.key = MakeTestKey();
    pair.cert = std::shared_ptr<X509>(X509_new(), X509_free);
    X509* cert = pair.cert.get();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), ++serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * 30);
    X509_set_pubkey(cert, pair.key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* issuerCert = issuer ? issuer->cert.get() : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(issuerCert));
    if (isAuthority) {
        AddExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert, issuerCert, NID_ext_key_usage, "serverAuth");
    }
    if (altName)
        AddExtension(cert, issuerCert, NID_subject_alt_name, altName);
    AddExtension(cert, issuerCert, NID_subject_key_identifier, "hash");
    X509_sign(cert, issuer ? issuer->key.get() : pair.key.get(), EVP_sha256());
    return pair;
}

inline QByteArray CertificatePem(const TestKeyPair& pair)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, pair.cert.get());
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, int(size));
    BIO_free(bio);
    return pem;
}

// A server context presenting pair's certificate.
inline std::shared_ptr<SSL_CTX> MakeServerContext(const TestKeyPair& pair)
{
    std::shared_ptr<SSL_CTX> ctx(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    SSL_CTX_use_certificate(ctx.get(), pair.cert.get());
    SSL_CTX_use_PrivateKey(ctx.get(), pair.key.get());
    return ctx;
}

// An authority written to a PEM file (for the CaFile setting), a server certificate for
// "localhost" that it signs, one it signs for another name, and one for "localhost" that signs
// itself.
struct TestTls {
    TestKeyPair authority = MakeTestCertificate("Orbvane Test Authority", nullptr, nullptr, true);
    TestKeyPair localhost = MakeTestCertificate("localhost", "DNS:localhost", &authority, false);
    TestKeyPair otherName = MakeTestCertificate("mail.example.org", "DNS:mail.example.org", &authority, false);
    TestKeyPair selfSigned = MakeTestCertificate("localhost", "DNS:localhost", nullptr, false);

    // Writes the authority's PEM to path; false when it cannot.
    bool WriteAuthority(const QString& path) const
    {
        const QByteArray pem = CertificatePem(authority);
        FILE* f = fopen(path.toLocal8Bit().constData(), "wb");
        if (!f)
            return false;
        const bool ok = fwrite(pem.constData(), 1, size_t(pem.size()), f) == size_t(pem.size());
        return fclose(f) == 0 && ok;
    }
};

}  // namespace orbvane
