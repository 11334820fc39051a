/*
 * Collects a download in a temporary folder and renames it to its final name in commit(). begin()
 * first drops a download still pending, and the destructor drops one that was never committed.
 */
#include "DownloadTarget.h"

#include <QDir>
#include <cstdio>
#include <cstdlib>

namespace faxgate {

DownloadTarget::~DownloadTarget()
{
    discard();
}

bool DownloadTarget::begin(const QString& folder, const QString& bareName)
{
    discard();
    const QString base = folder.isEmpty() ? QStringLiteral(".") : folder;
    m_finalPath = QDir(base).filePath(bareName);
    // The temporary folder lies inside the destination folder, so the rename in commit() stays on
    // one file system and replaces an older file in one step.
    QByteArray pattern = QFile::encodeName(QDir(base).filePath(QStringLiteral(".faxgate-XXXXXX")));
    if (!::mkdtemp(pattern.data()))
        return false;
    m_dir = QFile::decodeName(pattern);
    m_tempPath = QDir(m_dir).filePath(bareName);
    m_file.setFileName(m_tempPath);
    return m_file.open(QIODevice::ReadWrite | QIODevice::Truncate);
}

bool DownloadTarget::commit()
{
    if (m_dir.isEmpty())
        return false;
    m_file.close();
    const bool moved = std::rename(QFile::encodeName(m_tempPath).constData(),
                                   QFile::encodeName(m_finalPath).constData()) == 0;
    discard();
    return moved;
}

void DownloadTarget::discard()
{
    if (m_file.isOpen())
        m_file.close();
    if (!m_dir.isEmpty())
        QDir(m_dir).removeRecursively();
    m_dir.clear();
}

} // namespace faxgate
