/*
 * Holds a QLockFile from a successful acquire until release or destruction.
 */
#include "InstanceLock.h"

#include <QDir>
#include <QStandardPaths>

namespace kestrel {

QString InstanceLock::defaultPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("Plover_AppServer_V3.lock"));
}

bool InstanceLock::acquire(const QString& path)
{
    // Lets go of a lock this object already holds, so acquiring the same path again does not fail
    // against itself.
    release();
    m_lock = std::make_unique<QLockFile>(path);
    m_lock->setStaleLockTime(0); // only a dead owner makes the lock stale
    // A timeout of 0 makes this one try without waiting.
    if (m_lock->tryLock(0))
        return true;
    m_lock.reset();
    return false;
}

void InstanceLock::release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}

} // namespace kestrel
