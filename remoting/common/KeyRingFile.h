#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kestrel {

// A file of secret keys that only its owner may read or write: one key a line, in base64,
// the key in use first and the keys it replaced after it, so that values stored under an
// older key still open. A file that others may read or write, that is not the user's own,
// or that holds a line that is no key, is not used. The keys are never written anywhere
// else: the messages name the file, not its content.
namespace KeyRingFile {

constexpr int kKeyBytes = 32;

// A new random key from the system's secure generator.
QByteArray newKey();
// Writes a new file at path (mode 0600) holding key; an existing file is never replaced.
bool create(const QString& path, const QByteArray& key, QString* error);
// The keys of the file, the one in use first.
bool read(const QString& path, QList<QByteArray>* keys, QString* error);
// Puts newKey in use in the existing file at path, keeping the older keys behind it; the
// file is replaced as a whole, so a failure leaves the old one as it was.
bool rotate(const QString& path, const QByteArray& newKey, QString* error);

// The keys as one text (lines of base64) and back; false when a line is no key.
QString toText(const QList<QByteArray>& keys);
bool fromText(const QString& text, QList<QByteArray>* keys);

} // namespace KeyRingFile

} // namespace kestrel
