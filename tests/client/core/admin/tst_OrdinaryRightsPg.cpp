// The ordinary rights groups the other tests log in with: a user made through the rights
// window's data layer holds exactly the boxes its group ticked, no more (nothing of the
// general managers' group), in the local run mode and through the server on PostgreSQL.
#include "ClientTestMain.h"
#include "TestInstallation.h"

#include <DM_Client.h>
#include <RightsBoxes.h>
#include <TestPgCluster.h>

#include <QtTest>

using Mode = TestInstallation::Mode;

// QTest carries the values of data columns in QVariant, so both types have to be metatypes before
// addColumn() and QFETCH can use them.
Q_DECLARE_METATYPE(TestInstallation::Mode)
Q_DECLARE_METATYPE(RightsProfile)

class TestOrdinaryRights : public QObject
{
    Q_OBJECT

private slots:
    void userHoldsExactlyTheTickedBoxes_data();
    void userHoldsExactlyTheTickedBoxes();
    void cleanupTestCase() { m_sites.clear(); }

private:
    TestInstallation* site(Mode mode);

    std::map<Mode, std::unique_ptr<TestInstallation>> m_sites;
};

// Builds the installation of a mode on first request and keeps it in m_sites, so all rows of that
// mode share one set of groups and users. A failed installation is kept as well: it gets no
// profiles, and each later row reports its error instead of trying again.
TestInstallation* TestOrdinaryRights::site(Mode mode)
{
    auto& slot = m_sites[mode];
    if (!slot) {
        slot = TestInstallation::make(mode);
        if (slot->ok())
            slot->makeProfiles();
    }
    return slot.get();
}

void TestOrdinaryRights::userHoldsExactlyTheTickedBoxes_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<RightsProfile>("profile");
    for (Mode mode : {Mode::Local, Mode::Server}) {
        for (const RightsProfile& p : rightsprofiles::all())
            QTest::addRow("%s %s", qPrintable(TestInstallation::modeName(mode)),
                          qPrintable(p.group + "/" + p.user))
                << mode << p;
    }
}

void TestOrdinaryRights::userHoldsExactlyTheTickedBoxes()
{
    QFETCH(Mode, mode);
    QFETCH(RightsProfile, profile);
    // Stands before site() so that local rows run without PostgreSQL and server rows ask for it
    // before an installation is built.
    if (mode == Mode::Server)
        KESTREL_REQUIRE_PG();
    TestInstallation* s = site(mode);
    QVERIFY2(s->ok() && s->error().isEmpty(), qPrintable(s->error()));
    auto client = s->login(profile);
    QVERIFY2(client, qPrintable(s->error()));
    QCOMPARE(client->CurrentUserID, s->userId(profile.user));
    QVERIFY(!client->CurrentRightGroupID.isEmpty());

    // Wrong boxes are collected over all lists and compared at the end, so one failing run names
    // every box that differs, in both directions.
    QStringList granted;
    QStringList missing;
    for (const RightsBoxes::List& list : RightsBoxes::Lists()) {
        for (const RightsBoxes::Box& box : list.boxes) {
            QString cls;
            QString word;
            int kind = 0;
            int action = 0;
            QVERIFY(RightsBoxes::SplitName(box.name, &cls, &word));
            QVERIFY(RightsBoxes::KindAndAction(word, &kind, &action));
            // The box name is taken apart into the class and the number pair the client is asked
            // for: a word such as Review becomes kind 1, action 0.
            const bool has = client->UserHasRight(client->CurrentUserID, cls, kind, action);
            const bool ticked = profile.boxes.contains(box.name);
            if (has && !ticked)
                granted << box.name;
            if (!has && ticked)
                missing << box.name;
        }
    }
    QVERIFY2(granted.isEmpty(), qPrintable("not ticked, yet held: " + granted.join(' ')));
    QVERIFY2(missing.isEmpty(), qPrintable("ticked, yet not held: " + missing.join(' ')));
}

KESTREL_CLIENT_TEST_MAIN(TestOrdinaryRights)
#include "tst_OrdinaryRightsPg.moc"
