/*
 * Receives the clients' remote calls and passes them to the data module of the calling connection.
 * module() first finds that data module from the call context and rejects a client identifier that
 * is not the caller's; the work then runs inside guarded(), which turns refusals into the fault
 * the client receives. Login and SendMsg afterwards notify the server core through post(), which
 * queues the event and does not wait. The core pointer is the one piece of state the calls share
 * here, set through SetCore.
 */
#include "TLQAPPServer.h"

#include "ServerCore.h"
#include "ServerLog.h"
#include "TLQServerDataModule.h"

#include <DataOpsError.h>
#include <ELQError.h>
#include <TLQDataPacket.h>
#include <TLQThreadObj.h>

#include <QAtomicPointer>

namespace kestrel {

namespace {
// Null until SetCore is called; post() then drops its events. The release store pairs with the
// acquire load there, so a thread that sees the pointer also sees the core as it was when set.
QAtomicPointer<ServerCore> g_core;

// Runs an operation, turning our refusals into the fault the client receives.
template <class F>
auto guarded(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const DataOpsError& e) {
        throw ELQError(e.message());
    }
}
} // namespace

void TLQAPPServer::SetCore(ServerCore* core)
{
    g_core.storeRelease(core);
}

// The identifier sent must match the connection the call came in on, so one client cannot act
// through another's data module. Both failures give the same message.
TDataModule2& TLQAPPServer::module(const QString& clientId) const
{
    const TLQCallContext& context = CallContext();
    if (!context.ThreadObj || !context.IsCaller(clientId))
        throw ELQError(QStringLiteral("客户端标识无效: %1").arg(clientId));
    auto* dataModule = context.ThreadObj->DataModuleAs<TLQServerDataModule>();
    if (!dataModule)
        throw ELQError(QStringLiteral("客户端标识无效: %1").arg(clientId));
    return dataModule->Data;
}

void TLQAPPServer::post(int code) const
{
    ServerCore* core = g_core.loadAcquire();
    if (!core)
        return;
    // The number is copied now, because the call context describes the current call and the queued
    // lambda runs later, in the core's thread.
    const int id = int(CallContext().ClientID);
    QMetaObject::invokeMethod(
        core, [core, id, code] { core->clientEvent(id, code); }, Qt::QueuedConnection);
}

QVariant TLQAPPServer::SetSQL(const QString& SQLStr, const QString& ClientID)
{
    TDataModule2& m = module(ClientID);
    return guarded([&]() -> QVariant {
        // The three outcomes of setSQL() must stay distinct on the wire: an invalid QVariant, a
        // typed null packet and a filled packet.
        const std::optional<QByteArray> packet = m.setSQL(SQLStr);
        if (!packet)
            return QVariant(); // unknown name: the empty answer
        if (packet->isEmpty())
            return QVariant(QMetaType::fromType<TLQDataPacket>()); // did not open: null
        return TLQDataPacket::ToVariant(*packet);
    });
}

void TLQAPPServer::UpdateDataTables(const QString& TableNames, const QString& PrimaryKeys,
                                    const QVariant& DataTables, const QString& ClientID)
{
    TDataModule2& m = module(ClientID);
    QList<std::optional<QByteArray>> deltas;
    // An item that is null or not a packet becomes an empty slot instead of being skipped, so the
    // deltas keep the positions of their table names.
    for (const QVariant& item : DataTables.toList()) {
        if (item.canConvert<TLQDataPacket>() && !item.isNull())
            deltas.append(item.value<TLQDataPacket>().Data);
        else
            deltas.append(std::nullopt);
    }
    guarded([&] {
        m.updateDataTables(TableNames, PrimaryKeys, deltas);
        return 0;
    });
}

QDateTime TLQAPPServer::GetDateTime()
{
    return TDataModule2::getDateTime();
}

qint32 TLQAPPServer::IsExist(const QString& MainKey, const QString& MainKeyValue,
                             const QString& TableName, const QString& FieldsName,
                             const QVariant& FieldsValue, const QString& ClientID)
{
    TDataModule2& m = module(ClientID);
    return guarded([&] {
        // A FieldsValue that is not a list arrives as an empty list.
        return m.isExist(MainKey, MainKeyValue, TableName, FieldsName, FieldsValue.toList());
    });
}

QVariant TLQAPPServer::GetLikeName(const QString& FindName, const QString& TableName,
                                   const QString& FieldName, const QString& ClientID)
{
    TDataModule2& m = module(ClientID);
    return guarded([&] { return QVariant(m.getLikeName(FindName, TableName, FieldName)); });
}

void TLQAPPServer::Login(const QString& UserName, const QString& ClientID,
                         const QString& ChildPhone, const QString& UserId, const QString& Password)
{
    TDataModule2& m = module(ClientID);
    guarded([&] {
        // The address comes from the call context and not from the client's arguments, since the
        // waits after failed logins depend on it.
        m.login(UserName, ChildPhone, UserId, Password, CallContext().PeerAddress);
        return 0;
    });
    // Reached only after a successful login, since a refusal leaves through the exception.
    post(ServerCore::LoggedIn);
}

void TLQAPPServer::SendMsg(const QString& MSG, const QString& ClientID)
{
    TDataModule2& m = module(ClientID);
    guarded([&] { return m.sendMsg(MSG); });
    // Posted once the message is in the module's queue, so it is already there when the core
    // handles the event.
    post(ServerCore::MessageToRelay);
}

QVariant TLQAPPServer::SmsPost(const QString& Page, const QString& Fields, const QString& ClientID)
{
    TDataModule2& m = module(ClientID);
    // The service's reply bytes are read as UTF-8 to give the client a string.
    return guarded([&] { return QVariant(QString::fromUtf8(m.smsPost(Page, Fields))); });
}

QVariant TLQAPPServer::FaxPost(const QString& Page, const QString& Fields, const QString& ClientID)
{
    TDataModule2& m = module(ClientID);
    return guarded([&] { return QVariant(QString::fromUtf8(m.faxPost(Page, Fields))); });
}

QVariant TLQAPPServer::GetParam(const QString& ClientID)
{
    // Works before login too; the identifier check in module() still applies.
    return QVariant(module(ClientID).getParam());
}

QVariant TLQAPPServer::GetMailKey(const QString& ClientID)
{
    TDataModule2& m = module(ClientID);
    return guarded([&] { return QVariant(m.getMailKey()); });
}

} // namespace kestrel
