#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

// A self-signed certificate for 127.0.0.1 made when a test runs (never kept in the
// repository): the certificate, its key and the PEM file that a client trusts.
struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;
    QString pemFile;

    // Made with the openssl program into folder; false with the reason when it fails.
    static bool make(const QString& folder, TestCertificate* made, QString* error);
};
