#include "MailCipherKey.h"

#include "CommLog.h"
#include "MailKeyFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <memory>

namespace MailCipherKey {

QString defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("kestrel/mail.key"));
}

const MailPasswordCipher& cipher(const QString& path)
{
    static QHash<QString, std::shared_ptr<MailPasswordCipher>> ciphers;
    if (auto found = ciphers.value(path))
        return *found;
    QByteArray key;
    QString error;
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!MailKeyFile::create(path, MailPasswordCipher::newKey(), &error))
            qCWarning(lcComm) << error;
    }
    if (!MailKeyFile::read(path, &key, &error)) {
        qCWarning(lcComm) << error;
        key.clear();
    }
    auto made = std::make_shared<MailPasswordCipher>(key);
    ciphers.insert(path, made);
    return *made;
}

} // namespace MailCipherKey
