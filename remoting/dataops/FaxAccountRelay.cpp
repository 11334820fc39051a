/*
 * Sends faxes through one company account read from the database, for a caller whose right is
 * tested first. A request passes the page name, the right, the server address and the account row
 * in that order, so nothing is connected until those refusals are over. Login and send then each
 * open a connection under a process-wide lock and close it before the lock is released. Refusals
 * ahead of the connection raise DataOpsError, while FaxGate's codes and a bad fax number come back
 * as a number.
 */
#include "FaxAccountRelay.h"

#include "DataOpsError.h"
#include "SmsAccountRelay.h"
#include "WriteGuard.h"

#include <DatabaseErrorText.h>
#include <FaxGate.h>
#include <SqlStatement.h>

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QTemporaryFile>

#include <cstring>

namespace kestrel {

namespace {
constexpr int kSystemRight = 16;

// FaxGate keeps one connection table for the process and is made for one calling thread:
// connections of different clients take turns.
QMutex& faxGateLock()
{
    static QMutex lock;
    return lock;
}

QString field(const FaxAccountRelay::FormFields& fields, const char* name)
{
    // Names match ignoring case and the first match wins; an absent field reads as an empty text,
    // the same as one sent blank.
    for (const auto& [key, value] : fields)
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// A connection that is closed however the request ends.
class FaxConnection
{
public:
    int open(const QString& host, int port, const QString& user, const QString& password)
    {
        // The UTF-8 temporaries live until the end of this full expression, so their pointers are
        // valid during the call and not after it.
        return OpenConnection(&m_handle, host.toUtf8().constData(), port, user.toUtf8().constData(),
                              "", password.toUtf8().constData());
    }
    int handle() const { return m_handle; }
    ~FaxConnection()
    {
        if (m_handle >= 0)
            CloseConnection(m_handle);
    }

private:
    int m_handle = -1;
};
} // namespace

FaxAccountRelay::FaxAccountRelay(QSqlDatabase db, const WriteRules* rules, QString callerId,
                                 QString serverAddress)
    : m_db(std::move(db)), m_rules(rules), m_callerId(std::move(callerId)),
      m_address(std::move(serverAddress))
{
}

QPair<QString, int> FaxAccountRelay::splitAddress(const QString& address)
{
    const QString text = address.trimmed();
    // The last colon divides: "fax:2000" gives "fax" and 2000. When no number from 1 to 65535
    // follows, as in "fax:abc", the entire text stays the host and the port is 1557.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int port = colon > 0 ? text.mid(colon + 1).toInt(&ok) : 0;
    if (ok && port > 0 && port < 65536)
        return {text.left(colon), port};
    return {text, kDefaultPort};
}

FaxAccountRelay::Account FaxAccountRelay::account()
{
    // With several Fax rows the first by Node_User is used, so the order by keeps the choice the
    // same from call to call.
    SqlStatement query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select Node_User, Node_Password from Node_Users "
                                   "where Node_Type = 'Fax' order by Node_User")))
        throw DataOpsError(DatabaseErrorText::of(query.lastError()));
    if (!query.next())
        throw DataOpsError(QStringLiteral("请在传真管理中设置您的账号"));
    return {query.value(0).toString(),
            SmsAccountRelay::openPassword(m_cipher, query.value(1).toString())};
}

QByteArray FaxAccountRelay::post(const QString& page, const FormFields& fields)
{
    if (page != u"login" && page != u"send")
        throw DataOpsError(QStringLiteral("未知的传真服务请求：") + page);
    // Without rules or a caller id no right can be shown, so the request is refused before m_rules
    // is dereferenced.
    if (!m_rules || m_callerId.isEmpty() ||
        !WriteGuard(*m_rules, m_db, m_callerId).holds({QStringLiteral("rotFaxSend"), kSystemRight}))
        throw DataOpsError(QStringLiteral("您没有使用该功能的权限，请与系统管理员联系！"));
    if (splitAddress(m_address).first.isEmpty())
        throw DataOpsError(QStringLiteral("没有设置传真服务器的地址！"));
    const Account a = account();
    int code = 0;
    if (page == u"login") {
        const auto [host, port] = splitAddress(m_address);
        // Declared before the connection, so that destruction in reverse order closes the
        // connection while the lock is still held.
        QMutexLocker locked(&faxGateLock());
        FaxConnection connection;
        code = connection.open(host, port, a.user, a.password);
    } else {
        code = send(a, fields);
    }
    return QByteArray::number(code);
}

int FaxAccountRelay::send(const Account& account, const FormFields& fields)
{
    // The file is removed when this object goes out of scope, so it has to outlive the
    // SendFaxJobToServer call.
    QTemporaryFile file(QStringLiteral("%1/kestrel-fax-XXXXXX.tif").arg(QDir::tempPath()));
    if (!file.open())
        throw DataOpsError(QStringLiteral("无法保存传真文件：") + file.errorString());
    file.write(QByteArray::fromBase64(field(fields, "TIFF").toLatin1()));
    file.flush();
    // An empty NUMBERS, or a line break at its end, yields an empty entry, and the loop below then
    // refuses the entire job.
    const QStringList numbers = field(fields, "NUMBERS").split(QLatin1Char('\n'));
    QList<FaxRecipient> recipients(numbers.size());
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        std::memset(&recipients[i], 0, sizeof(FaxRecipient));
        const QByteArray number = numbers[i].toUtf8();
        // The length is counted in UTF-8 bytes and must leave one byte over, so that the zero fill
        // above still ends the number.
        if (number.isEmpty() || number.size() >= qsizetype(sizeof recipients[i].faxNumber))
            return FAXGATE_BAD_FAX_NUMBER;
        std::memcpy(recipients[i].faxNumber, number.constData(), size_t(number.size()));
    }
    AdvancedJobInfo info;
    InitAdvancedJobInfo(&info);
    // The priority travels in a job option of ours: 1 normal, 2 priority.
    info.option4 = field(fields, "PRIORITY").toUInt() == 2 ? 2 : 1;
    const auto [host, port] = splitAddress(m_address);
    QMutexLocker locked(&faxGateLock());
    FaxConnection connection;
    const int opened = connection.open(host, port, account.user, account.password);
    if (opened != FAXGATE_OK)
        return opened;
    char jobNo[16] = {};
    const int sent =
        SendFaxJobToServer(connection.handle(), file.fileName().toUtf8().constData(),
                           recipients.constData(), int(recipients.size()), info, jobNo);
    return sent < 0 ? sent : FAXGATE_OK;
}

} // namespace kestrel
