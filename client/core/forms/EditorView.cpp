/*
 * Gives an editor window a cursor of its own over rows it shares with its opener, through views
 * created with that window as owner. held and shown take a parent equal to the owner as proof that
 * the view is already theirs and return it unchanged; otherwise held goes through forAction, which
 * chooses how the new view is placed.
 */
#include "EditorView.h"

#include <DataSet.h>

#include <QObject>
#include <QVariant>

using kestrel::DataSet;

namespace EditorView {

DataSet* ofKey(DataSet& rows, const QString& keyField, QObject* owner)
{
    DataSet* view = rows.createView(owner);
    // With no current record, or no such field, there is no key value to filter by, so the
    // opener's position is taken over instead.
    if (rows.isActive() && !rows.isEmpty() && rows.hasField(keyField))
        view->setKeyFilter(keyField, rows.value(keyField));
    else
        view->gotoBookmark(rows.bookmark());
    return view;
}

DataSet* ofRow(DataSet& rows, QObject* owner)
{
    DataSet* view = rows.createView(owner);
    if (rows.isActive())
        view->gotoBookmark(rows.bookmark());
    return view;
}

DataSet* forNew(DataSet& rows, QObject* owner)
{
    DataSet* view = rows.createView(owner);
    if (view->isActive())
        view->last();
    return view;
}

DataSet* forAction(DataSet& rows, int actionCode, const QString& keyField, QObject* owner)
{
    if (actionCode == 0)
        return forNew(rows, owner);
    return keyField.isEmpty() ? ofRow(rows, owner) : ofKey(rows, keyField, owner);
}

DataSet* held(DataSet* rows, int actionCode, const QString& keyField, QObject* owner)
{
    if (!rows || rows->parent() == owner)
        return rows;
    return forAction(*rows, actionCode, keyField, owner);
}

DataSet* shown(DataSet* rows, QObject* owner)
{
    if (!rows || rows->parent() == owner)
        return rows;
    return rows->createView(owner);
}

DataSet* windowView(DataSet* shared, QObject* owner)
{
    if (!shared)
        return nullptr;
    static const char* const kMark = "kestrelWindowView";
    // The mark tells this view from others the same owner may hold on the same rows, such as one
    // made by forAction.
    for (DataSet* made : owner->findChildren<DataSet*>(Qt::FindDirectChildrenOnly)) {
        if (made->property(kMark).toBool() && made->sharesRowsWith(*shared))
            return made;
    }
    DataSet* view = shared->createView(owner);
    view->setProperty(kMark, true);
    return view;
}

} // namespace EditorView
