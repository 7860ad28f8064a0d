/*
 * Makes a self-signed certificate with OpenSSL and reports its SHA-256 fingerprint. makeSelfSigned
 * builds, signs and encodes everything in memory and creates the files only at the end, so a
 * failure before that leaves nothing on disk. The fingerprint covers the DER bytes, not the PEM
 * text, so fingerprintOfPem gives the same result for the written certificate file.
 */
#include "server/certificate_maker.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QStringList>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace server {

namespace {

// Turns an OpenSSL free function into a unique_ptr deleter without state, so an exception from
// fail() releases what was made so far.
template <typename T, void (*Free)(T *)>
struct Deleter {
    void operator()(T *p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Memory = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

[[noreturn]] void fail(const char *what)
{
    throw CertificateMaker::Error(what);
}

QByteArray drain(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // data points into the BIO's own buffer, so the bytes are copied out before the BIO is freed.
    return QByteArray(data, int(size));
}

void addExtension(X509 *certificate, int nid, const QByteArray &value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are the same certificate, because it signs itself.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData());
    // X509_add_ext stores a copy and -1 appends it, so the extension is freed on both paths.
    // X509_EXTENSION_free accepts null, which covers a value that could not be parsed.
    if (!extension || !X509_add_ext(certificate, extension, -1)) {
        X509_EXTENSION_free(extension);
        fail("The certificate's extensions could not be set.");
    }
    X509_EXTENSION_free(extension);
}

void writeFile(const QString &path, const QByteArray &data, QFile::Permissions permissions)
{
    QFile file(path);
    // NewOnly: another process making the same file at the same time must not be overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw CertificateMaker::Error(QStringLiteral("%1 could not be created: %2").arg(path, file.errorString()).toStdString());
    // Set while the file is still empty, before any key bytes go in.
    file.setPermissions(permissions);
    if (file.write(data) != data.size() || !file.flush())
        throw CertificateMaker::Error(QStringLiteral("%1 could not be written: %2").arg(path, file.errorString()).toStdString());
}

} // namespace

QString CertificateMaker::makeSelfSigned(const QString &certificatePath, const QString &keyPath, const QString &hostName, int days)
{
    // Both paths are checked before any work, so an existing certificate is noticed before a new
    // key is written beside it.
    for (const QString &path : {certificatePath, keyPath}) {
        if (QFileInfo::exists(path))
            throw Error(QStringLiteral("%1 already exists; remove it first to make a new certificate.").arg(path).toStdString());
    }

    Key key(EVP_EC_gen("P-256"));
    if (!key)
        fail("The key could not be made.");

    Certificate certificate(X509_new());
    if (!certificate)
        fail("The certificate could not be made.");
    // The field counts from zero: 2 stands for X.509 version 3, which extensions require.
    X509_set_version(certificate.get(), 2);
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1)
        fail("No random serial number could be drawn.");
    // Clearing the top bit keeps the serial within 16 bytes. DER would put a zero byte before a
    // leading 0xff to keep the number positive; masked, that byte becomes 0x7f.
    serial[0] &= 0x7f;
    ASN1_INTEGER *serialNumber = ASN1_INTEGER_new();
    BIGNUM *number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, serialNumber);
    X509_set_serialNumber(certificate.get(), serialNumber);
    ASN1_INTEGER_free(serialNumber);
    BN_free(number);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
    // The offset is in seconds from now: the default 825 days come to 71,280,000.
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), long(days) * 24 * 60 * 60);
    X509_set_pubkey(certificate.get(), key.get());

    const QByteArray commonName = hostName.toUtf8();
    // This is the certificate's own name object, so the entry added below lands in the certificate
    // and the pointer must not be freed here.
    X509_NAME *name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(commonName.constData()), -1, -1, 0);
    // Copies the name, so it has to follow the entry above; otherwise the issuer would stay empty.
    X509_set_issuer_name(certificate.get(), name);
    addExtension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE");
    // Clients match the host against this list rather than the common name. The loopback entries
    // allow connections from the same machine.
    addExtension(certificate.get(), NID_subject_alt_name, QByteArray("DNS:") + commonName + ",DNS:localhost,IP:127.0.0.1,IP:::1");
    // Signing comes after all fields and extensions are set, because the signature covers them and
    // a later change would make it invalid.
    if (!X509_sign(certificate.get(), key.get(), EVP_sha256()))
        fail("The certificate could not be signed.");

    Memory keyPem(BIO_new(BIO_s_mem()));
    Memory certificatePem(BIO_new(BIO_s_mem()));
    if (!PEM_write_bio_PrivateKey(keyPem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr)
        || !PEM_write_bio_X509(certificatePem.get(), certificate.get()))
        fail("The key or the certificate could not be encoded.");

    unsigned char *der = nullptr;
    // Given a null pointer, i2d_X509 allocates the buffer itself. The caller owns it and returns
    // it with OPENSSL_free once the bytes are copied.
    const int derSize = i2d_X509(certificate.get(), &der);
    if (derSize <= 0)
        fail("The certificate could not be encoded.");
    const QByteArray derBytes(reinterpret_cast<const char *>(der), derSize);
    OPENSSL_free(der);

    writeFile(keyPath, drain(keyPem.get()), QFile::ReadOwner | QFile::WriteOwner);
    writeFile(certificatePath, drain(certificatePem.get()), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return fingerprint(derBytes);
}

QString CertificateMaker::fingerprint(const QByteArray &der)
{
    const QByteArray hex = QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex().toUpper();
    QStringList pairs;
    // Takes two hex digits a step: bytes 0x0a 0xff become 0A:FF, and a SHA-256 digest gives 32
    // pairs.
    for (int i = 0; i < hex.size(); i += 2)
        pairs << QString::fromLatin1(hex.mid(i, 2));
    return pairs.join(QLatin1Char(':'));
}

QString CertificateMaker::fingerprintOfPem(const QByteArray &pem)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
    if (certificates.isEmpty())
        throw Error("The file holds no certificate.");
    // When the data holds several certificates, the first one is used.
    return fingerprint(certificates.front().toDer());
}

} // namespace server
