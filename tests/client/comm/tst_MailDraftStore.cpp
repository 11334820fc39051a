/*
 * Checks how MailDraftStore writes a composed mail with its pictures and attachments to the
 * database, and what remains there after a second or a failed save. draft() supplies a complete
 * mail with real files, save() runs it through a fresh store, and attachmentsOf() reads the rows
 * back as text for comparison. A draft is stored first as new; tests then clear isNew to store
 * over the same key. Each test starts with its own database from init(), so counts begin at zero.
 */
#include "MailDraftStore.h"
#include "MailFixture.h"

#include <DataSet.h>

#include <QtTest>

class TestMailDraftStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_local.reset(); }

    void storingTwiceKeepsOneSet();
    void reopenedDraftKeepsItsAttachments();
    void answerLeavesTheAnsweredMail();
    void unreadableFileStoresNothing_data();
    void unreadableFileStoresNothing();
    void massMailHasNoRecipientLine();

private:
    // Writes its two files anew and takes a new key at each call, so two drafts from here are two
    // different mails with equal content.
    MailDraft draft() const;
    QString write(const QString& name, const QByteArray& bytes) const;
    int count(const QString& sql, const QVariantList& values) const
    {
        return m_local->scalar(sql, values).toInt();
    }
    QStringList attachmentsOf(const QString& mailId) const;
    // Without an error pointer a failure is printed as a warning, so an unexpected one can be seen
    // in the test output.
    bool save(const MailDraft& d, QString* error = nullptr);

    std::unique_ptr<mailfixture::LocalClient> m_local;
    QString m_accountId;
};

void TestMailDraftStore::init()
{
    m_local = std::make_unique<mailfixture::LocalClient>();
    QVERIFY(m_local->start());
    m_accountId = m_local->addAccount("U1", "工作", "u@example.com");
}

QString TestMailDraftStore::write(const QString& name, const QByteArray& bytes) const
{
    const QString path = m_local->folder() + "/" + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

MailDraft TestMailDraftStore::draft() const
{
    MailDraft d;
    d.mailId = TDM_ClientForm::NewGuid();
    d.configId = m_accountId;
    d.subject = "报价";
    d.from = "u@example.com";
    d.to = "c@example.com";
    // The page has bare CR line ends and names its picture by full path, as the composer delivers
    // it. Both are changed on the way into the database.
    d.html = "<HTML><BODY>\r<DIV>你好<IMG src=\"" + write("pic.png", "PNG") +
             "\"></DIV>\r</BODY></HTML>";
    d.pictureFolder = m_local->folder();
    // The fields are name, path on disk and key of a stored attachment. A file newly added has a
    // path and no key.
    d.attachments = {{"单.txt", write("单.txt", "list"), {}}};
    return d;
}

// One entry per row as type:name:content, for example 1:pic.png:PNG. The order by type and name
// makes lists comparable whatever order the rows were written in.
QStringList TestMailDraftStore::attachmentsOf(const QString& mailId) const
{
    QSqlQuery q(m_local->db());
    q.prepare("select Mail_AttachmentInfo_Type, Mail_AttachmentInfo_Name, "
              "Mail_AttachmentInfo_Content from Mail_AttachmentInfo where Mail_ReceiveInfo_ID = ? "
              "order by Mail_AttachmentInfo_Type, Mail_AttachmentInfo_Name");
    q.addBindValue(mailId);
    QStringList out;
    // The error text is returned as the one entry, so a failed query appears in the comparison
    // instead of looking like a mail without attachments.
    if (!q.exec())
        return {q.lastError().text()};
    while (q.next()) {
        out.append(q.value(0).toString() + ":" + q.value(1).toString() + ":" +
                   QString::fromUtf8(q.value(2).toByteArray()));
    }
    return out;
}

bool TestMailDraftStore::save(const MailDraft& d, QString* error)
{
    QString text;
    // A new store for each call, so a second save can build on nothing but the database and the
    // draft.
    MailDraftStore store(*m_local->client, m_local->tools());
    const bool saved = store.save(d, "2026-12-17", &text);
    if (error)
        *error = text;
    else if (!saved)
        qWarning() << text;
    return saved;
}

void TestMailDraftStore::storingTwiceKeepsOneSet()
{
    MailDraft d = draft();
    QVERIFY(save(d));
    // Marks the mail as already stored. The second save then replaces the row and its attachments
    // under the same key.
    d.isNew = false;
    d.subject = "报价二";
    QVERIFY(save(d));
    QCOMPARE(
        count("select count(*) from Mail_ReceiveInfo where Mail_ReceiveInfo_ID = ?", {d.mailId}),
        1);
    QCOMPARE(attachmentsOf(d.mailId), (QStringList{"1:pic.png:PNG", "2:单.txt:list"}));
    const QString body = QString::fromUtf8(
        m_local
            ->scalar("select Mail_ReceiveInfo_Content from Mail_ReceiveInfo where "
                     "Mail_ReceiveInfo_ID = ?",
                     {d.mailId})
            .toByteArray());
    // Each CR became CRLF, one more CRLF was added at the end, and the full picture path was cut
    // to pic.png.
    QCOMPARE(body, "<HTML><BODY>\r\n<DIV>你好<IMG src=\"pic.png\"></DIV>\r\n</BODY></HTML>\r\n");
    QCOMPARE(m_local
                 ->scalar("select Mail_ReceiveInfo_Subject from Mail_ReceiveInfo where "
                          "Mail_ReceiveInfo_ID = ?",
                          {d.mailId})
                 .toString(),
             "报价二");
    // The data set behind the mail lists has to show the new subject as well; a change made in the
    // database alone would leave an open list outdated.
    kestrel::DataSet* list = m_local->tools().dataSet("pmx_Mail_ReceiveInfo");
    QVERIFY(list && list->locate(QStringLiteral("Mail_ReceiveInfo_ID"), d.mailId));
    QCOMPARE(list->value(u"Mail_ReceiveInfo_Subject").toString(), "报价二");
    QCOMPARE(list->value(u"Mail_ReceiveInfo_Type").toInt(), 2);
}

void TestMailDraftStore::reopenedDraftKeepsItsAttachments()
{
    MailDraft d = draft();
    QVERIFY(save(d));
    const QString stored = m_local
                               ->scalar("select Mail_AttachmentInfo_ID from Mail_AttachmentInfo "
                                        "where Mail_ReceiveInfo_ID = ? and "
                                        "Mail_AttachmentInfo_Type = 2",
                                        {d.mailId})
                               .toString();
    // Reopened: the page names its picture by its bare name in the mail's own folder, the
    // attachment is listed by its stored key; the files on disk are gone.
    QVERIFY(QFile::remove(d.attachments[0].path));
    d.isNew = false;
    // A bare name is looked up in pictureFolder, where draft() wrote pic.png.
    d.html = "<HTML><BODY><IMG src=\"pic.png\"></BODY></HTML>";
    // An empty path with a key means the bytes come from the stored row. Since saving replaces the
    // old set, that content must be carried over before it is lost.
    d.attachments = {{"单.txt", {}, stored}};
    QVERIFY(save(d));
    QCOMPARE(attachmentsOf(d.mailId), (QStringList{"1:pic.png:PNG", "2:单.txt:list"}));
}

void TestMailDraftStore::answerLeavesTheAnsweredMail()
{
    const MailDraft first = draft();
    QVERIFY(save(first));
    const QStringList before = attachmentsOf(first.mailId);
    const QString stored = m_local
                               ->scalar("select Mail_AttachmentInfo_ID from Mail_AttachmentInfo "
                                        "where Mail_ReceiveInfo_ID = ? and "
                                        "Mail_AttachmentInfo_Type = 2",
                                        {first.mailId})
                               .toString();
    MailDraft answer = draft();
    answer.subject = "Re:报价";
    // The key belongs to the first mail. Its content has to be copied for the answer, not moved,
    // which is why both sets are compared below.
    answer.attachments = {{"单.txt", {}, stored}};
    QVERIFY(save(answer));
    QCOMPARE(attachmentsOf(first.mailId), before);
    QCOMPARE(attachmentsOf(answer.mailId), before);
    QCOMPARE(m_local
                 ->scalar("select Mail_ReceiveInfo_Subject from Mail_ReceiveInfo where "
                          "Mail_ReceiveInfo_ID = ?",
                          {first.mailId})
                 .toString(),
             "报价");
}

void TestMailDraftStore::unreadableFileStoresNothing_data()
{
    QTest::addColumn<bool>("picture");
    QTest::newRow("attachment") << false;
    QTest::newRow("picture") << true;
}

void TestMailDraftStore::unreadableFileStoresNothing()
{
    QFETCH(bool, picture);
    MailDraft d = draft();
    // A good save first, so there is something that the failing one could damage.
    QVERIFY(save(d));
    d.isNew = false;
    d.subject = "changed";
    if (picture)
        d.html += "<IMG src=\"gone.png\">";
    else
        d.attachments.append({"gone.doc", m_local->folder() + "/gone.doc", {}});
    QString error;
    QVERIFY(!save(d, &error));
    QVERIFY2(error.contains("gone."), qPrintable(error));
    // The failed save must change nothing: both attachments and the old subject are still there,
    // although the draft had a new subject and one file too many.
    QCOMPARE(attachmentsOf(d.mailId), (QStringList{"1:pic.png:PNG", "2:单.txt:list"}));
    QCOMPARE(m_local
                 ->scalar("select Mail_ReceiveInfo_Subject from Mail_ReceiveInfo where "
                          "Mail_ReceiveInfo_ID = ?",
                          {d.mailId})
                 .toString(),
             "报价");
}

void TestMailDraftStore::massMailHasNoRecipientLine()
{
    MailDraft d = draft();
    d.to.clear();
    // The addresses are held one per line. The recipient column receives a fixed text for mass
    // mail instead of an empty value or the addresses.
    d.massList = "a@x.cn\r\nb@x.cn";
    QVERIFY(save(d));
    QCOMPARE(m_local
                 ->scalar("select Mail_ReceiveInfo_To from Mail_ReceiveInfo where "
                          "Mail_ReceiveInfo_ID = ?",
                          {d.mailId})
                 .toString(),
             "群发邮件");
}

QTEST_MAIN(TestMailDraftStore)
#include "tst_MailDraftStore.moc"
