/*
 * Provides one private temporary folder per system user and removes files from a given folder. The
 * constructor only composes the path; GetTempDir creates and checks the folder on every call.
 */
#include "ClientTempDir.h"

#include "ClientCoreLog.h"
#include "ClientError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

ClientTempDir::ClientTempDir(const QString& baseDir)
{
    const QString base = baseDir.isEmpty() ? QDir::tempPath() : baseDir;
    // User id 1000 under /tmp gives /tmp/KestrelDesk-1000.
    m_path = QDir(base).filePath(QStringLiteral("KestrelDesk-%1").arg(::getuid()));
}

QString ClientTempDir::GetTempDir() const
{
    const QByteArray native = QFile::encodeName(m_path);
    // An existing entry is accepted here, since an earlier run may have made it; the checks below
    // decide whether it is usable.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        throw ClientError(QStringLiteral("无法建立临时目录：") + m_path);
    }
    // lstat, not stat: a link planted in a shared temporary folder must not redirect us.
    struct stat info
    {
    };
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid()) {
        throw ClientError(QStringLiteral("临时目录不是本用户的私有目录：") + m_path);
    }
    // 0077 selects the group and other bits: mode 0755 leaves 0055, so the folder is reset to
    // 0700.
    if ((info.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        throw ClientError(QStringLiteral("无法设置临时目录的权限：") + m_path);
    }
    return m_path;
}

void ClientTempDir::ClearTempDir(const QString& folder)
{
    QDir dir(folder);
    // An empty path makes QDir mean the working directory, whose files would otherwise be deleted.
    if (folder.isEmpty() || !dir.exists()) {
        return;
    }
    // Lists only direct entries that are files; subfolders and their content stay.
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& file : files) {
        if (!QFile::remove(file.filePath())) {
            qCWarning(lcClientCore) << "cannot remove temporary file" << file.filePath();
        }
    }
}
