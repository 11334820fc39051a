#include "TLQRIO.h"

#include "ELQSoapFault.h"
#include "ILQAPPServer.h"
#include "ILQClientInfo.h"
#include "LQEnvelope.h"
#include "LQValue.h"
#include "TLQAPPServerProxy.h"
#include "TLQClientInfoProxy.h"

#include <ProcessMemory.h>

#include <utility>

namespace {
QVariant coerceToDeclared(const QVariant& value, TLQTypeKind kind, const QString& what)
{
    switch (kind) {
    case TLQTypeKind::WideText:
    case TLQTypeKind::AnsiText:
        return LQValue::ToText(value, what);
    case TLQTypeKind::Int32:
        return LQValue::ToInt32(value, what);
    case TLQTypeKind::DateTime:
        return LQValue::ToDateTime(value, what);
    case TLQTypeKind::Variant:
    case TLQTypeKind::None:
        break;
    }
    return value;
}
} // namespace

TLQRIO::TLQRIO(QObject* parent) : QObject(parent)
{
    // Results of megabytes arrive in buffers that are best reused from call to call.
    kestrel::ProcessMemory::keepFreedBlocks();
}

TLQRIO::~TLQRIO() = default;

QVariant TLQRIO::Invoke(const TLQInterfaceInfo& intf, const QString& methodName,
                        const QVariantList& arguments)
{
    if (!Conveyance)
        throw ELQError(QStringLiteral("No Message processing node set, Conveyance not set"));
    const auto entry = Registry->FindInterface(intf.IID);
    if (!entry)
        throw ELQError(QStringLiteral("Interface not registered, UUID = %1")
                           .arg(intf.IID.toString(QUuid::WithBraces).toUpper()));
    const TLQMethodInfo* method = entry->Info.FindMethod(methodName);
    if (!method)
        throw ELQError(QStringLiteral("Method has no RTTI"));
    if (arguments.size() != method->Params.size())
        throw ELQError(QStringLiteral("Wrong number of parameters in method %1").arg(methodName));

    LQEnvelope::TLQArguments named;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const TLQParamInfo& param = method->Params.at(i);
        named.append({param.Name, coerceToDeclared(arguments.at(i), param.Kind, param.Name)});
    }
    // The request stays in pieces down to the socket: a data packet of megabytes is encoded
    // there a slice at a time rather than held again as base64, message and frame.
    TLQOutgoingText request(LQEnvelope::ActionLine(entry->NameSpace + u'#' + methodName));
    request.Append(LQEnvelope::WriteRequestPieces(entry->NameSpace, methodName, named));
    // The action line and the envelope are one line each, neither the frame's end marker.
    request.VouchNoMarkerLine();
    named.clear();

    QByteArray response;
    bool answered = false;
    if (OnBeforeExecute) {
        QByteArray text = request.Join();
        request = TLQOutgoingText();
        OnBeforeExecute(methodName, text);
        answered = Conveyance->Execute(text, response);
    } else {
        answered = Conveyance->ExecutePieces(request, response);
    }
    if (!answered)
        return QVariant();
    if (OnAfterExecute)
        OnAfterExecute(methodName, response);

    // The answer of megabytes goes into the reader, which lets go of it once decoded.
    const LQEnvelope::TLQResponse answer = LQEnvelope::ReadResponse(std::move(response));
    if (answer.fault)
        throw ELQSoapFault(answer.faultCode, answer.faultString);
    if (method->Result == TLQTypeKind::None)
        return QVariant();
    return coerceToDeclared(answer.result, method->Result, QStringLiteral("返回值"));
}

ILQAPPServer& TLQRIO::AppServer()
{
    if (!m_appServer)
        m_appServer = std::make_unique<TLQAPPServerProxy>(this);
    return *m_appServer;
}

ILQClientInfo& TLQRIO::ClientInfo()
{
    if (!m_clientInfo)
        m_clientInfo = std::make_unique<TLQClientInfoProxy>(this);
    return *m_clientInfo;
}
