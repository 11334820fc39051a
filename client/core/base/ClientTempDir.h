#pragma once

#include <QString>

// The client's temporary folder: one per user, private to that user (mode 0700), under
// the system's temporary location rather than beside the program.
class ClientTempDir
{
public:
    // baseDir empty: the system's temporary location.
    explicit ClientTempDir(const QString& baseDir = QString());

    // The folder's path, whether or not it exists yet.
    QString path() const { return m_path; }

    // The folder, created when missing. Throws ClientError when the path is taken by
    // something that is not this user's own private folder (a link, a file, another
    // user's folder) or cannot be created.
    QString GetTempDir() const;

    // Deletes every file directly in folder, when it exists; subfolders stay.
    static void ClearTempDir(const QString& folder);

private:
    QString m_path;
};
