/*
 * Gives mail tests a TDM_ClientForm that counts as logged in without going through a login window.
 * start() has to succeed first, because client is null until then and the database helpers,
 * tools() and addAccount() all work through it. exec() and scalar() run SQL directly on the
 * database behind the client's data service, so a test can prepare or check rows without using the
 * mail code itself.
 */
#pragma once

// A logged-in client on a fresh SQLite program folder with the mail store, and helpers to
// put accounts and messages in place.

#include "BuiltInCatalogue.h"

#include <DM_Client.h>
#include <DM_User.h>
#include <LocalDataService.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace mailfixture {

class LocalClient
{
public:
    bool start(const QString& userId = QStringLiteral("U1"))
    {
        QString error;
        if (!builtin::makeProgramFiles(m_dir.path(), &error)) {
            qWarning() << error;
            return false;
        }
        // The service opens the files that makeProgramFiles() has just created, so the order of
        // these two steps matters.
        auto service = LocalDataService::open(m_dir.path(), DbKindFile, &error);
        if (!service) {
            qWarning() << error;
            return false;
        }
        client = std::make_unique<TDM_ClientForm>();
        client->RunMode = RunModeLocal;
        client->DbKind = DbKindFile;
        // Ownership of the service passes to the client; db() fetches it back from there.
        client->useDataService(std::move(service));
        // The last two arguments are the department and the module rights, as the login in the
        // start-up test passes them, so this user has neither.
        client->SetLoginState(userId, QStringLiteral("张三"), QStringLiteral("男"), QString(),
                              QString());
        return true;
    }

    QSqlDatabase db() const
    {
        // The cast holds only while the client keeps the LocalDataService that start() installed.
        return static_cast<LocalDataService*>(client->dataService())->database();
    }
    TDM_UserForm& tools() const { return *client->module(QStringLiteral("DM_ToolsForm")); }
    QString folder() const { return m_dir.path(); }

    bool exec(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery query(db());
        query.prepare(sql);
        // Values are bound by position, so their order must match the question marks in the
        // statement.
        for (const QVariant& v : values)
            query.addBindValue(v);
        if (!query.exec()) {
            qWarning() << sql << query.lastError().text();
            return false;
        }
        return true;
    }
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery query(db());
        query.prepare(sql);
        for (const QVariant& v : values)
            query.addBindValue(v);
        // An invalid QVariant stands for both a failed statement and a result without rows, and
        // nothing is logged here, unlike in exec().
        if (!query.exec() || !query.next())
            return QVariant();
        return query.value(0);
    }
    // An account of user with its send and receive rows; its key.
    QString addAccount(const QString& userId, const QString& name, const QString& address)
    {
        // The new key ties the three rows together: the send and receive rows each get a key of
        // their own and carry this one as Mail_Config_ID. Both use the same address, with the
        // standard ports 25 for SMTP and 110 for POP3.
        const QString id = TDM_ClientForm::NewGuid();
        exec("insert into Mail_Config (Mail_Config_ID, User_Sale_Man_ID, Mail_Config_Name) "
             "values (?, ?, ?)",
             {id, userId, name});
        exec("insert into Mail_SendConfig (Mail_SendConfig_ID, Mail_Config_ID, "
             "Mail_SendConfig_EMail, Mail_SendConfig_Port) values (?, ?, ?, 25)",
             {TDM_ClientForm::NewGuid(), id, address});
        exec("insert into Mail_ReceiveConfig (Mail_ReceiveConfig_ID, Mail_Config_ID, "
             "Mail_ReceiveConfig_EMail, Mail_ReceiveConfig_Port) values (?, ?, ?, 110)",
             {TDM_ClientForm::NewGuid(), id, address});
        return id;
    }

    std::unique_ptr<TDM_ClientForm> client;

private:
    QTemporaryDir m_dir;
};

// The subject goes in as raw UTF-8 without header encoding, so a Chinese subject gives 8-bit
// header text for the reader to cope with. The empty line after the date ends the headers. The
// fixed time of 09:00 UTC falls on the same calendar day in zones from UTC-9 to UTC+14.
inline QByteArray message(const QString& subject, const QByteArray& body = "hello")
{
    return "From: Sender <s@example.com>\r\nTo: u@example.com\r\nSubject: " + subject.toUtf8() +
           "\r\nDate: Wed, 16 Dec 2026 09:00:00 +0000\r\n\r\n" + body + "\r\n";
}

} // namespace mailfixture
