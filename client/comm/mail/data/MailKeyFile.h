#pragma once

#include <QByteArray>
#include <QString>

// The installation's key of the mail password cipher in a file only its owner may read
// or write. A file that others may read, or that holds no key, is not used.
namespace MailKeyFile {

// Writes key into a new file at path (mode 0600); an existing file is not replaced.
bool create(const QString& path, const QByteArray& key, QString* error);
bool read(const QString& path, QByteArray* key, QString* error);

} // namespace MailKeyFile
