// The client's business areas stay apart: no area's CMake file links another area's library,
// by its name or by an alias another area gives it. An area reaches another only through the
// core (module names, AreaOpeners).
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// One area as the checks see it: the folder name under client and the whole text of that folder's
// CMakeLists.txt. The folder name matters because the library name is built from it, so folder
// sales stands for kestrel_client_sales.
struct AreaFile
{
    QString area;
    QString text;
};

QString withoutComments(const QString& text)
{
    // The match ends before the newline, so cutting a comment never joins two statements.
    static const QRegularExpression comment(QStringLiteral("#[^\n]*"));
    return QString(text).remove(comment);
}

// "area → library" for every library of another area that an area's file names.
QStringList foreignLinks(const QList<AreaFile>& files)
{
    // Capture 1 is the alias and capture 2 the area that owns the library:
    // add_library(kestrel_goods ALIAS kestrel_client_sales) gives kestrel_goods and sales.
    static const QRegularExpression alias(
        QStringLiteral(R"(add_library\s*\(\s*([\w:]+)\s+ALIAS\s+kestrel_client_(\w+)\s*\))"));
    // A QHash has no fixed iteration order, which is why the result is sorted before it is
    // returned.
    QHash<QString, QStringList> names; // area → its library's names
    // All names are gathered before any use is looked for, since a file early in the list may use
    // an alias that a later one declares.
    for (const AreaFile& file : files) {
        names[file.area] << QStringLiteral("kestrel_client_") + file.area;
        // An alias is filed under the area whose library it names, not under the area whose file
        // declares it.
        for (const auto& match : alias.globalMatch(withoutComments(file.text)))
            names[match.captured(2)] << match.captured(1);
    }
    QStringList found;
    for (const AreaFile& file : files) {
        // Alias declarations are taken out first, so that declaring a name does not count as using
        // it.
        const QString text = withoutComments(file.text).remove(alias);
        for (auto other = names.cbegin(); other != names.cend(); ++other) {
            if (other.key() == file.area)
                continue;
            for (const QString& name : other.value()) {
                // The name must stand alone, with no word character or colon on either side. So
                // kestrel_client_sales is not found inside kestrel_client_sales_extra or behind a
                // "::" prefix.
                const QRegularExpression use(QStringLiteral("(?<![\\w:])") +
                                             QRegularExpression::escape(name) +
                                             QStringLiteral("(?![\\w:])"));
                // One entry per file and name, however often the name occurs in that file.
                if (text.contains(use))
                    found << file.area + QStringLiteral(" → ") + name;
            }
        }
    }
    found.sort();
    return found;
}

QList<AreaFile> treeAreas()
{
    QList<AreaFile> files;
    QDir client(qEnvironmentVariable("KESTREL_SOURCE_DIR") + QStringLiteral("/client"));
    for (const QString& area : client.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmake(client.filePath(area + QStringLiteral("/CMakeLists.txt")));
        // Core is the library that areas may link, so it is left out both as a file to check and
        // as a name to look for. Folders without a readable CMakeLists.txt drop out here too.
        if (area == QLatin1String("core") || !cmake.open(QIODevice::ReadOnly))
            continue;
        files << AreaFile{area, QString::fromUtf8(cmake.readAll())};
    }
    return files;
}

} // namespace

class TestAreaLinks : public QObject
{
    Q_OBJECT

private slots:
    void treeAreasLinkOnlyTheCore();
    void foreignLinksFound_data();
    void foreignLinksFound();
};

void TestAreaLinks::treeAreasLinkOnlyTheCore()
{
    const QList<AreaFile> files = treeAreas();
    // With an unset or wrong KESTREL_SOURCE_DIR the list would be empty, and the comparison below
    // would pass without having checked anything.
    QVERIFY2(files.size() >= 4, "the client's area folders were not found");
    QCOMPARE(foreignLinks(files), QStringList());
}

void TestAreaLinks::foreignLinksFound_data()
{
    QTest::addColumn<QString>("comm");
    QTest::addColumn<QStringList>("found");
    const QString area = QStringLiteral("kestrel_add_client_area(comm SOURCES a.cpp LIBS %1)\n");
    QTest::newRow("core only") << area.arg("kestrel_commonui") << QStringList();
    QTest::newRow("another area") << area.arg("kestrel_client_sales")
                                  << QStringList{"comm → kestrel_client_sales"};
    // This text never mentions sales. The link is found only because the sales file in
    // foreignLinksFound declares kestrel_goods as an alias.
    QTest::newRow("another area by its alias")
        << QStringLiteral("target_link_libraries(kestrel_client_comm PRIVATE kestrel_goods)")
        << QStringList{"comm → kestrel_goods"};
    QTest::newRow("its own alias")
        << area.arg("x") + QStringLiteral("add_library(kestrel_comm ALIAS kestrel_client_comm)")
        << QStringList();
    QTest::newRow("a comment") << area.arg("x") + QStringLiteral("# unlike kestrel_client_sales")
                               << QStringList();
    QTest::newRow("a longer name") << area.arg("kestrel_client_sales_extra") << QStringList();
}

void TestAreaLinks::foreignLinksFound()
{
    QFETCH(QString, comm);
    QFETCH(QStringList, found);
    // The file under test comes before the one that declares the alias, so the two passes of
    // foreignLinks are needed for the alias row to pass.
    const QList<AreaFile> files{
        {QStringLiteral("comm"), comm},
        {QStringLiteral("sales"),
         QStringLiteral("kestrel_add_client_area(sales SOURCES b.cpp)\n"
                        "add_library(kestrel_goods ALIAS kestrel_client_sales)")}};
    QCOMPARE(foreignLinks(files), found);
}

QTEST_GUILESS_MAIN(TestAreaLinks)
#include "tst_AreaLinks.moc"
