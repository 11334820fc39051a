/*
 * Keeps the registered object classes by lower-case name and answers reads and writes for them. A
 * read or write takes m_lock, finds the class's item, loads its cache if it is a cached class not
 * loaded yet, and then works on the cache or the adapter. Insert, update and delete calls all end
 * in ComplexUpdate, which writes the database first and the caches second. The client calls change
 * caches alone and signal the listeners once the lock is released.
 */
#include "TLQBaseObjectController.h"

#include "ObjectServiceLog.h"

#include <ELQError.h>

#include <QAtomicPointer>

namespace {
// Atomic because Instance() reads it without taking m_lock.
QAtomicPointer<TLQBaseObjectController> g_controller;

ELQError notRegistered(const QString& name)
{
    return ELQError(QStringLiteral("Object: ") + name + QStringLiteral(" did not register"));
}
} // namespace

TLQBaseObjectController::TLQBaseObjectController(TLQDBAdapter& adapter, QObject* parent)
    : QObject(parent), m_adapter(adapter)
{
    // The latest controller wins: one built while another lives replaces it for Instance().
    g_controller.storeRelease(this);
}

TLQBaseObjectController::~TLQBaseObjectController()
{
    // Clears the pointer only if it still names this controller. If A is built, then B, destroying
    // A leaves B in place.
    g_controller.testAndSetRelease(this, nullptr);
}

TLQBaseObjectController* TLQBaseObjectController::Instance()
{
    return g_controller.loadAcquire();
}

void TLQBaseObjectController::RegisterClass(std::unique_ptr<TRegisterClassItem> item)
{
    // Read before the move below empties item. A null item is not accepted, as it is dereferenced
    // here.
    const QString name = item->ClassName();
    std::shared_ptr<TRegisterClassItem> shared(std::move(item));
    {
        QWriteLocker lock(&m_lock);
        m_items.insert(name.toLower(), shared);
        // Registering a name again brings a new item with its own cache, so the old loaded mark
        // must go or the new cache would never be filled.
        m_loaded.remove(name.toLower());
        if (COL && shared->Cached())
            ensureLoaded(*shared);
    }
    // Emitted after the lock is released, so a directly connected listener can call back into the
    // controller. m_lock is not recursive, and such a call would otherwise deadlock.
    emit OnRegisterObjectEvent(name);
}

bool TLQBaseObjectController::IsRegistered(const QString& className) const
{
    QReadLocker lock(&m_lock);
    return m_items.contains(className.toLower());
}

// Under the write lock.
void TLQBaseObjectController::ensureLoaded(TRegisterClassItem& item)
{
    const QString name = item.ClassName().toLower();
    if (!item.Cached() || m_loaded.contains(name))
        return;
    TSortedObjectList* cache = item.Cache();
    for (const QVariantList& row : m_adapter.OpenQuery({item.SelectText(), {}}))
        cache->Replace(item.FromRow(row));
    // Marked only after every row is in. If the query throws, the name stays unmarked and the next
    // access tries the load again.
    m_loaded.insert(name);
}

// Call with m_lock held and keep it while using the reference: RegisterClass may replace the item
// once the lock is free.
TRegisterClassItem& TLQBaseObjectController::itemForRead(const QString& objectName)
{
    const auto it = m_items.constFind(objectName.toLower());
    if (it == m_items.cend())
        throw ELQError(QStringLiteral("Object do not exist"));
    return **it;
}

// Same lookup and lock rule as itemForRead, but the error names the class.
TRegisterClassItem& TLQBaseObjectController::itemForWrite(const QString& objectName)
{
    const auto it = m_items.constFind(objectName.toLower());
    if (it == m_items.cend())
        throw notRegistered(objectName);
    return **it;
}

TRemotablePtr TLQBaseObjectController::GetObject(const QString& objectName, const QString& objectId)
{
    // A write lock although this is a read, because ensureLoaded may fill the cache and change
    // m_loaded.
    QWriteLocker lock(&m_lock);
    TRegisterClassItem& item = itemForRead(objectName);
    if (item.Cached()) {
        ensureLoaded(item);
        const TRemotablePtr found = item.Cache()->Find(objectId);
        // Callers get a copy, so changing the result cannot alter the cached object outside the
        // lock.
        return found ? std::make_shared<TRemotable>(*found) : nullptr;
    }
    const auto rows = m_adapter.OpenQuery(item.SelectWhere({item.KeyProperty()}, {objectId}));
    return rows.isEmpty() ? nullptr : item.FromRow(rows.first());
}

TRemotableObjectList TLQBaseObjectController::GetObjectList(const QString& objectName,
                                                            const QString& indexName,
                                                            const QString& indexValue)
{
    return GetObjectList(objectName, QStringList{indexName}, QStringList{indexValue});
}

TRemotableObjectList TLQBaseObjectController::GetObjectList(const QString& objectName,
                                                            const QStringList& indexNames,
                                                            const QStringList& indexValues)
{
    QWriteLocker lock(&m_lock);
    TRegisterClassItem& item = itemForRead(objectName);
    if (indexNames.size() != indexValues.size())
        throw ELQError(QStringLiteral("Index names and values do not match"));
    TRemotableObjectList result;
    if (item.Cached()) {
        ensureLoaded(item);
        // No index pairs means all objects; the single-argument overload relies on this. It must
        // come before first() below, which needs a non-empty list.
        if (indexNames.isEmpty()) {
            for (const TRemotablePtr& o : item.Cache()->All())
                result.Add(std::make_shared<TRemotable>(*o));
            return result;
        }
        // The first pair narrows by its index; the others filter what it found.
        for (const TRemotablePtr& o :
             item.Cache()->FindByIndex(indexNames.first(), indexValues.first())) {
            bool all = true;
            // Starts at 1 because pair 0 has already been applied by FindByIndex. With names {A,
            // B} and values {x, y}, the index yields the objects where A is x, and this loop drops
            // those whose B is not y, ignoring case. It stops at the first mismatch.
            for (qsizetype i = 1; i < indexNames.size() && all; ++i) {
                if (item.Property(indexNames.at(i)).isEmpty())
                    throw ELQError(QStringLiteral("Index ") + indexNames.at(i) +
                                   QStringLiteral(" do not exist"));
                all =
                    o->Text(indexNames.at(i)).compare(indexValues.at(i), Qt::CaseInsensitive) == 0;
            }
            if (all)
                result.Add(std::make_shared<TRemotable>(*o));
        }
        return result;
    }
    // For a class without a cache, all pairs go into the query together and no filtering follows
    // here.
    QVariantList values;
    for (const QString& v : indexValues)
        values << v;
    for (const QVariantList& row : m_adapter.OpenQuery(item.SelectWhere(indexNames, values)))
        result.Add(item.FromRow(row));
    return result;
}

TRemotableObjectList TLQBaseObjectController::GetObjectList(const QString& objectName)
{
    return GetObjectList(objectName, QStringList(), QStringList());
}

void TLQBaseObjectController::InsertObject(const TRemotableObjectList& objects)
{
    // Repeats the type once per object: three objects give {0, 0, 0}.
    ComplexUpdate(QList<int>(objects.Count(), utInsert), objects);
}

void TLQBaseObjectController::UpdateObject(const TRemotableObjectList& objects)
{
    ComplexUpdate(QList<int>(objects.Count(), utUpdate), objects);
}

void TLQBaseObjectController::DeleteObject(const TRemotableObjectList& objects)
{
    ComplexUpdate(QList<int>(objects.Count(), utDelete), objects);
}

// Works in two passes under one lock. The first checks each object and builds its statement, so a
// bad entry throws before the database is touched; the second updates the caches after the batch
// has succeeded.
void TLQBaseObjectController::ComplexUpdate(const QList<int>& updateTypes,
                                            const TRemotableObjectList& objects)
{
    if (updateTypes.size() != objects.Count())
        throw ELQError(QStringLiteral("Update types and objects do not match"));
    QWriteLocker lock(&m_lock);
    QList<TLQStatement> statements;
    // Plain pointers are enough, since the held write lock keeps RegisterClass from replacing an
    // item before the second pass uses it.
    QList<TRegisterClassItem*> items;
    for (qsizetype i = 0; i < objects.Count(); ++i) {
        const TRemotablePtr& object = objects.At(i);
        if (!object)
            throw ELQError(QStringLiteral("Object do not exist"));
        TRegisterClassItem& item = itemForWrite(object->ClassName());
        ensureLoaded(item);
        switch (updateTypes.at(i)) {
        case utInsert:
            // Looks at the cache as it stood before this call, and only for cached classes; for
            // the others a duplicate key is left to the database.
            if (item.Cached() && item.Cache()->Find(object->Text(item.KeyProperty())))
                throw ELQError(QStringLiteral("Object: ") + object->Text(item.KeyProperty()) +
                               QStringLiteral(" has already existed"));
            statements << item.InsertStatement(*object);
            break;
        case utUpdate:
            statements << item.UpdateStatement(*object);
            break;
        case utDelete:
            statements << item.DeleteStatement(*object);
            break;
        default:
            throw ELQError(QStringLiteral("Unknown update type %1").arg(updateTypes.at(i)));
        }
        items << &item;
    }
    // Must stay ahead of the cache changes: if the batch throws, the caches still hold the old
    // state.
    m_adapter.ExecuteBatch(statements);
    for (qsizetype i = 0; i < objects.Count(); ++i)
        applyToCache(*items.at(i), *objects.At(i), updateTypes.at(i));
}

// Under the write lock, after the batch committed.
void TLQBaseObjectController::applyToCache(TRegisterClassItem& item, const TRemotable& object,
                                           int updateType)
{
    if (!item.Cached())
        return;
    // The cache holds the class's own properties only, in the class's order.
    QVariantList row;
    // Builds the row in the order of Properties(), which FromRow reads by position. Extra
    // properties on the incoming object are dropped.
    for (const QString& p : item.Properties())
        row << object.Value(p);
    const TRemotablePtr copy = item.FromRow(row);
    if (updateType == utDelete)
        item.Cache()->Remove(object.Text(item.KeyProperty()));
    else
        item.Cache()->Replace(copy);
}

void TLQBaseObjectController::applyLinks(const TRegisterClassItem& item, const TRemotable& object,
                                         bool deleted)
{
    // A link's key names another class, and its value names the property of this object that holds
    // the other object's key. With a link B to BId and an object whose BId is 7, object 7 of class
    // B is the one changed or removed.
    for (auto link = item.Links.cbegin(); link != item.Links.cend(); ++link) {
        const auto it = m_items.constFind(link.key().toLower());
        if (it == m_items.cend() || !(*it)->Cached())
            continue;
        TRegisterClassItem& linked = **it;
        const QString key = object.Text(link.value());
        if (deleted) {
            linked.Cache()->Remove(key);
            continue;
        }
        const TRemotablePtr current = linked.Cache()->Find(key);
        // An update never adds a linked object; it only refreshes one already cached.
        if (!current)
            continue;
        // Edits go to a copy that replaces the cached object at the end, so an exception halfway
        // leaves the cached one as it was.
        auto changed = std::make_shared<TRemotable>(*current);
        for (const QString& p : linked.Properties()) {
            // The key is skipped because a property of the same name on the source object is that
            // object's own value, and copying it would give the linked object another identity.
            if (p != linked.KeyProperty() && object.HasProperty(p))
                changed->SetValue(p, object.Value(p));
        }
        linked.Cache()->Replace(changed);
    }
}

void TLQBaseObjectController::UpdateClientObject(const TRemotable& object)
{
    {
        QWriteLocker lock(&m_lock);
        TRegisterClassItem& item = itemForWrite(object.ClassName());
        ensureLoaded(item);
        applyToCache(item, object, utUpdate);
        applyLinks(item, object, false);
    }
    // Outside the locked block, so a listener already sees the new cache state and may call the
    // controller itself.
    emit ClientObjectChanged(object, false);
}

void TLQBaseObjectController::DeleteClientObject(const TRemotable& object)
{
    {
        // Same sequence as UpdateClientObject, but the cached object and the cached objects it
        // links to are removed. No statement is run against the database.
        QWriteLocker lock(&m_lock);
        TRegisterClassItem& item = itemForWrite(object.ClassName());
        ensureLoaded(item);
        applyToCache(item, object, utDelete);
        applyLinks(item, object, true);
    }
    emit ClientObjectChanged(object, true);
}
