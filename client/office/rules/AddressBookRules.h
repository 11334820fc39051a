#pragma once

#include <QString>

// The address book's checks, each giving the message of the first failure or empty.
namespace AddressBookRules {

// An entry: a name, a well-formed e-mail address when one is given, and no other entry of
// the same name in its category (duplicates: how many others the database holds).
QString CheckEntry(const QString& name, const QString& mail, int duplicates);

// A category: a name, and no other category of the user by that name.
QString CheckGenre(const QString& name, int duplicates);

// The question before a category goes with its entries.
QString DeleteGenreQuestion(const QString& name);
QString DeleteEntryQuestion(const QString& name);

// "共计N个联系人" for the entries shown.
QString StatusText(int count);

} // namespace AddressBookRules
