/*
 * Chooses the keys for the cipher that protects stored mail passwords. With a server connection
 * the server's key comes first and the keys of the local file follow, so passwords stored under a
 * local key still open; without one, the local file alone is used. Problems are logged and a
 * cipher object is still returned.
 */
#include "MailCipherKey.h"

#include "CommLog.h"

#include <ClientError.h>
#include <DM_Client.h>
#include <DM_Server.h>
#include <KeyRingFile.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using kestrel::KeyRingFile::create;
using kestrel::KeyRingFile::read;

namespace MailCipherKey {

QString localPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("kestrel/mail.key"));
}

// Creates the key file on first use. If creating or reading fails, the cipher is built from
// whatever keys were read, possibly none.
std::shared_ptr<const MailPasswordCipher> localCipher(const QString& path)
{
    QString error;
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!create(path, MailPasswordCipher::newKey(), &error))
            qCWarning(lcComm) << error;
    }
    QList<QByteArray> keys;
    if (!read(path, &keys, &error))
        qCWarning(lcComm) << error;
    return std::make_shared<const MailPasswordCipher>(keys);
}

std::shared_ptr<const MailPasswordCipher> servedCipher(const QString& served, const QString& local)
{
    QList<QByteArray> keys;
    if (!kestrel::KeyRingFile::fromText(served, &keys)) {
        qCWarning(lcComm) << "the server's mail key is no key";
        // An empty first key: nothing is stored, the local file's passwords still open.
        keys = {QByteArray()};
    }
    QList<QByteArray> older;
    QString error;
    if (QFileInfo::exists(local) && read(local, &older, &error)) {
        // Appended behind the server's key and without duplicates, so that key keeps its first
        // place.
        for (const QByteArray& key : std::as_const(older))
            if (!keys.contains(key))
                keys.append(key);
    }
    return std::make_shared<const MailPasswordCipher>(keys);
}

std::shared_ptr<const MailPasswordCipher> cipher(TDM_ClientForm& client, const QString& local)
{
    auto* server = dynamic_cast<TDM_ServerForm*>(client.dataService());
    // Any other kind of data service has no mail key to offer.
    if (!server)
        return localCipher(local);
    QString served;
    try {
        served = server->getMailKey();
    } catch (const ClientError& e) {
        qCWarning(lcComm).noquote() << "no mail key from the server:" << e.message();
    }
    return servedCipher(served, local);
}

} // namespace MailCipherKey
