// The database's messages as clients and logs see them: values a secret column may hold are
// left out, the rest of the message stays.
#include <DatabaseErrorText.h>

#include <QTest>

class TestDatabaseErrorText : public QObject
{
    Q_OBJECT
private slots:
    void secretsAreLeftOut_data();
    void secretsAreLeftOut();
};

// A row gives the message, the columns of the table it concerns, and the text that may be passed
// on.
void TestDatabaseErrorText::secretsAreLeftOut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("expected");
    // PostgreSQL lists the failing row's values without column names, so the hash cannot be picked
    // out; the whole row becomes (...).
    const QString notNull = QStringLiteral(
        "ERROR:  null value in column \"right_userright_isforbid\" of relation "
        "\"right_userright\" violates not-null constraint\nDETAIL:  Failing row contains "
        "(a-zs, u-zs, g-sales, $6$salt$hash, null).\n(23502)");
    const QString withoutRow = QStringLiteral(
        "ERROR:  null value in column \"right_userright_isforbid\" of relation "
        "\"right_userright\" violates not-null constraint\nDETAIL:  Failing row contains "
        "(...).\n(23502)");
    QTest::newRow("row of a table with a secret column")
        << notNull
        << QStringList{"Right_UserRight_ID", "User_Sale_Man_ID", "Right_Module_ID",
                       "Right_UserRight_PassWord", "Right_UserRight_IsForbid"}
        << withoutRow;
    // With no columns known, the row is treated as if it held a secret.
    QTest::newRow("row of a table not known") << notNull << QStringList() << withoutRow;
    const QString plainRow =
        QStringLiteral("ERROR:  null value in column \"cust_name\" of relation \"customers\" "
                       "violates not-null constraint\nDETAIL:  Failing row contains (c1, null).");
    QTest::newRow("row of a table without secrets")
        << plainRow << QStringList{"Cust_ID", "Cust_Name"} << plainRow;
    // The column list names no secret here; node_password inside the key itself is what hides the
    // values. The column names stay readable.
    QTest::newRow("key naming a secret column")
        << QStringLiteral("DETAIL:  Key (node_user, node_password)=(sms, ks1:abc) already exists.")
        << QStringList{"Node_User"}
        << QStringLiteral("DETAIL:  Key (node_user, node_password)=(...) already exists.");
    const QString plainKey =
        QStringLiteral("DETAIL:  Key (user_sale_man_id)=(u-zs) already exists.");
    // Counterpart of the row above: without a secret column the key values must survive unchanged.
    QTest::newRow("key of plain columns")
        << plainKey << QStringList{"User_Sale_Man_ID"} << plainKey;
}

void TestDatabaseErrorText::secretsAreLeftOut()
{
    QFETCH(QString, text);
    QFETCH(QStringList, columns);
    QFETCH(QString, expected);
    QCOMPARE(DatabaseErrorText::withoutSecrets(text, columns), expected);
}

// The function under test works on strings alone, so no application object is created.
QTEST_APPLESS_MAIN(TestDatabaseErrorText)
#include "tst_DatabaseErrorText.moc"
