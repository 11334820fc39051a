#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kestrel {

// The key of one user's stored mail passwords, made from the installation's key (HKDF with
// SHA-256, the user key as its context). The server hands each user only his own, so a user's
// key opens no other user's passwords, and the installation's key never leaves the server.
namespace UserMailKey {

constexpr int kKeyBytes = 32;

// HKDF (RFC 5869) with HMAC-SHA-256: length bytes (at most 255 * 32) from the input key.
QByteArray hkdfSha256(const QByteArray& inputKey, const QByteArray& salt, const QByteArray& info,
                      int length);
// The user's key under one installation key; empty when either is missing.
QByteArray derive(const QByteArray& installationKey, const QString& userId);
// The user's keys under each installation key, in the same order (the one in use first).
QList<QByteArray> derive(const QList<QByteArray>& installationKeys, const QString& userId);

} // namespace UserMailKey

} // namespace kestrel
