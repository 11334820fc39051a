#pragma once

#include "MailPasswordCipher.h"

#include <QString>

#include <memory>

class TDM_ClientForm;

// The cipher of the mail passwords under the installation's key. Through KestrelServer the
// keys are the ones the server hands to the logged-in connection (made there with
// kestrel-admin mail-key); in the local run mode they are the local key file's, an
// owner-only file of the user's settings folder made once when it is missing. Passwords
// stored by an earlier client under that local file's key still open through the server:
// its key is kept behind the server's ones, for reading only.
namespace MailCipherKey {

QString localPath();
// A cipher without a key to store with (passwords then cannot be saved, plain ones and
// those under the older keys still read) when no key could be had; the reason is logged.
std::shared_ptr<const MailPasswordCipher> cipher(TDM_ClientForm& client,
                                                 const QString& local = localPath());
// The local run's cipher under the key file at path.
std::shared_ptr<const MailPasswordCipher> localCipher(const QString& path);
// The cipher under the keys the server served (KeyRingFile's text), with the key of the
// file at local kept behind them when there is such a file.
std::shared_ptr<const MailPasswordCipher> servedCipher(const QString& served, const QString& local);

} // namespace MailCipherKey
