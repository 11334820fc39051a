/*
 * Creates, reads and extends a file of keys, one base64 line each, with the key in use first.
 * create() and rotate() both write through writeNew(), which insists on a new file, and rotate()
 * then renames that file over the old one. read() checks the file's kind, mode and owner before
 * fromText() checks its content. The error pointers are written without a test, so callers must
 * pass a valid one.
 */
#include "KeyRingFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::KeyRingFile {

namespace {

// Writes text into a new file at path that only its owner may read; false when the file
// exists or cannot be written whole (nothing is then left behind).
bool writeNew(const QString& path, const QByteArray& text)
{
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes the call fail when anything is at path already, even a symbolic link. The mode
    // is given at creation, so the file never exists with wider rights.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A short write counts as a failure. fsync() comes before the rename in rotate(), so that the
    // new content is on disk before it takes the old file's place.
    const bool written =
        ::write(fd, text.constData(), size_t(text.size())) == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!written)
        QFile::remove(path);
    return written;
}

} // namespace

QByteArray newKey()
{
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    // fillRange() counts in 32-bit words: 32 / 4 = 8. kKeyBytes must stay a multiple of 4, or the
    // last bytes would remain uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key.data()),
                                          kKeyBytes / int(sizeof(quint32)));
    return key;
}

QString toText(const QList<QByteArray>& keys)
{
    QString text;
    for (const QByteArray& key : keys)
        text += QString::fromLatin1(key.toBase64()) + QLatin1Char('\n');
    return text;
}

bool fromText(const QString& text, QList<QByteArray>* keys)
{
    // Collected apart, so *keys is unchanged when a later line turns out bad.
    QList<QByteArray> read;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QByteArray key = QByteArray::fromBase64(line.trimmed().toLatin1());
        if (key.size() != kKeyBytes)
            return false;
        read.append(key);
    }
    if (read.isEmpty())
        return false;
    *keys = read;
    return true;
}

bool create(const QString& path, const QByteArray& key, QString* error)
{
    if (key.size() != kKeyBytes || !writeNew(path, toText({key}).toLatin1())) {
        *error = QStringLiteral("无法建立密钥文件 %1").arg(path);
        return false;
    }
    return true;
}

bool read(const QString& path, QList<QByteArray>* keys, QString* error)
{
    struct stat info = {};
    const QByteArray name = QFile::encodeName(path);
    // lstat() does not follow a symbolic link, so a link at path is turned down as not being a
    // regular file.
    if (::lstat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = QStringLiteral("密钥文件 %1 不存在").arg(path);
        return false;
    }
    // Any group or other permission bit is enough to refuse: 0600 passes, 0640 does not.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 || info.st_uid != ::getuid()) {
        *error = QStringLiteral("密钥文件 %1 不是本用户独有的文件").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取密钥文件 %1").arg(path);
        return false;
    }
    if (!fromText(QString::fromLatin1(file.readAll()), keys)) {
        *error = QStringLiteral("密钥文件 %1 无效").arg(path);
        return false;
    }
    return true;
}

bool rotate(const QString& path, const QByteArray& newKey, QString* error)
{
    QList<QByteArray> keys;
    if (!read(path, &keys, error))
        return false;
    if (newKey.size() != kKeyBytes || keys.contains(newKey)) {
        *error = QStringLiteral("新密钥无效");
        return false;
    }
    keys.prepend(newKey);
    const QString next = path + QStringLiteral(".new");
    // Without this, O_EXCL in writeNew() would make every later rotation fail.
    QFile::remove(next); // a leftover of a run that stopped half-way
    // The new file lies in the same directory, so rename() replaces the old one in a single step
    // and a reader finds either the old keys or the new list.
    if (!writeNew(next, toText(keys).toLatin1()) ||
        ::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(next);
        *error = QStringLiteral("无法写入密钥文件 %1").arg(path);
        return false;
    }
    return true;
}

} // namespace kestrel::KeyRingFile
