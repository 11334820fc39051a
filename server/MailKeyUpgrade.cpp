/*
 * Moves stored mail passwords from a cipher built on the installation keys alone to one derived
 * for the user who owns each row. run works through the columns of passwordColumns inside one
 * transaction, and upgradeColumn converts a column's values in memory before updating any row.
 * Values the owner's cipher already opens are passed over, so running it again changes nothing
 * that was moved before.
 */
#include "MailKeyUpgrade.h"

#include <DatabaseErrorText.h>
#include <MailPasswordCipher.h>
#include <UserMailKey.h>

#include <SqlStatement.h>

namespace kestrel {

namespace {
// Table and column names are put into the SQL as text, since names cannot be bound as values. Each
// select must keep the order key, stored value, owner, because upgradeColumn reads them by
// position.
struct PasswordColumn
{
    QString table;
    QString key;
    QString password;
    // Selects key, stored value and owner of the rows holding a value.
    QString select;
};

QList<PasswordColumn> passwordColumns()
{
    // These tables hold no owner themselves in this query; it comes from Mail_Config, so a row
    // without a matching Mail_Config is not selected.
    const auto underConfig = [](const QString& table, const QString& key, const QString& password) {
        return PasswordColumn{table, key, password,
                              QStringLiteral("select s.%1, s.%2, c.User_Sale_Man_ID from %3 s "
                                             "join Mail_Config c on c.Mail_Config_ID = "
                                             "s.Mail_Config_ID where s.%2 is not null")
                                  .arg(key, password, table)};
    };
    return {
        underConfig(QStringLiteral("Mail_SendConfig"), QStringLiteral("Mail_SendConfig_ID"),
                    QStringLiteral("Mail_SendConfig_Password")),
        underConfig(QStringLiteral("Mail_ReceiveConfig"), QStringLiteral("Mail_ReceiveConfig_ID"),
                    QStringLiteral("Mail_ReceiveConfig_Password")),
        PasswordColumn{QStringLiteral("Mail_ProxyConfig"), QStringLiteral("Mail_ProxyConfig_ID"),
                       QStringLiteral("Mail_ProxyConfig_Password"),
                       QStringLiteral("select Mail_ProxyConfig_ID, Mail_ProxyConfig_Password, "
                                      "User_Sale_Man_ID from Mail_ProxyConfig where "
                                      "Mail_ProxyConfig_Password is not null")}};
}

bool hasTable(const QSqlDatabase& db, const QString& table)
{
    for (const QString& name : db.tables()) {
        if (name.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Moves the values of one column; the count, or -1 with the reason.
int upgradeColumn(QSqlDatabase& db, const PasswordColumn& column, const MailPasswordCipher& old,
                  const QList<QByteArray>& installationKeys, QString* error)
{
    struct Change
    {
        QString key;
        QString stored;
    };
    QList<Change> changes;
    SqlStatement rows(db);
    rows.setForwardOnly(true);
    if (!rows.exec(column.select)) {
        *error = DatabaseErrorText::of(rows.lastError());
        return -1;
    }
    while (rows.next()) {
        const QString stored = rows.value(1).toString();
        // A value not marked as encrypted is left as it stands.
        if (!MailPasswordCipher::isEncrypted(stored))
            continue;
        const MailPasswordCipher owner(
            UserMailKey::derive(installationKeys, rows.value(2).toString()));
        QString password;
        QString ignored;
        // The row stays unchanged when no key can be derived for its owner, when the owner's
        // cipher already opens the value, or when the old cipher cannot. The owner's cipher is
        // tried first, so a moved value is not converted twice.
        if (!owner.hasKey() || owner.decrypt(stored, &password, &ignored) ||
            !old.decrypt(stored, &password, &ignored))
            continue;
        QString again;
        if (!owner.encrypt(password, &again, error))
            return -1;
        changes.append({rows.value(0).toString(), again});
    }
    // Ends the read before the updates start on the same connection.
    rows.finish();
    SqlStatement update(db);
    update.prepare(QStringLiteral("update %1 set %2 = ? where %3 = ?")
                       .arg(column.table, column.password, column.key));
    for (const Change& change : std::as_const(changes)) {
        // Bound in the order of the placeholders: new value, then row key.
        update.addBindValue(change.stored);
        update.addBindValue(change.key);
        if (!update.exec()) {
            *error = DatabaseErrorText::of(update.lastError());
            return -1;
        }
    }
    return int(changes.size());
}
} // namespace

// Returns how many values were moved, 0 when there is no installation key, or -1 on failure. error
// must not be null, as the failure paths write to it unchecked.
int MailKeyUpgrade::run(QSqlDatabase& db, const QList<QByteArray>& installationKeys, QString* error)
{
    const MailPasswordCipher old(installationKeys);
    if (!old.hasKey())
        return 0;
    if (!db.transaction()) {
        *error = DatabaseErrorText::of(db.lastError());
        return -1;
    }
    int moved = 0;
    for (const PasswordColumn& column : passwordColumns()) {
        // A database without this table is no failure; the remaining columns are still handled.
        if (!hasTable(db, column.table))
            continue;
        const int count = upgradeColumn(db, column, old, installationKeys, error);
        if (count < 0) {
            // Also undoes the columns already finished in this run, so the count of a failed run
            // is dropped.
            db.rollback();
            return -1;
        }
        moved += count;
    }
    if (!db.commit()) {
        *error = DatabaseErrorText::of(db.lastError());
        db.rollback();
        return -1;
    }
    return moved;
}

} // namespace kestrel
