/*
 * Declares two remotely callable interfaces, one for reading and writing objects by class name and
 * one for changing cached copies, together with the classes that serve them and the proxy that
 * calls them. The proxy takes ordinary typed calls and passes them on as an operation name with a
 * variant list. The static Invoke of an interface takes the matching shape on the serving side: a
 * method description, variant arguments and the instance to run them on. Because Info, Invoke and
 * Register belong to the interface, one description serves whichever class implements it.
 */
#pragma once

#include "TRemotableObjectList.h"

#include <TLQInterfaceInfo.h>
#include <TLQInvokable.h>
#include <TLQInvokeRegistry.h>

#include <QStringList>

// A forward declaration is enough, since the proxy holds only a pointer.
class TLQRIO;

// The generic object services. The three GetObjectList forms travel as GetObjectList
// (one index), GetObjectList1 (arrays of index names and values) and GetObjectList2 (all
// objects), since an operation is found by its name. Objects and lists travel as the
// variant arrays of TRemotable and TRemotableObjectList.
class IObjectService
{
public:
    static constexpr char NameSpace[] = "urn:ObjectService-IObjectService";
    virtual ~IObjectService() = default;

    // The controller answers with null when no object has this ID, so check the pointer before
    // use. An ObjectName that is not registered throws instead.
    virtual TRemotablePtr GetObject(const QString& ObjectName, const QString& ObjectID) = 0;
    virtual TRemotableObjectList GetObjectList(const QString& ObjectName, const QString& IndexName,
                                               const QString& IndexValue) = 0;
    // Names and values pair up by position, and an object must match all pairs: names {A, B} with
    // values {1, 2} ask for A = 1 and B = 2. Lists of different lengths throw ELQError.
    virtual TRemotableObjectList GetObjectList1(const QString& ObjectName,
                                                const QStringList& IndexNames,
                                                const QStringList& IndexValues) = 0;
    virtual TRemotableObjectList GetObjectList2(const QString& ObjectName) = 0;
    virtual TRemotableObjectList GetFullObjectList(const QString& ObjectName) = 0;
    // Each object names its own class, so one list may mix classes.
    virtual void InsertObject(const TRemotableObjectList& Objects) = 0;
    virtual void UpdateObject(const TRemotableObjectList& Objects) = 0;
    virtual void DeleteObject(const TRemotableObjectList& Objects) = 0;
    // One type per object, by position: 0 inserts, 1 updates, 2 deletes. {0, 2} with two objects
    // inserts the first and deletes the second in a single transaction; unequal counts or another
    // number throw before anything is written.
    virtual void ComplexUpdate(const QList<int>& UpdateTypes,
                               const TRemotableObjectList& Objects) = 0;

    static const TLQInterfaceInfo& Info();
    // The instance comes in as TLQInvokable rather than as this interface, and TObjectService
    // derives from both.
    static QVariant Invoke(TLQInvokable& instance, const TLQMethodInfo& method,
                           const QVariantList& arguments);
    static void Register(TLQInvokeRegistry& registry = TLQInvokeRegistry::Global());
};

// Calls that change the server's cached copies and notify listeners, without writing any table.
// Use IObjectService for a change that has to be stored.
class IClientObjectService
{
public:
    static constexpr char NameSpace[] = "urn:ObjectService-IClientObjectService";
    virtual ~IClientObjectService() = default;

    virtual void UpdateClientObject(const TRemotable& AObject) = 0;
    virtual void DeleteClientObject(const TRemotable& AObject) = 0;

    static const TLQInterfaceInfo& Info();
    static QVariant Invoke(TLQInvokable& instance, const TLQMethodInfo& method,
                           const QVariantList& arguments);
    static void Register(TLQInvokeRegistry& registry = TLQInvokeRegistry::Global());
};

// The implementations: every call goes to the process's object controller; without one it
// fails with "Object controller is not created".
class TObjectService : public TLQInvokable, public IObjectService
{
public:
    TRemotablePtr GetObject(const QString& ObjectName, const QString& ObjectID) override;
    TRemotableObjectList GetObjectList(const QString& ObjectName, const QString& IndexName,
                                       const QString& IndexValue) override;
    TRemotableObjectList GetObjectList1(const QString& ObjectName, const QStringList& IndexNames,
                                        const QStringList& IndexValues) override;
    TRemotableObjectList GetObjectList2(const QString& ObjectName) override;
    TRemotableObjectList GetFullObjectList(const QString& ObjectName) override;
    void InsertObject(const TRemotableObjectList& Objects) override;
    void UpdateObject(const TRemotableObjectList& Objects) override;
    void DeleteObject(const TRemotableObjectList& Objects) override;
    void ComplexUpdate(const QList<int>& UpdateTypes, const TRemotableObjectList& Objects) override;
};

// Kept apart from TObjectService so that each serving class carries one interface; only the proxy
// joins the two.
class TClientObjectService : public TLQInvokable, public IClientObjectService
{
public:
    void UpdateClientObject(const TRemotable& AObject) override;
    void DeleteClientObject(const TRemotable& AObject) override;
};

// Both interfaces and their implementing classes, as the server registers them at start.
void RegisterObjectServices(TLQInvokeRegistry& registry = TLQInvokeRegistry::Global());

// The services as a caller sees them through a proxy.
class TObjectServiceProxy : public IObjectService, public IClientObjectService
{
public:
    // Stores the pointer and never deletes it, so the TLQRIO must outlive the proxy.
    explicit TObjectServiceProxy(TLQRIO* rio) : m_rio(rio) {}

    TRemotablePtr GetObject(const QString& ObjectName, const QString& ObjectID) override;
    TRemotableObjectList GetObjectList(const QString& ObjectName, const QString& IndexName,
                                       const QString& IndexValue) override;
    TRemotableObjectList GetObjectList1(const QString& ObjectName, const QStringList& IndexNames,
                                        const QStringList& IndexValues) override;
    TRemotableObjectList GetObjectList2(const QString& ObjectName) override;
    TRemotableObjectList GetFullObjectList(const QString& ObjectName) override;
    void InsertObject(const TRemotableObjectList& Objects) override;
    void UpdateObject(const TRemotableObjectList& Objects) override;
    void DeleteObject(const TRemotableObjectList& Objects) override;
    void ComplexUpdate(const QList<int>& UpdateTypes, const TRemotableObjectList& Objects) override;
    void UpdateClientObject(const TRemotable& AObject) override;
    void DeleteClientObject(const TRemotable& AObject) override;

private:
    // The operation is found by this string, so it must be spelled exactly like the remote method,
    // GetObjectList1 and GetObjectList2 included. The compiler cannot check it.
    QVariant call(const QString& method, const QVariantList& arguments);
    QVariant callClient(const QString& method, const QVariantList& arguments);
    TLQRIO* m_rio;
};
