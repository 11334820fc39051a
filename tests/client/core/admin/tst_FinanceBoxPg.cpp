// The rights window's 财务数据 box, as a client started against the application server
// shows it: only while the server links an accounting package (财务接口版本 1 to 3); with
// no link (0) or a kind the link does not know, the box is not shown.
#include "ClientTestMain.h"
#include "LoopbackServer.h"
#include "TestInstallation.h"

#include <BaseData_Right.h>
#include <DM_Client.h>
#include <TestPgCluster.h>

#include <QCheckBox>
#include <QtTest>

class TestFinanceBox : public QObject
{
    Q_OBJECT

private slots:
    void shownOnlyWithALink_data();
    void shownOnlyWithALink();
};

void TestFinanceBox::shownOnlyWithALink_data()
{
    QTest::addColumn<int>("financeLink");
    QTest::addColumn<bool>("shown");
    QTest::newRow("no link") << 0 << false;
    QTest::newRow("package 2") << 2 << true;
    QTest::newRow("unknown kind 5") << 5 << false;
}

void TestFinanceBox::shownOnlyWithALink()
{
    QFETCH(int, financeLink);
    QFETCH(bool, shown);
    KESTREL_REQUIRE_PG();
    // The server's feature digits as its settings give them.
    auto site = TestInstallation::make(TestInstallation::Mode::Server, [&](LoopbackServer& server) {
        server.context.features.values[2] = financeLink;
    });
    auto admin = site->administrator();
    QVERIFY2(admin, qPrintable(site->error()));
    TBaseData_RightForm window(admin.get());
    window.show();
    QCheckBox* box = window.rightBox("rotKisGlvch__System");
    QVERIFY(box);
    // Hidden on its own account, whichever page is in front.
    QCOMPARE(!box->isHidden(), shown);
}

KESTREL_CLIENT_TEST_MAIN(TestFinanceBox)
#include "tst_FinanceBoxPg.moc"
