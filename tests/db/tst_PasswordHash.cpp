/*
 * Tests password hashing by itself, and then the account passwords kept in a seeded SQLite
 * database. A slot ending in _data fills a table, and Qt Test runs the slot of the same name once
 * per row. The account tests each build a SeededDb, change the administrator's row with plain SQL,
 * call AccountPassword and read the stored text back. No rows carry over between them, so they do
 * not depend on the order in which they run.
 */
#include <AccountPassword.h>
#include <PasswordHash.h>
#include <SchemaInstaller.h>
#include <SeedKeys.h>

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Password hashes and the account passwords stored with them.
class TestPasswordHash : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void saltsDiffer();
    void verify_data();
    void verify();
    void isHash_data();
    void isHash();

    void accountCheck_data();
    void accountCheck();
    void plainPasswordIsRewritten();
    void setWithoutAccountFails();
    void userIdByName();
};

void TestPasswordHash::roundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("ascii") << "secret";
    QTest::newRow("chinese") << "密码123";
    QTest::newRow("quotes and spaces") << "it's a \"pass\" phrase";
    QTest::newRow("long") << QString(300, QLatin1Char('x'));
    QTest::newRow("empty") << "";
}

void TestPasswordHash::roundTrip()
{
    QFETCH(QString, password);
    const QString hash = PasswordHash::make(password);
    QVERIFY(hash.startsWith(QLatin1String("$y$")));
    // Every string contains the empty string, so the empty password would fail this check. A
    // control character that the hash text must not hold stands in for it.
    QVERIFY(!hash.contains(password.isEmpty() ? QStringLiteral("\x01") : password));
    QVERIFY(PasswordHash::isHash(hash));
    QVERIFY(PasswordHash::verify(password, hash));
    // For the 300-character row this compares 301 characters with 300, so a hash that ignored the
    // tail of a long password would fail here.
    QVERIFY(!PasswordHash::verify(password + QLatin1Char('x'), hash));
}

void TestPasswordHash::saltsDiffer()
{
    const QString a = PasswordHash::make(QStringLiteral("same"));
    const QString b = PasswordHash::make(QStringLiteral("same"));
    // Equal passwords must give different text, so stored hashes can't be compared as strings;
    // verify has to take the salt from the hash it is given.
    QVERIFY(a != b);
    QVERIFY(PasswordHash::verify(QStringLiteral("same"), a));
    QVERIFY(PasswordHash::verify(QStringLiteral("same"), b));
}

void TestPasswordHash::verify_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("matches");
    const QString hash = PasswordHash::make(QStringLiteral("Secret"));
    QTest::newRow("hash, right") << "Secret" << hash << true;
    QTest::newRow("hash, other case") << "secret" << hash << false;
    QTest::newRow("hash, empty guess") << "" << hash << false;
    QTest::newRow("hash, damaged") << "Secret" << hash.left(hash.size() - 2) + "xx" << false;
    // Stored text that is not a hash is compared as it stands. The match is exact: neither another
    // case nor a prefix such as "Secre" passes.
    QTest::newRow("plain, right") << "Secret"
                                  << "Secret" << true;
    QTest::newRow("plain, other case") << "secret"
                                       << "Secret" << false;
    QTest::newRow("plain, prefix") << "Secre"
                                   << "Secret" << false;
    QTest::newRow("plain chinese") << "密码"
                                   << "密码" << true;
    // Guess and stored text are equal here, yet the answer is false: empty stored text means no
    // password, not an empty one.
    QTest::newRow("nothing stored, empty guess") << ""
                                                 << "" << false;
    QTest::newRow("nothing stored, guess") << "x"
                                           << "" << false;
    // A hash function that takes a C string would stop at the NUL and see just "Secret", the right
    // password. The whole guess has to count, so this row expects false.
    QTest::newRow("NUL in guess") << QStringLiteral("Secret") + QChar(0) + "x" << hash << false;
}

void TestPasswordHash::verify()
{
    QFETCH(QString, password);
    QFETCH(QString, stored);
    QFETCH(bool, matches);
    QCOMPARE(PasswordHash::verify(password, stored), matches);
}

void TestPasswordHash::isHash_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("hash");
    QTest::newRow("yescrypt") << PasswordHash::make("a") << true;
    QTest::newRow("plain") << "password" << false;
    // Starts with a dollar sign as a real hash does, so isHash must look further than the first
    // character.
    QTest::newRow("dollar plain") << "$money$" << false;
    QTest::newRow("empty") << "" << false;
}

void TestPasswordHash::isHash()
{
    QFETCH(QString, stored);
    QFETCH(bool, hash);
    QCOMPARE(PasswordHash::isHash(stored), hash);
}

namespace {
// A fresh SQLite application database for one test function.
class SeededDb
{
public:
    // The connection name is fixed, so two of these must not be alive at once. A constructor can't
    // return a failure, so tests check ok() before using the database; install runs only if the
    // file opened.
    SeededDb()
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("accounts"));
        m_db.setDatabaseName(m_dir.filePath(QStringLiteral("UserData.dll")));
        QString error;
        m_ok = m_db.open() && SchemaInstaller().install(m_db, &error);
        if (!m_ok)
            qWarning() << error;
    }
    ~SeededDb()
    {
        m_db.close();
        // Qt wants no QSqlDatabase object to refer to a connection when it is removed, so the
        // member is replaced by an empty one first.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("accounts"));
    }
    bool ok() const { return m_ok; }
    QSqlDatabase& db() { return m_db; }

    void exec(const QString& sql, const QVariantList& values)
    {
        QSqlQuery query(m_db);
        query.prepare(sql);
        for (const QVariant& v : values)
            query.addBindValue(v);
        // On failure QVERIFY records it and returns from exec, not from the test that called it.
        QVERIFY(query.exec());
    }
    // A missing row, a failed query and an SQL NULL all give an empty string. QString counts null
    // and empty as equal, so accountCheck can compare this with the null value it wrote.
    QString stored(const QString& userId)
    {
        QSqlQuery query(m_db);
        query.prepare(QStringLiteral("select Right_UserRight_PassWord from Right_UserRight "
                                     "where User_Sale_Man_ID = ?"));
        query.addBindValue(userId);
        return query.exec() && query.next() ? query.value(0).toString() : QString();
    }

private:
    // Declared before m_db and so destroyed after it; the destructor has closed the file by the
    // time the folder is deleted.
    QTemporaryDir m_dir;
    QSqlDatabase m_db;
    bool m_ok = false;
};

// Derives the seeded administrator's ID from table and name through SeedKeys, so the tests hold no
// copy of the key.
QString adminId()
{
    return SeedKeys::keyFor(QStringLiteral("User_Sale_Man/系统管理员"));
}
} // namespace

void TestPasswordHash::accountCheck_data()
{
    QTest::addColumn<QString>("stored"); // "" none, "hash:x" the hash of x, else plain
    QTest::addColumn<int>("forbid");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("result");
    const QString admin = adminId();
    using C = AccountPassword::Check;
    QTest::newRow("hash, right") << "hash:pw" << 0 << admin << "pw" << int(C::Ok);
    QTest::newRow("hash, wrong") << "hash:pw" << 0 << admin << "pW" << int(C::Wrong);
    QTest::newRow("no password yet") << "" << 0 << admin << "" << int(C::NoPassword);
    // The password is right, but the forbid flag outweighs the match.
    QTest::newRow("disabled") << "hash:pw" << 1 << admin << "pw" << int(C::Forbidden);
    // The password is still written to the administrator's row; just the ID passed to check is
    // unknown.
    QTest::newRow("no account") << "hash:pw" << 0 << "nobody"
                                << "pw" << int(C::NoAccount);
    QTest::newRow("plain, wrong") << "old" << 0 << admin << "new" << int(C::Wrong);
}

void TestPasswordHash::accountCheck()
{
    QFETCH(QString, stored);
    QFETCH(int, forbid);
    QFETCH(QString, userId);
    QFETCH(QString, password);
    QFETCH(int, result);
    SeededDb seeded;
    QVERIFY(seeded.ok());
    // Drops the five characters of "hash:", so "hash:pw" becomes the hash of "pw". Empty text
    // becomes a null string, which marks that no password is set.
    const QString value = stored.startsWith(QLatin1String("hash:"))
                              ? PasswordHash::make(stored.mid(5))
                              : (stored.isEmpty() ? QString() : stored);
    // A null value is bound as a null QVariant, so the column receives SQL NULL and not an empty
    // string. The update targets the administrator whatever userId the row names.
    seeded.exec(
        "update Right_UserRight set Right_UserRight_PassWord = ?, "
        "Right_UserRight_IsForbid = ? where User_Sale_Man_ID = ?",
        {value.isNull() ? QVariant(QMetaType::fromType<QString>()) : value, forbid, adminId()});
    QString error;
    QCOMPARE(int(AccountPassword::check(seeded.db(), userId, password, &error)), result);
    QCOMPARE(seeded.stored(adminId()), value); // a failed check changes nothing
}

void TestPasswordHash::plainPasswordIsRewritten()
{
    SeededDb seeded;
    QVERIFY(seeded.ok());
    seeded.exec("update Right_UserRight set Right_UserRight_PassWord = 'old' "
                "where User_Sale_Man_ID = ?",
                {adminId()});
    QString error;
    QCOMPARE(AccountPassword::check(seeded.db(), adminId(), "old", &error),
             AccountPassword::Check::Ok);
    // The successful check has replaced the plain text, and the new hash must still accept the
    // same password.
    const QString now = seeded.stored(adminId());
    QVERIFY(PasswordHash::isHash(now));
    QVERIFY(PasswordHash::verify("old", now));
    QCOMPARE(AccountPassword::check(seeded.db(), adminId(), "old", &error),
             AccountPassword::Check::Ok);
    // Hashing "old" again would give other text because of the new salt, so equal text shows that
    // nothing was rewritten.
    QCOMPARE(seeded.stored(adminId()), now); // a hash is not rewritten again
}

void TestPasswordHash::setWithoutAccountFails()
{
    SeededDb seeded;
    QVERIFY(seeded.ok());
    QString error;
    // Setting a password does not create an account: an unknown ID fails with a message, while the
    // seeded administrator succeeds below.
    QVERIFY(!AccountPassword::set(seeded.db(), "nobody", "pw", &error));
    QVERIFY(error.contains(QLatin1String("no operator account")));
    QVERIFY(AccountPassword::set(seeded.db(), adminId(), "pw", &error));
    QCOMPARE(AccountPassword::check(seeded.db(), adminId(), "pw", &error),
             AccountPassword::Check::Ok);
}

void TestPasswordHash::userIdByName()
{
    SeededDb seeded;
    QVERIFY(seeded.ok());
    QString id, error;
    QVERIFY(AccountPassword::userIdByName(seeded.db(), "系统管理员", &id, &error));
    QCOMPARE(id, adminId());
    QVERIFY(!AccountPassword::userIdByName(seeded.db(), "无名", &id, &error));
    // Adds a second user with the administrator's name. The lookup that worked above must now fail
    // and report 2 users, rather than pick one of them.
    seeded.exec("insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name) values (?, ?)",
                {"twin", "系统管理员"});
    QVERIFY(!AccountPassword::userIdByName(seeded.db(), "系统管理员", &id, &error));
    QVERIFY(error.contains(QLatin1String("2 users")));
}

QTEST_GUILESS_MAIN(TestPasswordHash)
#include "tst_PasswordHash.moc"
