/*
 * Turns one request text into one response text. The action picks the interface and method, the
 * envelope must agree with it and supplies the arguments, and the registered stub then runs on a
 * fresh instance. Errors found before the stub runs are mostly raised as ELQBadRequest and become
 * client faults; other exceptions inside the try block become server faults. Working data is local
 * to the call, and Registry is only read.
 */
#include "TLQInvoker.h"

#include "ELQError.h"
#include "LQEnvelope.h"
#include "LQSoapLog.h"
#include "LQValue.h"

namespace {

// A request the invoker cannot run as sent: answered with a client fault.
class ELQBadRequest : public ELQError
{
public:
    using ELQError::ELQError;
};

// Converts an argument to the kind its parameter declares, passing Variant and None through
// unchanged. Conversion errors are rethrown as ELQBadRequest, since otherwise a bad value from the
// client would be answered as a server fault.
QVariant toDeclared(const QVariant& value, TLQTypeKind kind, const QString& name)
{
    try {
        switch (kind) {
        case TLQTypeKind::WideText:
        case TLQTypeKind::AnsiText:
            return LQValue::ToText(value, name);
        case TLQTypeKind::Int32:
            return LQValue::ToInt32(value, name);
        case TLQTypeKind::DateTime:
            return LQValue::ToDateTime(value, name);
        case TLQTypeKind::Variant:
        case TLQTypeKind::None:
            break;
        }
    } catch (const ELQError& e) {
        throw ELQBadRequest(e.Message());
    }
    return value;
}

QString messageOf(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const ELQError*>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

TLQInvoker::TLQInvoker(QObject* parent) : QObject(parent) {}

QString TLQInvoker::ExtractAction(QByteArray& request)
{
    return LQEnvelope::ExtractAction(request);
}

void TLQInvoker::DispatchRequest(QByteArray request, QByteArray& response,
                                 const TLQCallContext& context)
{
    QByteArray envelope = std::move(request);
    const QString action = ExtractAction(envelope);
    QString nameSpace;
    QString operation;
    try {
        // The last "#" splits the action, so a namespace may contain one itself: "urn:a#b#Run"
        // gives "urn:a#b" and "Run".
        const qsizetype hash = action.lastIndexOf(u'#');
        if (action.isEmpty() || hash < 0)
            throw ELQBadRequest(QStringLiteral("No SOAPAction in the request"));
        nameSpace = action.left(hash);
        operation = action.mid(hash + 1);
        // The entry is a copy, so no registry lock is held while the method runs.
        const auto entry = Registry->FindByNameSpace(nameSpace);
        if (!entry)
            throw ELQBadRequest(
                QStringLiteral("No interface registered for namespace %1").arg(nameSpace));
        const TLQMethodInfo* method = entry->Info.FindMethod(operation);
        if (!method)
            throw ELQBadRequest(QStringLiteral("Interface %1 has no operation %2")
                                    .arg(entry->Info.Name, operation));
        LQEnvelope::TLQRequest call;
        try {
            call = LQEnvelope::ReadRequest(std::move(envelope));
        } catch (const ELQError& e) {
            throw ELQBadRequest(e.Message());
        }
        // The method was chosen from the action alone; without this check the arguments of one
        // operation could reach another.
        if (call.operation != operation || call.nameSpace != nameSpace)
            throw ELQBadRequest(
                QStringLiteral("The envelope does not match the action %1").arg(action));

        // Arguments are matched by name and put in declared order: for parameters A, B an envelope
        // holding B, A still yields A, B. Extra arguments are ignored, and of duplicates the first
        // counts.
        QVariantList arguments;
        for (const TLQParamInfo& param : method->Params) {
            const auto found = std::find_if(call.arguments.cbegin(), call.arguments.cend(),
                                            [&](const auto& a) { return a.first == param.Name; });
            if (found == call.arguments.cend())
                throw ELQBadRequest(
                    QStringLiteral("Parameter %1 of %2 missing").arg(param.Name, operation));
            arguments.append(toDeclared(found->second, param.Kind, param.Name));
        }
        std::unique_ptr<TLQInvokable> instance = Registry->CreateImplementation(entry->Info.IID);
        if (!instance)
            throw ELQBadRequest(
                QStringLiteral("No invokable class implements interface %1").arg(entry->Info.Name));
        // The context must be set before the stub runs, so that the method can already use it.
        instance->SetCallContext(context);
        const QVariant result = entry->Stub(*instance, *method, arguments);
        response = LQEnvelope::WriteResponse(nameSpace, operation,
                                             method->Result != TLQTypeKind::None, result);
    } catch (const ELQBadRequest& e) {
        qCInfo(lcSoap) << "refused request" << action << "from" << context.PeerAddress << ":"
                       << e.Message();
        response = LQEnvelope::WriteFault(QLatin1String(LQEnvelope::ClientFaultCode), e.Message());
    } catch (const std::exception& e) {
        response = LQEnvelope::WriteFault(QLatin1String(LQEnvelope::ServerFaultCode), messageOf(e));
    } catch (...) {
        response = LQEnvelope::WriteFault(QLatin1String(LQEnvelope::ServerFaultCode),
                                          QStringLiteral("服务器方法出现未知异常"));
    }
}
