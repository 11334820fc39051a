// The home page box: which texts open in the browser (web addresses only) and what a
// double click and the pointer do.
#include <HomePageLink.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

class TestHomePageLink : public QObject
{
    Q_OBJECT

private slots:
    void addressOpened_data();
    void addressOpened();
    void doubleClickOpensAndCursorFollowsText();
};

void TestHomePageLink::addressOpened_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url"); // empty: nothing opens
    // Two blanks instead of an empty string, so this row fails if blank text is turned into an
    // address.
    QTest::newRow("empty") << "  "
                           << "";
    QTest::newRow("bare host") << "www.example.com"
                               << "http://www.example.com";
    QTest::newRow("host and port") << "example.com:8080/a"
                                   << "http://example.com:8080/a";
    QTest::newRow("https") << "https://example.com/x"
                           << "https://example.com/x";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    // The drive letter and its colon have the shape of a scheme, so this path must not pass as an
    // address.
    QTest::newRow("windows program") << "C:\\Windows\\calc.exe"
                                     << "";
    QTest::newRow("local path") << "/usr/bin/xterm"
                                << "";
    QTest::newRow("script") << "javascript:alert(1)"
                            << "";
    QTest::newRow("mail") << "mailto:a@example.com"
                          << "";
    QTest::newRow("lone colon") << "x:"
                                << "";
}

void TestHomePageLink::addressOpened()
{
    QFETCH(QString, text);
    QFETCH(QString, url);
    const QUrl result = HomePageLink::urlOf(text);
    // A refused text may come back as an invalid QUrl; it is mapped to an empty string to match
    // the url column.
    QCOMPARE(result.isValid() ? result.toString() : QString(), url);
}

void TestHomePageLink::doubleClickOpensAndCursorFollowsText()
{
    QList<QUrl> opened;
    // Records addresses in place of a browser start. The lambda refers to the local list, so the
    // hook is reset at the end of the test.
    HomePageLink::openUrl = [&opened](const QUrl& url) { opened << url; };
    QLineEdit edit;
    HomePageLink::attach(&edit);
    edit.show();
    QCOMPARE(edit.cursor().shape(), Qt::IBeamCursor);
    QTest::mouseDClick(&edit, Qt::LeftButton);
    QVERIFY(opened.isEmpty());

    // Set after attach(), so the cursor has to react to the text change; the outer blanks must be
    // gone from the opened address.
    edit.setText(QStringLiteral(" www.example.com "));
    QCOMPARE(edit.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseDClick(&edit, Qt::LeftButton);
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://www.example.com"))});

    // Text that is not a web address shows the hand too, but opens nothing.
    edit.setText(QStringLiteral("file:///etc/passwd"));
    QTest::mouseDClick(&edit, Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    HomePageLink::openUrl = {};
}

QTEST_MAIN(TestHomePageLink)
#include "tst_HomePageLink.moc"
