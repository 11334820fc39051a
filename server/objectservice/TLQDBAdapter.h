#pragma once

#include "TLQConnectionPool.h"
#include "TRegisterClassItem.h"

#include <QList>
#include <QVariantList>

// Runs statements on pooled connections: a batch in one transaction (rolled back, and the
// error raised with its message, when any statement fails), and queries.
class TLQDBAdapter
{
public:
    explicit TLQDBAdapter(TLQConnectionPool& pool) : m_pool(pool) {}

    void ExecuteBatch(const QList<TLQStatement>& statements);
    // The rows of a query, each as its column values in select order.
    QList<QVariantList> OpenQuery(const TLQStatement& statement);

private:
    TLQConnectionPool& m_pool;
};
