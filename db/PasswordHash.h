#pragma once

#include <QString>

// Salted one-way hashes of operator passwords (yescrypt through libcrypt).
// The stored value is the whole crypt string ("$y$..."), salt included.
class PasswordHash
{
public:
    // A new hash of password with a fresh random salt; empty when libcrypt
    // could not make one (the reason is logged).
    static QString make(const QString& password);

    // True when password matches stored. A stored hash is checked by hashing
    // password with its salt; a stored value that is not a hash (a plain
    // password of an earlier version) is compared exactly; an empty stored
    // value (no password set) matches nothing. The caller rewrites a plain
    // value as make(password) after a match (see isHash).
    static bool verify(const QString& password, const QString& stored);

    // True when stored is a hash that libcrypt can check.
    static bool isHash(const QString& stored);
};
