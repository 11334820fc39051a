/*
 * Carries object calls between client and server as named operations with QVariant arguments. On
 * the calling side TObjectServiceProxy packs the arguments and sends them through m_rio with the
 * interface's description; on the receiving side a static Invoke unpacks them, calls the
 * implementing class and packs the result. The implementations hold no logic of their own and pass
 * the work to the one TLQBaseObjectController, which must exist before a call arrives. Operation
 * names, argument order and conversions have to agree between the description, Invoke and the
 * proxy.
 */
#include "IObjectService.h"

#include "TLQBaseObjectController.h"

#include <ELQError.h>
#include <LQValue.h>
#include <TLQRIO.h>

namespace {

// Describes a parameter that travels as plain text; Invoke reads it back with toString.
TLQParamInfo text(const char* name)
{
    return {QString::fromLatin1(name), TLQTypeKind::WideText};
}

// Describes a parameter that travels as a variant, used here for objects, object lists, and lists
// of names, values or numbers.
TLQParamInfo variant(const char* name)
{
    return {QString::fromLatin1(name), TLQTypeKind::Variant};
}

// Looks the controller up anew for each call, so nothing here keeps a pointer to it. A missing
// controller becomes an exception instead of a null dereference.
TLQBaseObjectController& controller()
{
    TLQBaseObjectController* c = TLQBaseObjectController::Instance();
    if (!c)
        throw ELQError(QStringLiteral("Object controller is not created"));
    return *c;
}

// "No object" must still travel as a value, so a null pointer becomes a Null variant, which
// objectFrom turns back into a null pointer.
QVariant objectVariant(const TRemotablePtr& object)
{
    return object ? object->ToVariant() : LQValue::Null();
}

TRemotablePtr objectFrom(const QVariant& value)
{
    // Both Null and Empty mean that no object was found; building a TRemotable from them would
    // hide that from the caller.
    if (LQValue::IsNull(value) || LQValue::IsEmpty(value))
        return nullptr;
    return std::make_shared<TRemotable>(TRemotable::FromVariant(value));
}

// Reverses textListVariant, keeping the order. A value that cannot be read as a list gives an
// empty list, not an error.
QStringList textList(const QVariant& value)
{
    QStringList list;
    for (const QVariant& v : value.toList())
        list << v.toString();
    return list;
}

QVariant textListVariant(const QStringList& list)
{
    QVariantList values;
    for (const QString& s : list)
        values << s;
    return values;
}

// An element that is not a number becomes 0, as toInt does without a success flag: "1" and "x"
// give 1 and 0.
QList<int> intList(const QVariant& value)
{
    QList<int> list;
    for (const QVariant& v : value.toList())
        list << v.toInt();
    return list;
}

// Keeps order and length, so position i in the list sent is position i in the list that intList
// rebuilds.
QVariant intListVariant(const QList<int>& list)
{
    QVariantList values;
    for (int i : list)
        values << i;
    return values;
}

} // namespace

const TLQInterfaceInfo& IObjectService::Info()
{
    // Built once at the first call, which C++ makes safe between threads, and then shared by
    // registration and proxy calls. The three indexed or plain list reads have separate names
    // because Invoke chooses by name alone and could not tell overloads apart. To add an
    // operation, extend this table, Invoke and the proxy together.
    static const TLQInterfaceInfo info{
        QStringLiteral("IObjectService"),
        QUuid(QStringLiteral("{45569301-70BC-42C3-9A4A-CEFAAC20EEBE}")),
        {
            {QStringLiteral("GetObject"),
             {text("ObjectName"), text("ObjectID")},
             TLQTypeKind::Variant},
            {QStringLiteral("GetObjectList"),
             {text("ObjectName"), text("IndexName"), text("IndexValue")},
             TLQTypeKind::Variant},
            {QStringLiteral("GetObjectList1"),
             {text("ObjectName"), variant("IndexName"), variant("IndexValue")},
             TLQTypeKind::Variant},
            {QStringLiteral("GetObjectList2"), {text("ObjectName")}, TLQTypeKind::Variant},
            {QStringLiteral("GetFullObjectList"), {text("ObjectName")}, TLQTypeKind::Variant},
            {QStringLiteral("InsertObject"), {variant("Objects")}, TLQTypeKind::None},
            {QStringLiteral("UpdateObject"), {variant("Objects")}, TLQTypeKind::None},
            {QStringLiteral("DeleteObject"), {variant("Objects")}, TLQTypeKind::None},
            {QStringLiteral("ComplexUpdate"),
             {variant("UpdateTypes"), variant("Objects")},
             TLQTypeKind::None},
        }};
    return info;
}

// Unpacks by position: a.at(0) is the first parameter declared in Info(). The number of values is
// not tested here, so the list must hold one for each declared parameter.
QVariant IObjectService::Invoke(TLQInvokable& instance, const TLQMethodInfo& method,
                                const QVariantList& a)
{
    // A cast across the class hierarchy: the instance is known only as TLQInvokable, and the cast
    // gives null when its class does not also derive from this interface.
    auto* service = dynamic_cast<IObjectService*>(&instance);
    if (!service)
        throw ELQError(QStringLiteral("The registered class does not implement IObjectService"));
    // Names are compared exactly, including case, so they must match the strings in Info().
    const QString& m = method.Name;
    if (m == u"GetObject")
        return objectVariant(service->GetObject(a.at(0).toString(), a.at(1).toString()));
    if (m == u"GetObjectList")
        return service->GetObjectList(a.at(0).toString(), a.at(1).toString(), a.at(2).toString())
            .ToVariant();
    // Names and values arrive as two variant lists and are converted separately; a difference in
    // length is not noticed here.
    if (m == u"GetObjectList1")
        return service->GetObjectList1(a.at(0).toString(), textList(a.at(1)), textList(a.at(2)))
            .ToVariant();
    if (m == u"GetObjectList2")
        return service->GetObjectList2(a.at(0).toString()).ToVariant();
    if (m == u"GetFullObjectList")
        return service->GetFullObjectList(a.at(0).toString()).ToVariant();
    // From here on the operations return nothing. They share one chain that ends either in the
    // exception for an unknown name or in the empty variant below.
    if (m == u"InsertObject")
        service->InsertObject(TRemotableObjectList::FromVariant(a.at(0)));
    else if (m == u"UpdateObject")
        service->UpdateObject(TRemotableObjectList::FromVariant(a.at(0)));
    else if (m == u"DeleteObject")
        service->DeleteObject(TRemotableObjectList::FromVariant(a.at(0)));
    else if (m == u"ComplexUpdate")
        service->ComplexUpdate(intList(a.at(0)), TRemotableObjectList::FromVariant(a.at(1)));
    else
        throw ELQError(QStringLiteral("IObjectService has no operation %1").arg(m));
    return {};
}

void IObjectService::Register(TLQInvokeRegistry& registry)
{
    // Ties the description and namespace to the dispatcher that serves them; the implementing
    // class is registered separately in RegisterObjectServices.
    registry.RegisterRemoteInterface(Info(), QLatin1String(NameSpace), &IObjectService::Invoke);
}

const TLQInterfaceInfo& IClientObjectService::Info()
{
    // Kept apart from IObjectService because these two calls have their own interface name and
    // identifier; the proxy has to send them with this description.
    static const TLQInterfaceInfo info{
        QStringLiteral("IClientObjectService"),
        QUuid(QStringLiteral("{90D025B4-2E2A-4CF7-A987-8BCAB43342CF}")),
        {
            {QStringLiteral("UpdateClientObject"), {variant("AObject")}, TLQTypeKind::None},
            {QStringLiteral("DeleteClientObject"), {variant("AObject")}, TLQTypeKind::None},
        }};
    return info;
}

QVariant IClientObjectService::Invoke(TLQInvokable& instance, const TLQMethodInfo& method,
                                      const QVariantList& a)
{
    auto* service = dynamic_cast<IClientObjectService*>(&instance);
    if (!service)
        throw ELQError(
            QStringLiteral("The registered class does not implement IClientObjectService"));
    // Both operations take a single object, so it is unpacked before the name is examined. An
    // unknown name is therefore refused only after its argument has been converted.
    const TRemotable object = TRemotable::FromVariant(a.at(0));
    if (method.Name == u"UpdateClientObject")
        service->UpdateClientObject(object);
    else if (method.Name == u"DeleteClientObject")
        service->DeleteClientObject(object);
    else
        throw ELQError(QStringLiteral("IClientObjectService has no operation %1").arg(method.Name));
    return {};
}

void IClientObjectService::Register(TLQInvokeRegistry& registry)
{
    registry.RegisterRemoteInterface(Info(), QLatin1String(NameSpace),
                                     &IClientObjectService::Invoke);
}

// Each interface takes two steps: its description with the dispatcher, then the class that
// implements it. The class given here must derive from the interface, or the cast in Invoke fails
// when a call comes in.
void RegisterObjectServices(TLQInvokeRegistry& registry)
{
    IObjectService::Register(registry);
    IClientObjectService::Register(registry);
    registry.RegisterInvokable<TObjectService, IObjectService>();
    registry.RegisterInvokable<TClientObjectService, IClientObjectService>();
}

// --- implementations

TRemotablePtr TObjectService::GetObject(const QString& ObjectName, const QString& ObjectID)
{
    // A null result passes through unchanged; Invoke turns it into a Null variant for the caller.
    return controller().GetObject(ObjectName, ObjectID);
}

TRemotableObjectList TObjectService::GetObjectList(const QString& ObjectName,
                                                   const QString& IndexName,
                                                   const QString& IndexValue)
{
    return controller().GetObjectList(ObjectName, IndexName, IndexValue);
}

TRemotableObjectList TObjectService::GetObjectList1(const QString& ObjectName,
                                                    const QStringList& IndexNames,
                                                    const QStringList& IndexValues)
{
    // Calls the controller overload taking lists; the numbered name exists just for the remote
    // call.
    return controller().GetObjectList(ObjectName, IndexNames, IndexValues);
}

TRemotableObjectList TObjectService::GetObjectList2(const QString& ObjectName)
{
    return controller().GetObjectList(ObjectName);
}

TRemotableObjectList TObjectService::GetFullObjectList(const QString& ObjectName)
{
    return controller().GetFullObjectList(ObjectName);
}

void TObjectService::InsertObject(const TRemotableObjectList& Objects)
{
    controller().InsertObject(Objects);
}

void TObjectService::UpdateObject(const TRemotableObjectList& Objects)
{
    controller().UpdateObject(Objects);
}

void TObjectService::DeleteObject(const TRemotableObjectList& Objects)
{
    controller().DeleteObject(Objects);
}

void TObjectService::ComplexUpdate(const QList<int>& UpdateTypes,
                                   const TRemotableObjectList& Objects)
{
    // The codes and the objects go on as they came; neither the range of the codes nor the
    // equality of the two lengths is checked at this level.
    controller().ComplexUpdate(UpdateTypes, Objects);
}

void TClientObjectService::UpdateClientObject(const TRemotable& AObject)
{
    // Goes through the same controller lookup as the object service, so the receiving process
    // needs a controller here as well.
    controller().UpdateClientObject(AObject);
}

void TClientObjectService::DeleteClientObject(const TRemotable& AObject)
{
    controller().DeleteClientObject(AObject);
}

// --- proxy

QVariant TObjectServiceProxy::call(const QString& method, const QVariantList& arguments)
{
    // The description goes along with the method name, so the name must be one listed in
    // IObjectService::Info().
    return m_rio->Invoke(IObjectService::Info(), method, arguments);
}

QVariant TObjectServiceProxy::callClient(const QString& method, const QVariantList& arguments)
{
    // The counterpart for the two client operations. Sending them through call would pair their
    // names with a description that does not list them.
    return m_rio->Invoke(IClientObjectService::Info(), method, arguments);
}

TRemotablePtr TObjectServiceProxy::GetObject(const QString& ObjectName, const QString& ObjectID)
{
    // A null pointer here means that the other side answered Null or Empty, so callers must test
    // the result before using it.
    return objectFrom(call(QStringLiteral("GetObject"), {ObjectName, ObjectID}));
}

TRemotableObjectList TObjectServiceProxy::GetObjectList(const QString& ObjectName,
                                                        const QString& IndexName,
                                                        const QString& IndexValue)
{
    return TRemotableObjectList::FromVariant(
        call(QStringLiteral("GetObjectList"), {ObjectName, IndexName, IndexValue}));
}

TRemotableObjectList TObjectServiceProxy::GetObjectList1(const QString& ObjectName,
                                                         const QStringList& IndexNames,
                                                         const QStringList& IndexValues)
{
    // The string lists are wrapped element by element into variant lists, the form in which
    // textList reads them on the other side.
    return TRemotableObjectList::FromVariant(
        call(QStringLiteral("GetObjectList1"),
             {ObjectName, textListVariant(IndexNames), textListVariant(IndexValues)}));
}

TRemotableObjectList TObjectServiceProxy::GetObjectList2(const QString& ObjectName)
{
    return TRemotableObjectList::FromVariant(call(QStringLiteral("GetObjectList2"), {ObjectName}));
}

TRemotableObjectList TObjectServiceProxy::GetFullObjectList(const QString& ObjectName)
{
    return TRemotableObjectList::FromVariant(
        call(QStringLiteral("GetFullObjectList"), {ObjectName}));
}

void TObjectServiceProxy::InsertObject(const TRemotableObjectList& Objects)
{
    // The whole list is one argument, matching the single Objects parameter; the empty variant
    // that comes back is ignored.
    call(QStringLiteral("InsertObject"), {Objects.ToVariant()});
}

void TObjectServiceProxy::UpdateObject(const TRemotableObjectList& Objects)
{
    call(QStringLiteral("UpdateObject"), {Objects.ToVariant()});
}

void TObjectServiceProxy::DeleteObject(const TRemotableObjectList& Objects)
{
    call(QStringLiteral("DeleteObject"), {Objects.ToVariant()});
}

void TObjectServiceProxy::ComplexUpdate(const QList<int>& UpdateTypes,
                                        const TRemotableObjectList& Objects)
{
    // Argument order follows Info(): codes first, objects second. Codes 2 and 1 travel as a
    // variant list of 2 and 1 in position 0, where Invoke reads them with intList.
    call(QStringLiteral("ComplexUpdate"), {intListVariant(UpdateTypes), Objects.ToVariant()});
}

void TObjectServiceProxy::UpdateClientObject(const TRemotable& AObject)
{
    // Sends one object, not a list, because the other side unpacks the argument with
    // TRemotable::FromVariant.
    callClient(QStringLiteral("UpdateClientObject"), {AObject.ToVariant()});
}

void TObjectServiceProxy::DeleteClientObject(const TRemotable& AObject)
{
    callClient(QStringLiteral("DeleteClientObject"), {AObject.ToVariant()});
}
