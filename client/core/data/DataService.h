#pragma once

#include <DataDelta.h>
#include <NamedQueryRequest.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <optional>

class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// What the client's data modules ask of the data side: the calls that TDM_ServerForm
// answers, whether over the connection to the application server or, in the local run
// mode, on a local database. Every call is made on the main thread and returns when it is
// done; failures raise ClientError with the text for the error dialog.
class DataService
{
public:
    virtual ~DataService();

    virtual bool isLocal() const = 0;

    // Opens dataSet with the named query and keeps the request as its command text, so
    // that reopenDataSet() can run it again. A query that does not open leaves dataSet
    // closed and raises nothing; a name the catalogue does not hold raises "无法找到" +
    // the name locally (the server answers with nothing, which also leaves it closed).
    virtual void openNamedQuery(kestrel::DataSet& dataSet,
                                const kestrel::NamedQueryRequest& request) = 0;
    virtual void reopenDataSet(kestrel::DataSet& dataSet) = 0;

    // Applies delta i to table i with key field i of the comma lists, all in one
    // transaction; a missing delta is skipped. Returns only once the changes are stored;
    // on failure nothing is stored and ClientError carries the reason.
    virtual void applyDeltas(const QString& tableNames, const QString& keyFields,
                             const QList<std::optional<kestrel::DataDelta>>& deltas) = 0;

    // The number of rows of tableName whose fields hold the values, the row whose mainKey
    // is mainKeyValue not counted.
    virtual int isExist(const QString& mainKey, const QString& mainKeyValue,
                        const QString& tableName, const QString& fieldsName,
                        const QVariantList& fieldsValues) = 0;
    // The similar-name report, readable.
    virtual QString getLikeName(const QString& findName, const QString& tableName,
                                const QString& fieldName) = 0;
    virtual QDateTime getDateTime() = 0;
    virtual QString getParam() = 0;

    // Tells the server who sits at which extension; the server checks the password and
    // refuses the call when it does not match. Nothing in the local run mode.
    virtual void login(const QString& userName, const QString& extension, const QString& userId,
                       const QString& password) = 0;
    // Hands a pushed message (a TCommBlock's text) to the server; nothing locally.
    virtual void sendMsg(const QString& commBlockText) = 0;

    // A form post to the SMS web service through the company's SMS account, whose password
    // stays with the data side (SmsAccountRelay): the service's reply body. page: "send",
    // "balance" or "password"; fields form-encoded. Raises ClientError; the base serves
    // none.
    virtual QByteArray smsPost(const QString& page, const QByteArray& fields);
    // Where the local run mode reaches the SMS service; the server uses its own setting.
    void setSmsServiceAddress(const QUrl& address) { m_smsAddress = address; }
    // The same for the network fax server through the company's fax account
    // (FaxAccountRelay): page "login" or "send"; FaxGate's code.
    virtual int faxPost(const QString& page, const QByteArray& fields);
    void setFaxServerAddress(const QString& address) { m_faxAddress = address; }

    // A change of user rebuilds the client's data modules but keeps the data side (the
    // server connection and its client ID survive): the new module takes it over here.
    virtual void attachClient(TDM_ClientForm& client) { (void)client; }

    // The logged-in user, for the query parameters that take their value from the session.
    struct Session
    {
        QString userId;
        QString userName;
        QString rightGroupId;
        QString departmentId;
    };
    virtual void setSession(const Session& session) { m_session = session; }
    const Session& session() const { return m_session; }

protected:
    Session m_session;
    QUrl m_smsAddress;
    QString m_faxAddress;
};
