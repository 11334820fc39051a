#pragma once

// Small helpers of the window tests that run on an installation's database: statements and
// single values of the test's own, a data set's column, and work on a modal dialog as soon
// as its opener shows it.

#include <DataSet.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QtDebug>

#include <functional>

namespace windowtest {

inline bool exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        qWarning() << sql << q.lastError().text();
    return q.isActive();
}

inline QVariant scalar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

inline QStringList column(const kestrel::DataSet& set, const QString& field)
{
    QStringList values;
    for (int row = 0; set.isActive() && row < set.recordCount(); ++row)
        values << set.textAt(row, set.indexOf(field));
    return values;
}

// Runs work on the modal dialog of that class as soon as it is up (the opener's exec()
// returns once work closes it).
template <typename Dialog>
void onModal(QObject* context, std::function<void(Dialog*)> work)
{
    auto* timer = new QTimer(context);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, context, [timer, work] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            work(dialog);
        }
    });
    timer->start();
}

inline QAction* actionNamed(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

} // namespace windowtest
