// Customers with their main contacts imported on a local client from sources the test
// makes: a SQLite file and an .xls workbook (LibreOffice from CSV), both with the current
// captions as column names; duplicates by the system's mode, lookups, defaults and a
// customer the database refuses.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "OfficeLocalClient.h"

#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <ClientError.h>
#include <CustomerImport.h>
#include <DataBaseLoadData.h>
#include <ImportSource.h>
#include <OfficeWindows.h>
#include <WindowRegistry.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableWidget>

using Rules = LoadDataRules;
using usersfixture::count;
using usersfixture::exec;
using usersfixture::scalar;

// Each test gets its own local office with one stored customer and five source rows. The usual
// path is openSource(), which writes m_rows to a file and opens it, then mapColumns(), then
// RunImport(), and last a look at the result lists and at the database.
class TestCustomerImport : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before and cleanup() after each test function and each data row, so no
    // imported customer leaks into the next run.
    void init();
    void cleanup();
    void importsFromSource_data();
    void importsFromSource();
    void duplicateModes_data();
    void duplicateModes();
    void refusedCustomerListedWithoutContact();
    void refusalsInAChunkStayWithTheirRows_data();
    void refusalsInAChunkStayWithTheirRows();
    void badRowsRefusedAndCounted();
    void tableOutsideTheListRefused();
    void wizardRunsThroughItsPages();

private:
    QSqlDatabase db() const { return m_office->db(); }
    QStringList header() const;
    // Gives m_rows as it stands at the moment of the call. A test with rows of its own must
    // replace them before openSource() writes the file.
    QList<QStringList> sourceRows() const { return m_rows; }
    QString makeSqlite() const;
    QString makeXls() const;
    std::unique_ptr<ImportSource> openSource(const QString& kind);

    // Owns the database, the temporary directory and the client form. The two raw pointers below
    // borrow from it and are valid only while it lives.
    std::unique_ptr<officefixture::LocalOffice> m_office;
    QTemporaryDir* m_dir = nullptr;
    TDM_ClientForm* m_client = nullptr;
    QList<QStringList> m_rows;
};

void TestCustomerImport::init()
{
    m_office = std::make_unique<officefixture::LocalOffice>();
    QVERIFY(m_office->ok());
    m_client = m_office->client.get();
    m_dir = &m_office->dir;
    // The clock is pinned because an empty registration time takes the client's date; the import
    // test expects 2026-12-07 for it.
    m_client->clock().setTestClock([] { return QDateTime(QDate(2026, 12, 7), QTime(9, 0)); });
    // The stored customer shares its name with the fourth source row and its telephone with the
    // fifth. Which of the two is reported as a duplicate shows which check was used.
    QVERIFY(exec(db(), "insert into Customers (Cust_ID, Cust_Name, Cust_Phone) values "
                       "('OLD', '丙公司', '020-3')"));
    // A rate with a known key, so that the second row's 重要 can be seen to be stored as R-KEY and
    // not as text.
    QVERIFY(exec(db(), "insert into Base_Cust_Rate (Base_Cust_Rate_ID, Base_Cust_Rate_Name) "
                       "values ('R-KEY', '重要')"));
    // Values stand in the column order of header(): name, telephone, rate, registration time,
    // contact name, contact sex. The third row has no customer name and the fifth no contact name,
    // and the expected counts in several tests rest on that.
    m_rows = {{"甲公司", "020-1", "VIP", "", "王五", ""},
              {"乙公司", "911100000000000000", "重要", "2006-05-01", "赵六", "女"},
              {"", "020-9", "", "", "无名", ""},
              {"丙公司", "020-4", "", "", "孙八", ""},
              {"丁公司", "020-3", "", "", "", ""}};
}

// The borrowed pointers are cleared before the office they point into is destroyed.
void TestCustomerImport::cleanup()
{
    m_client = nullptr;
    m_dir = nullptr;
    m_office.reset();
}

QStringList TestCustomerImport::header() const
{
    // The current captions, so the mapping needs no editing.
    CustomerImport import(*m_client);
    // The order must match the values in m_rows: targets 12 and 7 are the rate and the
    // registration time. Changing the order of the import's targets means changing these indexes.
    return {import.customerTargets[0].caption,  import.customerTargets[1].caption,
            import.customerTargets[12].caption, import.customerTargets[7].caption,
            import.contactTargets[0].caption,   import.contactTargets[1].caption};
}

// Writes m_rows into a one-table SQLite file in the office's temporary directory and returns its
// path.
QString TestCustomerImport::makeSqlite() const
{
    const QString path = m_dir->filePath("source.db");
    {
        // A named connection leaves the office's own database connection alone. The inner block
        // ends the lifetime of the handle and the query, as Qt requires before a connection may be
        // removed.
        QSqlDatabase source = QSqlDatabase::addDatabase("QSQLITE", "make-source");
        source.setDatabaseName(path);
        source.open();
        QStringList columns;
        // Captions are free text, so they are put in double quotes to serve as column names.
        for (const QString& name : header())
            columns << '"' + name + "\" text";
        QSqlQuery q(source);
        q.exec("create table 客户表 (" + columns.join(',') + ")");
        for (const QStringList& row : sourceRows()) {
            // The six placeholders match the six captions of header(); a seventh column would have
            // to be added in both places and in m_rows.
            q.prepare("insert into 客户表 values (?, ?, ?, ?, ?, ?)");
            for (const QString& value : row)
                q.addBindValue(value);
            q.exec();
        }
        source.close();
    }
    // Frees the connection name, so that a later call can add it again.
    QSqlDatabase::removeDatabase("make-source");
    return path;
}

// Writes the rows as CSV and lets LibreOffice convert them. An empty path tells openSource() that
// no workbook was made.
QString TestCustomerImport::makeXls() const
{
    const QString csv = m_dir->filePath("客户表.csv");
    QFile file(csv);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // Fields are joined without quoting, so neither captions nor values may contain a comma, a
    // quote or a line break.
    QStringList lines{header().join(',')};
    for (const QStringList& row : sourceRows())
        lines << row.join(',');
    file.write((lines.join('\n') + '\n').toUtf8());
    // Closing flushes the text to disk before the other process reads it.
    file.close();
    QProcess office;
    // A profile inside the temporary directory keeps this run apart from a LibreOffice the user
    // has open. The import filter's options have to agree with the comma-separated UTF-8 text
    // written above.
    office.start("soffice", {"--headless", "-env:UserInstallation=file://" + m_dir->filePath("lo"),
                             "--infilter=CSV:44,34,76,1", "--convert-to", "xls", "--outdir",
                             m_dir->path(), csv});
    // False covers a process that could not be started as well as one that is still running after
    // two minutes.
    if (!office.waitForFinished(120000))
        return {};
    const QString xls = m_dir->filePath("客户表.xls");
    // The process can end without having produced a workbook, so the file itself is what counts.
    return QFile::exists(xls) ? xls : QString();
}

// Makes the source file for the kind named in the data row and opens it. Null means that either
// step failed, and callers check for it with QVERIFY.
std::unique_ptr<ImportSource> TestCustomerImport::openSource(const QString& kind)
{
    Rules::SourceInput in;
    if (kind == "xls") {
        in.kind = Rules::Excel;
        in.file = makeXls();
    } else {
        // SQLite files are opened through the Access kind of source.
        in.kind = Rules::Access;
        in.file = makeSqlite();
    }
    if (in.file.isEmpty())
        return nullptr;
    QString error;
    auto source = ImportSource::open(in, &error);
    // The caller sees just a null pointer, so the reason is written to the test log here.
    if (!source)
        qWarning() << error;
    return source;
}

void TestCustomerImport::importsFromSource_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("SQLite file") << "sqlite";
    // The workbook row depends on LibreOffice being installed; without it the test runs for the
    // SQLite file alone.
    if (!QStandardPaths::findExecutable("soffice").isEmpty())
        QTest::newRow("xls workbook") << "xls";
}

// One full import, the same for both kinds of source. Of the five rows three are imported, one is
// a duplicate by name and one is refused for its missing name.
void TestCustomerImport::importsFromSource()
{
    QFETCH(QString, kind);
    auto source = openSource(kind);
    QVERIFY(source);
    // value(0) yields an empty name for an empty list, which the next check reports instead of an
    // index assertion.
    const QString table = source->tables().value(0);
    QVERIFY(!table.isEmpty());
    CustomerImport import(*m_client);
    import.mapColumns(source->columns(table));
    // Source columns are named after the captions, so mapColumns() is expected to pair them
    // without help.
    QCOMPARE(import.customerMapping.at(0).source, import.customerTargets[0].caption);
    m_client->ClientType = 1; // by name
    DialogRecorder dialogs;
    int lastProgress = 0;
    const CustomerImport::Result result =
        import.RunImport(*source, table, "张三", [&](int total, int current) {
            // The total counts source rows, including those that end up refused or as duplicates.
            // A failed QCOMPARE here leaves only the lambda; the run carries on, but the test is
            // still marked as failed.
            QCOMPARE(total, 5);
            lastProgress = current;
        });
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.allTexts().join('\n')));
    QCOMPARE(lastProgress, 5);
    QCOMPARE(result.duplicates, QStringList{"丙公司"});
    QVERIFY(result.failed.isEmpty());
    QCOMPARE(result.imported, 3);
    // The three imported customers and the one stored by init().
    QCOMPARE(count(db(), "select count(*) from Customers"), 4);
    // Owner, the clock's date for an empty registration time, the undecided rate for VIP.
    const QString undecided =
        scalar(db(), "select Base_Cust_Rate_ID from Base_Cust_Rate where Base_Cust_Rate_Name = "
                     "'未确定'");
    // The rate VIP has no match and falls back to 未确定. Where the table has no such entry, -1 is
    // the expected key.
    QCOMPARE(count(db(),
                   "select count(*) from Customers where Cust_Name = '甲公司' and "
                   "User_Sale_Man_ID = ? and Cust_RegTime = '2026-12-07' and "
                   "Base_Cust_Rate_ID = ? and Cust_Phone = '020-1' and Cust_Prompt = 0",
                   {m_office->rows.zhang, undecided.isEmpty() ? QString("-1") : undecided}),
             1);
    // An 18-digit number (a number cell in the workbook) comes whole.
    QCOMPARE(count(db(), "select count(*) from Customers where Cust_Name = '乙公司' and "
                         "Cust_RegTime = '2006-05-01' and Base_Cust_Rate_ID = 'R-KEY' and "
                         "Cust_Phone = '911100000000000000'"),
             1);
    // The row without a name is listed with its number, not dropped without a word.
    QCOMPARE(result.refused.size(), 1);
    // Rows are numbered from 1 and the line of captions is not counted.
    QCOMPARE(result.refused.first().row, 3);
    // Lookups the source does not map take their default, as a hand-made customer's do.
    const QString undecidedHabit = scalar(
        db(),
        "select Base_Cust_Habit_ID from Base_Cust_Habit where Base_Cust_Habit_Name = '未确定'");
    QCOMPARE(count(db(),
                   "select count(*) from Customers where Cust_Name = '甲公司' and "
                   "Base_Cust_Habit_ID = ?",
                   {undecidedHabit.isEmpty() ? QString("-1") : undecidedHabit}),
             1);
    // Every contact is its customer's main one; "男" when the source has no sex.
    QCOMPARE(count(db(), "select count(*) from Cust_Bond_Man b join Customers c on "
                         "c.Cust_ID = b.Cust_ID where c.Cust_Name = '甲公司' and "
                         "b.Cust_Bond_Man_Name = '王五' and b.Cust_Bond_Man_Sex = '男' and "
                         "b.Cust_Bond_Man_IfMain = 1"),
             1);
    // A sex given in the source is kept and not overwritten by the default.
    QCOMPARE(count(db(), "select count(*) from Cust_Bond_Man where Cust_Bond_Man_Name = '赵六' "
                         "and Cust_Bond_Man_Sex = '女'"),
             1);
    // 丁公司 has no contact name: no contact row.
    QCOMPARE(count(db(), "select count(*) from Cust_Bond_Man"), 2);
}

// Runs the same five rows under each duplicate mode: 0 compares telephones, 1 names, and 2
// compares nothing.
void TestCustomerImport::duplicateModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("phoneMapped");
    QTest::addColumn<QStringList>("duplicates");
    // 丙公司 is stored with 020-3; 丁公司 has that telephone.
    QTest::newRow("by telephone") << 0 << true << QStringList{"丁公司"};
    // Without a mapped telephone column there is nothing to compare, so even mode 0 finds no
    // duplicates.
    QTest::newRow("by telephone, none mapped") << 0 << false << QStringList{};
    QTest::newRow("by name") << 1 << true << QStringList{"丙公司"};
    QTest::newRow("no check") << 2 << true << QStringList{};
}

void TestCustomerImport::duplicateModes()
{
    QFETCH(int, mode);
    QFETCH(bool, phoneMapped);
    QFETCH(QStringList, duplicates);
    auto source = openSource("sqlite");
    QVERIFY(source);
    CustomerImport import(*m_client);
    import.mapColumns(source->columns("客户表"));
    // Clearing the source of target 1 after mapColumns() is the same as leaving the telephone
    // unmapped.
    if (!phoneMapped)
        import.customerMapping[1].source.clear();
    m_client->ClientType = mode;
    const CustomerImport::Result result = import.RunImport(*source, "客户表", "张三");
    QCOMPARE(result.duplicates, duplicates);
    // Four rows have a name; the nameless one is refused in each mode. With one duplicate three
    // are imported, with none all four.
    QCOMPARE(result.imported, 4 - int(duplicates.size()));
}

void TestCustomerImport::refusedCustomerListedWithoutContact()
{
    // The trigger makes the database itself reject one customer, a failure that cannot be seen
    // from the row's values beforehand.
    QVERIFY(exec(db(), "create trigger refuse_customer before insert on Customers when "
                       "new.Cust_Name = '乙公司' begin select raise(abort, 'refused'); end"));
    auto source = openSource("sqlite");
    QVERIFY(source);
    CustomerImport import(*m_client);
    import.mapColumns(source->columns("客户表"));
    m_client->ClientType = 1;
    DialogRecorder dialogs;
    const CustomerImport::Result result = import.RunImport(*source, "客户表", "张三");
    // Listed once, no dialog of its own; the run goes on.
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.allTexts().join('\n')));
    // Rejection by the database goes into failed. Rows turned down for their values go into
    // refused.
    QCOMPARE(result.failed, QStringList{"乙公司"});
    // 甲公司 and 丁公司. The nameless row, the duplicate 丙公司 and the rejected 乙公司 make up the other
    // three.
    QCOMPARE(result.imported, 2);
    // A contact without its customer would be an orphan, so 赵六 must not be stored either.
    QCOMPARE(count(db(), "select count(*) from Cust_Bond_Man where Cust_Bond_Man_Name = '赵六'"),
             0);
    // 丁公司 comes after the rejected row, which shows that the run was not cut short.
    QCOMPARE(count(db(), "select count(*) from Customers where Cust_Name = '丁公司'"), 1);
    // The rejected customer must not linger as an unsaved change in the customer rows.
    QVERIFY(!import.customerRows()->hasChanges());
}

void TestCustomerImport::refusalsInAChunkStayWithTheirRows_data()
{
    QTest::addColumn<int>("mode");
    // The same rows are duplicates by name and by telephone alike.
    QTest::newRow("by telephone") << 0;
    QTest::newRow("by name") << 1;
}

// Rejections and duplicates must be charged to the right row when rows are saved in chunks.
void TestCustomerImport::refusalsInAChunkStayWithTheirRows()
{
    QFETCH(int, mode);
    // Rows over more than one chunk: a refused customer and a refused contact inside the
    // first; duplicates of a row earlier in the same chunk, of the other chunk and of a
    // stored customer.
    const int total = CustomerImport::kChunkRows + 3;
    // Replaced before openSource(), because the source file is written from m_rows at that point.
    m_rows.clear();
    for (int i = 0; i < total; ++i)
        m_rows << QStringList{QString("公司%1").arg(i),
                              QString("010-%1").arg(i),
                              "",
                              "",
                              QString("联系人%1").arg(i),
                              ""};
    // The rejected customer stands between good ones, so the rows around it in the chunk have to
    // survive.
    m_rows[1] = {"拒绝公司", "010-1", "", "", "联系人1", ""};
    m_rows[2][4] = "拒绝联系人";
    // Repeats the name and telephone of row 0 in the same chunk, so looking at customers stored by
    // earlier chunks is not enough to find it.
    m_rows[3] = {"公司0", "010-0", "", "", "联系人3", ""};
    m_rows[total - 2] = {"丙公司", "020-3", "", "", "联系人x", ""};
    // Repeats a row of the first chunk from within the second one.
    m_rows[total - 1] = {"公司5", "010-5", "", "", "联系人y", ""};
    QVERIFY(exec(db(), "create trigger refuse_customer before insert on Customers when "
                       "new.Cust_Name = '拒绝公司' begin select raise(abort, 'refused'); end"));
    QVERIFY(exec(db(), "create trigger refuse_contact before insert on Cust_Bond_Man when "
                       "new.Cust_Bond_Man_Name = '拒绝联系人' begin select raise(abort, "
                       "'refused'); end"));
    auto source = openSource("sqlite");
    QVERIFY(source);
    CustomerImport import(*m_client);
    import.mapColumns(source->columns("客户表"));
    m_client->ClientType = mode;
    QList<int> progress;
    const CustomerImport::Result result =
        import.RunImport(*source, "客户表", "张三", [&](int, int current) { progress << current; });
    // The contact's rejection is not listed here, since its customer was stored.
    QCOMPARE(result.failed, QStringList{"拒绝公司"});
    QCOMPARE(result.duplicates, (QStringList{"公司0", "丙公司", "公司5"}));
    // Four rows are not imported: the rejected customer and three duplicates. The one with the
    // rejected contact still counts.
    QCOMPARE(result.imported, total - 4);
    // Progress is reported once per row, not once per chunk, and ends at the total.
    QCOMPARE(progress.size(), total);
    QCOMPARE(progress.last(), total);
    QCOMPARE(count(db(), "select count(*) from Customers"), 1 + total - 4);
    QCOMPARE(count(db(), "select count(*) from Customers where Cust_Name = '公司0'"), 1);
    // The customer of the refused contact is kept without one; every other has its own.
    QCOMPARE(count(db(), "select count(*) from Customers c where Cust_Name = '公司2' and not "
                         "exists (select 1 from Cust_Bond_Man b where b.Cust_ID = c.Cust_ID)"),
             1);
    // One less than the customers imported, for the contact the trigger rejected.
    QCOMPARE(count(db(), "select count(*) from Cust_Bond_Man"), total - 5);
    // After rejections in both tables neither row set may hold unsaved changes.
    QVERIFY(!import.customerRows()->hasChanges());
    QVERIFY(!import.contactRows()->hasChanges());
}

// One source with every kind of row a real customer list holds: each bad one is refused
// and listed with its number and reason, a date written another way is converted, the
// rest imported; the counts add up.
void TestCustomerImport::badRowsRefusedAndCounted()
{
    const QString path = m_dir->filePath("bad.db");
    // Created ahead of the source because its captions name the columns and also appear in the
    // expected reasons.
    CustomerImport import(*m_client);
    const auto caption = [&](int target) { return import.customerTargets[target].caption; };
    // Fixes the order of the values in each row below: name, telephone, postcode, mail,
    // registration time, contact name.
    const QStringList columns{caption(0), caption(1), caption(4),
                              caption(3), caption(7), import.contactTargets[0].caption};
    // An invalid QVariant is bound as SQL NULL, which is a different input from an empty string
    // and must be refused the same way.
    const QVariant null;
    // The long values are one character over their limit: 201 for a name of at most 200, and 95
    // plus the 6 of "@a.com" makes 101 for a mail address of at most 100.
    const QString longName = QString(201, QChar(u'长'));
    const QString longMail = QString(95, u'm') + QStringLiteral("@a.com");
    struct Row
    {
        QVariantList values;
        QString refusal; // empty: imported (or a duplicate)
    };
    QList<Row> rows;
    // Twenty good rows come first, so the special ones start at row 21.
    for (int i = 1; i <= 20; ++i)
        rows << Row{{QStringLiteral("好公司%1").arg(i), QStringLiteral("0755-%1").arg(i), "518000",
                     "a@b.cn", "2026-01-15", QStringLiteral("联系人%1").arg(i)},
                    {}};
    // A name counts as blank when it is empty, NULL, made of ordinary spaces or of a full-width
    // space. The dates then fail as a word, as an impossible month and as a day February does not
    // have.
    rows << Row{{"", "1", "", "", "", ""}, caption(0) + "为空"}    // 21
         << Row{{null, "2", "", "", "", ""}, caption(0) + "为空"}  // 22
         << Row{{"   ", "3", "", "", "", ""}, caption(0) + "为空"} // 23
         << Row{{"　", "4", "", "", "", ""}, caption(0) + "为空"}  // 24
         << Row{{"日期一", "5", "", "", "昨天", ""}, caption(7) + "“昨天”不是有效的日期"}
         << Row{{"日期二", "6", "", "", "2026-13-45", ""},
                caption(7) + "“2026-13-45”不是有效的日期"}
         << Row{{"日期三", "7", "", "", "2026-02-30", ""},
                caption(7) + "“2026-02-30”不是有效的日期"}
         << Row{{"日期四", "8", "", "", "2026/3/5", ""}, {}} // 28
         << Row{{longName, "9", "", "", "", ""}, caption(0) + "超过200个字符（有201个）"}
         << Row{{"邮编公司", "10", QString(21, u'1'), "", "", ""},
                caption(4) + "超过20个字符（有21个）"}
         << Row{{"邮件公司", "11", "", longMail, "", ""}, caption(3) + "超过100个字符（有101个）"}
         << Row{{"联系人公司", "12", "", "", "", QString(51, u'联')},
                import.contactTargets[0].caption + "超过50个字符（有51个）"}
         << Row{{"丙公司", "13", "", "", "", ""}, {}}   // 33: stored already
         << Row{{"好公司1", "14", "", "", "", ""}, {}}; // 34: earlier in the file
    {
        // The same scoping as in makeSqlite(): handle and query must be gone before the connection
        // is removed.
        QSqlDatabase source = QSqlDatabase::addDatabase("QSQLITE", "make-bad");
        source.setDatabaseName(path);
        QVERIFY(source.open());
        QStringList defs;
        for (const QString& name : columns)
            defs << '"' + name + "\" text";
        QSqlQuery q(source);
        QVERIFY(q.exec("create table 客户 (" + defs.join(',') + ")"));
        for (const Row& row : rows) {
            q.prepare("insert into 客户 values (?, ?, ?, ?, ?, ?)");
            for (const QVariant& value : row.values)
                q.addBindValue(value);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        source.close();
    }
    QSqlDatabase::removeDatabase("make-bad");
    Rules::SourceInput in;
    in.kind = Rules::Access;
    in.file = path;
    QString error;
    auto source = ImportSource::open(in, &error);
    QVERIFY2(source, qPrintable(error));
    import.mapColumns(source->columns("客户"));
    // By name, so that the last two rows are duplicates although their telephones are new.
    m_client->ClientType = 1;
    DialogRecorder dialogs;
    const CustomerImport::Result result = import.RunImport(*source, "客户", "张三");
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.allTexts().join('\n')));

    // The expected refusals are derived from the rows themselves. The index plus one gives the row
    // number, so inserting a row shifts these, but not the numbers written into the result text
    // below.
    QList<Rules::Refusal> expected;
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows[i].refusal.isEmpty())
            expected.append({i + 1, rows[i].values.first().toString(), rows[i].refusal});
    }
    // Comparing the sizes first keeps the index in range in the loop that follows.
    QCOMPARE(result.refused.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(result.refused[i].row, expected[i].row);
        QCOMPARE(result.refused[i].reason, expected[i].reason);
    }
    QCOMPARE(result.duplicates, (QStringList{"丙公司", "好公司1"}));
    const Rules::Counts counts = result.counts();
    QCOMPARE(counts.read, int(rows.size()));
    // The twenty good rows and 日期四, whose date is written with slashes.
    QCOMPARE(counts.imported, 21);
    QCOMPARE(counts.refused, int(expected.size()));
    QCOMPARE(counts.duplicates, 2);
    // Each row read must end in exactly one group: 34 is 21 imported, 11 refused and 2 duplicates.
    QCOMPARE(counts.read, counts.imported + counts.refused + counts.duplicates);
    QCOMPARE(count(db(), "select count(*) from Customers"), 1 + 21);
    // 2026/3/5 is stored in ISO form with leading zeros.
    QCOMPARE(count(db(), "select count(*) from Customers where Cust_Name = '日期四' and "
                         "Cust_RegTime = '2026-03-05'"),
             1);
    // Of the four 日期 customers just the one with a convertible date was stored; a bad date refuses
    // the whole row instead of being left empty.
    QCOMPARE(count(db(), "select count(*) from Customers where Cust_Name like '日期%'"), 1);
    // Nothing over its column's length and no blank name got in.
    QCOMPARE(count(db(), "select count(*) from Customers where length(Cust_Name) > 200 or "
                         "length(Cust_PostCode) > 20 or length(Cust_Mail) > 100 or "
                         "trim(Cust_Name, ' 　') = ''"),
             0);
    // One for each of the twenty good rows; 日期四 has no contact name.
    QCOMPARE(count(db(), "select count(*) from Cust_Bond_Man"), 20);

    // The result page says what happened, row by row.
    const QString text =
        Rules::resultText(result.duplicates, result.failed, result.refused, counts);
    QVERIFY2(text.contains(QStringLiteral("共读取34行，导入21行，拒绝11行，重复2行。")),
             qPrintable(text));
    // A row without a name is identified by its number alone, while one with a name shows it in
    // brackets after the number, as the next check expects.
    QVERIFY2(text.contains(QStringLiteral("第21行：") + caption(0) + "为空"), qPrintable(text));
    QVERIFY2(
        text.contains(QStringLiteral("第25行（日期一）：") + caption(7) + "“昨天”不是有效的日期"),
        qPrintable(text));
}

void TestCustomerImport::tableOutsideTheListRefused()
{
    auto source = openSource("sqlite");
    QVERIFY(source);
    // A table name must be one that the source lists. Text that merely begins with a listed name
    // is refused, so the SQL behind it is not run.
    QVERIFY_THROWS_EXCEPTION(ClientError, source->columns("客户表 where 1=1; drop table x"));
    // sqlite_master exists in each SQLite file but is not offered as a table, so being readable is
    // not enough.
    QVERIFY_THROWS_EXCEPTION(ClientError, source->rows("sqlite_master"));
    CustomerImport import(*m_client);
    import.mapColumns(source->columns("客户表"));
    // An unknown owner stops the run before anything is read.
    QVERIFY_THROWS_EXCEPTION(ClientError, import.RunImport(*source, "客户表", "无此人"));
    // Just the customer from init() remains, so the stopped run wrote nothing.
    QCOMPARE(count(db(), "select count(*) from Customers"), 1);
}

// Takes the wizard from the choice of source to the result page, stopping on the way at a missing
// file and at a declined question.
void TestCustomerImport::wizardRunsThroughItsPages()
{
    const QString file = makeSqlite();
    TDataBaseLoadDataForm wizard(m_client);
    wizard.show();
    // There is no page before the first one.
    QVERIFY(!wizard.priorButton()->isEnabled());
    wizard.chooseKind(Rules::Access);
    wizard.NextClick();
    QCOMPARE(wizard.currentPage(), int(TDataBaseLoadDataForm::AccessPage));
    DialogRecorder dialogs;
    wizard.edit("accessFile")->setText(m_dir->filePath("none.db"));
    wizard.NextClick();
    // A missing file is reported and the wizard stays on the page, so the path can be corrected.
    QCOMPARE(dialogs.allTexts().value(0),
             "文件'" + m_dir->filePath("none.db") + "'并不存在！请检查。");
    QCOMPARE(wizard.currentPage(), int(TDataBaseLoadDataForm::AccessPage));
    wizard.edit("accessFile")->setText(file);
    wizard.NextClick();
    QCOMPARE(wizard.currentPage(), int(TDataBaseLoadDataForm::TablePage));
    // No table is preselected, whereas the owner starts out as 系统管理员.
    QCOMPARE(wizard.tableBox()->currentText(), QString());
    QCOMPARE(wizard.ownerBox()->currentText(), QStringLiteral("系统管理员"));
    // Choosing the table fills the mapping grids, which the next two checks read; it has to come
    // before any change to a mapping.
    wizard.tableBox()->setCurrentText("客户表");
    QCOMPARE(wizard.customerGrid()->rowCount(), 19);
    QCOMPARE(wizard.sourceField(wizard.customerGrid(), 0), header().at(0));
    wizard.ownerBox()->setCurrentText("李四");
    m_client->ClientType = 1;
    // Without a contact name column the user is asked; "否" starts nothing.
    const QString contactName = wizard.sourceField(wizard.contactGrid(), 0);
    // An empty source field unmaps the contact name, which makes StartClick() ask before it
    // imports.
    wizard.setSourceField(wizard.contactGrid(), 0, QString());
    // The recorder answers the coming question with no, so that no real dialog blocks the test.
    dialogs.answers = {false};
    wizard.StartClick();
    QCOMPARE(dialogs.texts(DialogKind::Question).value(0), Rules::noContactQuestion());
    QCOMPARE(wizard.currentPage(), int(TDataBaseLoadDataForm::TablePage));
    // Declining leaves the database as it was, with the stored customer alone.
    QCOMPARE(count(db(), "select count(*) from Customers"), 1);
    // With the mapping restored, the same button goes through to the result page.
    wizard.setSourceField(wizard.contactGrid(), 0, contactName);
    wizard.StartClick();
    QCOMPARE(wizard.currentPage(), int(TDataBaseLoadDataForm::ResultPage));
    const QString text = wizard.resultText()->toPlainText();
    // The duplicate is named at the top of the text, followed by the explanation; the success
    // message comes in the same text.
    QVERIFY2(text.startsWith("丙公司\n上述客户在系统中已经存在"), qPrintable(text));
    QVERIFY(text.contains("成功导入数据！"));
    // 甲公司, 乙公司 and 丁公司 belong to the owner chosen in the wizard and not to the preselected one.
    QCOMPARE(count(db(), "select count(*) from Customers where User_Sale_Man_ID = ?",
                   {m_office->rows.li}),
             3);
}

KESTREL_CLIENT_TEST_MAIN(TestCustomerImport)
#include "tst_CustomerImport.moc"
