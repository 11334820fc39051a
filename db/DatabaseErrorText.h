#pragma once

#include <QSqlError>
#include <QString>
#include <QStringList>

// The database's message for a failed statement as the client and the logs may see it.
// PostgreSQL quotes values in its details: the whole failing row of a refused insert or
// update, the values of a key. Where those can hold a secret (a password hash, a service
// password), the values are left out; the message and the columns it names stay.
namespace DatabaseErrorText {

// The database's own text of error (the driver's when the database gave none), with the
// values that may be secret left out. columns: those of the table the statement wrote; empty
// when it is not known, which counts as a table with a secret column.
QString of(const QSqlError& error, const QStringList& columns = {});
QString withoutSecrets(const QString& text, const QStringList& columns = {});

} // namespace DatabaseErrorText
