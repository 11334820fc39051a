#pragma once

#include "TLQDBAdapter.h"
#include "TRegisterClassItem.h"
#include "TRemotableObjectList.h"

#include <QHash>
#include <QObject>
#include <QReadWriteLock>

#include <memory>

// The one object controller of the process: the registry of object classes, their reads
// (from the cache of a cached class, else from its table) and their writes (one transaction
// per call, after which the caches follow). The object services reach it through
// Instance(); without one, every service call fails.
class TLQBaseObjectController : public QObject
{
    Q_OBJECT
public:
    enum UpdateType
    {
        utInsert = 0,
        utUpdate = 1,
        utDelete = 2
    };

    explicit TLQBaseObjectController(TLQDBAdapter& adapter, QObject* parent = nullptr);
    ~TLQBaseObjectController() override;

    static TLQBaseObjectController* Instance();

    // Cached classes load all their rows when they are registered.
    bool COL = true;

    // Takes the class over; a cached class's cache is filled from its table (COL true) or
    // on its first read. Throws ELQError when the load fails.
    void RegisterClass(std::unique_ptr<TRegisterClassItem> item);
    bool IsRegistered(const QString& className) const;

    TRemotablePtr GetObject(const QString& objectName, const QString& objectId);
    TRemotableObjectList GetObjectList(const QString& objectName, const QString& indexName,
                                       const QString& indexValue);
    TRemotableObjectList GetObjectList(const QString& objectName, const QStringList& indexNames,
                                       const QStringList& indexValues);
    TRemotableObjectList GetObjectList(const QString& objectName);
    TRemotableObjectList GetFullObjectList(const QString& objectName)
    {
        return GetObjectList(objectName);
    }

    void InsertObject(const TRemotableObjectList& objects);
    void UpdateObject(const TRemotableObjectList& objects);
    void DeleteObject(const TRemotableObjectList& objects);
    void ComplexUpdate(const QList<int>& updateTypes, const TRemotableObjectList& objects);

    // The client object service: changes the cached copy of a registered class's object
    // (and of its linked classes) and tells the listeners.
    void UpdateClientObject(const TRemotable& object);
    void DeleteClientObject(const TRemotable& object);

signals:
    void OnRegisterObjectEvent(const QString& className);
    // The listeners of the client object service; emitted on the calling thread.
    void ClientObjectChanged(const TRemotable& object, bool deleted);

private:
    TRegisterClassItem& itemForRead(const QString& objectName);
    TRegisterClassItem& itemForWrite(const QString& objectName);
    void ensureLoaded(TRegisterClassItem& item);
    void applyToCache(TRegisterClassItem& item, const TRemotable& object, int updateType);
    void applyLinks(const TRegisterClassItem& item, const TRemotable& object, bool deleted);

    TLQDBAdapter& m_adapter;
    mutable QReadWriteLock m_lock;                               // the registry and every cache
    QHash<QString, std::shared_ptr<TRegisterClassItem>> m_items; // by lower-case name
    QSet<QString> m_loaded;
};
