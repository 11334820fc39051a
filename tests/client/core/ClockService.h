/*
 * Implements DataService with fixed answers, so tests can control the time the client sees. The
 * time and the failure switch are public fields, read afresh on each getDateTime call, so a test
 * can change them between calls. Queries leave their data set closed, and updates do nothing.
 */
#pragma once

#include "DataService.h"

#include <DataSet.h>

#include <QDateTime>

#include <stdexcept>

// A data side that only tells the time, and can fail to.
class ClockService : public DataService
{
public:
    QDateTime now = QDateTime(QDate(2024, 5, 15), QTime(9, 30, 0));
    bool fail = false;
    bool isLocal() const override { return true; }
    void openNamedQuery(kestrel::DataSet& ds, const kestrel::NamedQueryRequest&) override
    {
        ds.close();
    }
    void reopenDataSet(kestrel::DataSet&) override {}
    void applyDeltas(const QString&, const QString&,
                     const QList<std::optional<kestrel::DataDelta>>&) override
    {
    }
    int isExist(const QString&, const QString&, const QString&, const QString&,
                const QVariantList&) override
    {
        return 0;
    }
    QString getLikeName(const QString&, const QString&, const QString&) override { return {}; }
    QDateTime getDateTime() override
    {
        // Checked before now is returned, so setting fail mid-test simulates a connection that
        // drops after earlier successful calls.
        if (fail) {
            throw std::runtime_error("connection lost");
        }
        return now;
    }
    QString getParam() override { return QStringLiteral("111111111"); }
    void login(const QString&, const QString&, const QString&, const QString&) override {}
    void sendMsg(const QString&) override {}
};
