#pragma once

#include "MailPasswordCipher.h"

#include <QString>

// The cipher of this client's mail passwords, under the key kept in an owner-only file of
// the user's own settings folder (made there once when it is missing).
namespace MailCipherKey {

QString defaultPath();
// The cipher for the file at path; a cipher without a key (passwords then cannot be
// saved, plain ones still read) when the file cannot be made or read.
const MailPasswordCipher& cipher(const QString& path = defaultPath());

} // namespace MailCipherKey
