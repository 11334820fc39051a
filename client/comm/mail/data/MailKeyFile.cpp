/*
 * Keeps a cipher key as one line of Base64 in a file that belongs to the current user alone.
 * create makes the file and read accepts it back only if its kind, owner, mode and key length are
 * right.
 */
#include "MailKeyFile.h"

#include "MailPasswordCipher.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace MailKeyFile {

bool create(const QString& path, const QByteArray& key, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes an existing file an error, and giving the mode here means the file is never
    // open to others, even briefly.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = QStringLiteral("无法建立密钥文件 %1").arg(path);
        return false;
    }
    const QByteArray text = key.toBase64() + '\n';
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    if (!written) {
        // A partial file would be refused by read and would also block the next create.
        QFile::remove(path);
        *error = QStringLiteral("无法写入密钥文件 %1").arg(path);
    }
    return written;
}

bool read(const QString& path, QByteArray* key, QString* error)
{
    struct stat info = {};
    const QByteArray name = QFile::encodeName(path);
    // lstat does not follow links, so a symbolic link is refused like a missing file.
    if (::lstat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = QStringLiteral("密钥文件 %1 不存在").arg(path);
        return false;
    }
    // Any right for group or others is too much: mode 0640 leaves 0040 after the mask.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 || info.st_uid != ::getuid()) {
        *error = QStringLiteral("密钥文件 %1 不是本用户独有的文件").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取密钥文件 %1").arg(path);
        return false;
    }
    const QByteArray read = QByteArray::fromBase64(file.readAll().trimmed());
    if (read.size() != MailPasswordCipher::kKeyBytes) {
        *error = QStringLiteral("密钥文件 %1 无效").arg(path);
        return false;
    }
    *key = read;
    return true;
}

} // namespace MailKeyFile
