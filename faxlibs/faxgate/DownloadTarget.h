// A file being fetched: written into a private folder made for this one download beside its
// destination, and moved into place only when it is complete, so a failed download neither
// leaves a torn file nor spoils an older copy.
#pragma once

#include <QFile>
#include <QString>

namespace faxgate {

class DownloadTarget
{
public:
    DownloadTarget() = default;
    ~DownloadTarget();
    DownloadTarget(const DownloadTarget&) = delete;
    DownloadTarget& operator=(const DownloadTarget&) = delete;

    // folder must exist; bareName holds no folder part.
    bool begin(const QString& folder, const QString& bareName);
    QFile& file() { return m_file; }
    QString tempPath() const { return m_tempPath; }
    QString finalPath() const { return m_finalPath; }
    // Closes the file and moves it to its final name.
    bool commit();

private:
    void discard();

    QString m_dir;
    QString m_tempPath;
    QString m_finalPath;
    QFile m_file;
};

} // namespace faxgate
