#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace kestrel {

// One server per machine: a lock file in the user's private runtime folder stands in for
// the named mutex. A lock left by a crashed server (its process is gone) is taken over.
class InstanceLock
{
public:
    // The default path: <runtime folder>/Plover_AppServer_V3.lock.
    static QString defaultPath();

    // True when this process now holds the lock; false when another live server holds it.
    bool acquire(const QString& path = defaultPath());
    void release();
    bool isHeld() const { return m_lock && m_lock->isLocked(); }

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace kestrel
