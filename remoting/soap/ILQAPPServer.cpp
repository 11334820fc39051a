/*
 * Describes the server interface to the invoke registry and turns a generic call back into a typed
 * C++ one. Register hands over the static description from Info together with Invoke as the stub;
 * a call then reaches Invoke as a method entry plus a positional argument list, and Invoke picks
 * the virtual method by name. The two have to agree: the order of parameters in Info is the order
 * of indexes in Invoke. Operations that an implementation may leave out have default bodies here
 * that throw ELQError.
 */
#include "ILQAPPServer.h"

#include "ELQError.h"

namespace {
TLQParamInfo text(const char* name)
{
    return {QString::fromLatin1(name), TLQTypeKind::WideText};
}
TLQParamInfo variant(const char* name)
{
    return {QString::fromLatin1(name), TLQTypeKind::Variant};
}
} // namespace

const TLQInterfaceInfo& ILQAPPServer::Info()
{
    // Built on the first call and shared by later ones, so callers may keep the returned
    // reference.
    static const TLQInterfaceInfo info{
        QStringLiteral("ILQAPPServer"),
        QUuid(QStringLiteral("{723574F3-3838-4380-8BEE-8D43FFD53169}")),
        {
            {QStringLiteral("SetSQL"), {text("SQLStr"), text("ClientID")}, TLQTypeKind::Variant},
            {QStringLiteral("UpdateDataTables"),
             {text("TableNames"), text("PrimaryKeys"), variant("DataTables"), text("ClientID")},
             TLQTypeKind::None},
            {QStringLiteral("GetDateTime"), {}, TLQTypeKind::DateTime},
            {QStringLiteral("IsExist"),
             {text("MainKey"), text("MainKeyValue"), text("TableName"), text("FieldsName"),
              variant("FieldsValue"), text("ClientID")},
             TLQTypeKind::Int32},
            {QStringLiteral("GetLikeName"),
             {text("FindName"), text("TableName"), text("FieldName"), text("ClientID")},
             TLQTypeKind::Variant},
            {QStringLiteral("Login"),
             {text("UserName"), text("ClientID"), text("ChildPhone"), text("UserId"),
              text("Password")},
             TLQTypeKind::None},
            {QStringLiteral("SendMsg"), {text("MSG"), text("ClientID")}, TLQTypeKind::None},
            {QStringLiteral("GetParam"), {text("ClientID")}, TLQTypeKind::Variant},
            {QStringLiteral("GetMailKey"), {text("ClientID")}, TLQTypeKind::Variant},
            {QStringLiteral("SmsPost"),
             {text("Page"), text("Fields"), text("ClientID")},
             TLQTypeKind::Variant},
            {QStringLiteral("FaxPost"),
             {text("Page"), text("Fields"), text("ClientID")},
             TLQTypeKind::Variant},
        }};
    return info;
}

QVariant ILQAPPServer::Invoke(TLQInvokable& instance, const TLQMethodInfo& method,
                              const QVariantList& a)
{
    // TLQInvokable and this interface are separate bases of the implementing class, so the way
    // from one to the other is a cross cast, which needs dynamic_cast.
    auto* server = dynamic_cast<ILQAPPServer*>(&instance);
    if (!server)
        throw ELQError(QStringLiteral("The registered class does not implement ILQAPPServer"));
    const QString& name = method.Name;
    // The indexes follow the parameter lists in Info, so the list must be as long as the
    // declaration: IsExist, for example, reads entries 0 to 5.
    auto s = [&a](int i) { return a.at(i).toString(); };
    if (name == u"SetSQL")
        return server->SetSQL(s(0), s(1));
    if (name == u"UpdateDataTables") {
        // DataTables is passed on as a QVariant, not as text, because it holds an array. An
        // operation without a result answers with an invalid QVariant.
        server->UpdateDataTables(s(0), s(1), a.at(2), s(3));
        return {};
    }
    if (name == u"GetDateTime")
        return server->GetDateTime();
    if (name == u"IsExist")
        return server->IsExist(s(0), s(1), s(2), s(3), a.at(4), s(5));
    if (name == u"GetLikeName")
        return server->GetLikeName(s(0), s(1), s(2), s(3));
    if (name == u"Login") {
        server->Login(s(0), s(1), s(2), s(3), s(4));
        return {};
    }
    if (name == u"SendMsg") {
        server->SendMsg(s(0), s(1));
        return {};
    }
    if (name == u"GetParam")
        return server->GetParam(s(0));
    if (name == u"GetMailKey")
        return server->GetMailKey(s(0));
    if (name == u"SmsPost")
        return server->SmsPost(s(0), s(1), s(2));
    if (name == u"FaxPost")
        return server->FaxPost(s(0), s(1), s(2));
    throw ELQError(QStringLiteral("ILQAPPServer has no operation %1").arg(name));
}

QVariant ILQAPPServer::GetMailKey(const QString& ClientID)
{
    Q_UNUSED(ClientID);
    // The wording equals that of the last throw in Invoke, so a caller cannot tell an operation
    // that is not served from an unknown one.
    throw ELQError(QStringLiteral("ILQAPPServer has no operation GetMailKey"));
}

QVariant ILQAPPServer::SmsPost(const QString&, const QString&, const QString&)
{
    throw ELQError(QStringLiteral("ILQAPPServer does not serve SmsPost"));
}

QVariant ILQAPPServer::FaxPost(const QString&, const QString&, const QString&)
{
    throw ELQError(QStringLiteral("ILQAPPServer does not serve FaxPost"));
}

void ILQAPPServer::Register(TLQInvokeRegistry& registry)
{
    registry.RegisterRemoteInterface(Info(), QLatin1String(NameSpace), &ILQAPPServer::Invoke);
}
