/*
 * Runs the openssl program to write a fresh self-signed certificate and key into a folder, then
 * reads both back into Qt's types.
 */
#include "TestCertificate.h"

#include <QDir>
#include <QFile>
#include <QProcess>

bool TestCertificate::make(const QString& folder, TestCertificate* made, QString* error)
{
    const QDir dir(folder);
    const QString certPath = dir.filePath(QStringLiteral("fake-cert.pem"));
    const QString keyPath = dir.filePath(QStringLiteral("fake-key.pem"));
    QProcess openssl;
    // The key is left without a passphrase so that QSslKey can read it as it is, and the address
    // is also given as subjectAltName, where clients look when they check an IP address. The
    // certificate is valid for two days.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certPath});
    // The wait also fails when openssl cannot be started, not just after a minute without an end.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        *error =
            QStringLiteral("openssl: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
        return false;
    }
    QFile certFile(certPath);
    QFile keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("certificate files missing");
        return false;
    }
    made->certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
    made->key = QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    made->pemFile = certPath;
    // Both constructors report unreadable PEM through a null object only, so it has to be asked
    // for here.
    if (made->certificate.isNull() || made->key.isNull()) {
        *error = QStringLiteral("certificate does not read");
        return false;
    }
    return true;
}
