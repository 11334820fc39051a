// The mail client's figures: the choice of new messages over a large mailbox, receiving
// into the store, and opening the mail window over many stored mails.
#include "FakePop3Server.h"
#include "FakeSmtpServer.h"
#include "MailFixture.h"
#include "MailManager.h"
#include "MailMessageBuilder.h"
#include "MailPasswordCipher.h"
#include "MailRules.h"
#include "MailStore.h"
#include "SmtpSession.h"
#include "ThreadMailReceive.h"

#include <QApplication>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <DM_User.h>
#include <DataSet.h>

#include <benchmark/benchmark.h>

namespace {

// 10,000 listed against 10,000 stored, half of them in this mailbox.
void BM_NewIdChoice(benchmark::State& state)
{
    // The listed uids run from 0 to 9,999 and the stored ones over the even numbers from 0 to
    // 19,998. They meet at the even numbers below 10,000, so 5,000 listed messages are stored
    // already and 5,000 are new.
    QList<MailRules::UidlLine> listed;
    QSet<QString> stored;
    for (int i = 0; i < 10000; ++i) {
        listed.append({i + 1, QStringLiteral("uid-%1-%2").arg(i).arg(QString(40, 'x'))});
        stored.insert(MailRules::receivedMailKey(
            QStringLiteral("ACCOUNT"),
            QStringLiteral("uid-%1-%2").arg(i * 2).arg(QString(40, 'x'))));
    }
    // DoNotOptimize keeps the compiler from dropping a call whose result nobody uses.
    for (auto _ : state)
        benchmark::DoNotOptimize(MailRules::newMessages(listed, QStringLiteral("ACCOUNT"), stored));
}
BENCHMARK(BM_NewIdChoice)->Unit(benchmark::kMillisecond);

// Adds whole lines of 76 characters plus CRLF, 78 bytes each, until the size is reached, so the
// result may run over by less than one line: 51,200 bytes asked for gives 657 lines or 51,246
// bytes. Zero gives an empty body.
QByteArray bodyOf(int bytes)
{
    QByteArray line(76, 'a');
    QByteArray body;
    while (body.size() < bytes)
        body += line + "\r\n";
    return body;
}

// 1,000 messages of 50 KB from the fake POP3 server into the SQLite store, kept on the
// server (second argument 1) or deleted there after each store (0).
void BM_Receive(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool keep = state.range(1) != 0;
    for (auto _ : state) {
        // Each pass gets a new client database and a newly filled mail server, made with the clock
        // stopped. Messages left from an earlier pass would change what counts as new.
        state.PauseTiming();
        mailfixture::LocalClient local;
        local.start();
        const QString account = local.addAccount("U1", "工作", "u@example.com");
        FakePop3Server server("user", "pass");
        server.start();
        const QByteArray body = bodyOf(50 * 1024);
        for (int i = 0; i < count; ++i)
            server.addMessage(QString::number(i), mailfixture::message(QString::number(i), body));
        Pop3Account pop3;
        pop3.host = "127.0.0.1";
        pop3.port = server.port();
        pop3.user = "user";
        pop3.password = "pass";
        MailStore store(*local.client, local.tools());
        ThreadMailReceive thread("u@example.com", account, pop3, keep, "2026-12-17", &store);
        // The spy must exist before the thread starts, or a quick end could be missed.
        QSignalSpy ended(&thread, &ThreadMailReceive::receiveEnded);
        state.ResumeTiming();
        thread.start();
        // Runs this thread's event loop while waiting, for ten minutes at most. The wait() after
        // it lets the thread finish before its result is read and the objects it uses go away.
        ended.wait(600000);
        thread.wait();
        state.PauseTiming();
        if (thread.result().stored != count)
            state.SkipWithError("not every message was stored");
        // With 1,000 messages the server must still list 1,000 when they are kept and none when
        // they are deleted; otherwise the time would belong to a different job.
        if (server.uids().size() != (keep ? count : 0))
            state.SkipWithError("the server copies are not as the account wants them");
        state.ResumeTiming();
    }
    // kIsRate divides by the measured time: 1,000 messages in one pass of 4 seconds give 250
    // messages/s.
    state.counters["messages/s"] =
        benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// Real time is used because the receiving happens on a thread of its own, whose work the CPU time
// of the benchmark's thread leaves out.
BENCHMARK(BM_Receive)
    ->ArgNames({"messages", "keep"})
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Reads the resident size of the whole process from the second field of statm. That field counts
// pages, taken here as 4 KB each, so 5,000 pages give 20,000 KB. Gives 0 when the file cannot be
// opened.
long residentKb()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLong() * 4;
}

// A 100 KB message with two pictures to 1,000 recipient lines on the fake SMTP server.
void BM_MassSend(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    QStringList pictures;
    // Each file is closed at the end of its pass, so its content is on disk before the builder
    // gets the path. The folder lasts until the function ends.
    for (const QString name : {"a.png", "b.png"}) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(20 * 1024, 'p'));
        pictures.append(file.fileName());
    }
    OutgoingMail mail;
    mail.subject = QStringLiteral("通知");
    mail.from = "u@example.com";
    mail.plainText = QString::fromLatin1(bodyOf(20 * 1024));
    // One image reference for each picture, with IDs that end in the contentIdDomain set below.
    mail.html = QStringLiteral("<HTML><BODY><IMG src=\"cid:1@x\"><IMG src=\"cid:2@x\">") +
                QString::fromLatin1(bodyOf(20 * 1024)) + QStringLiteral("</BODY></HTML>");
    mail.inlineFiles = pictures;
    mail.contentIdDomain = "x";
    // Built once, outside the timed loop, so only the sending is measured. Two texts of about
    // 20,500 characters and two pictures of 20,480 bytes make some 82,000 bytes before headers and
    // encoding.
    const BuiltMail built = MailMessageBuilder::build(mail, false);
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("r%1@example.com").arg(i));
    for (auto _ : state) {
        state.PauseTiming();
        FakeSmtpServer server("user", "pass");
        // The fake server lives in this process, so messages it kept would count as growth of the
        // client: 1,000 copies of 100 KB would add about 100 MB.
        server.setKeepData(false);
        server.start();
        SmtpAccount account;
        account.host = "127.0.0.1";
        account.port = server.port();
        account.user = "user";
        account.password = "pass";
        SmtpSession session(account);
        const long before = residentKb();
        long peak = before;
        // The progress callback samples the memory at each call and keeps the highest value. As
        // peak starts at the size before sending, the growth reported below is never negative.
        MassSendJob job{"u@example.com",
                        built.message,
                        lines,
                        {},
                        [&](int, int) {
                            peak = std::max(peak, residentKb());
                            return true;
                        },
                        {}};
        state.ResumeTiming();
        const MassSendResult result = sendToLines(session, job);
        state.PauseTiming();
        // Every line must have been tried and none may have failed, or the run is reported as an
        // error instead of a time.
        if (result.tried != count || !result.failures.isEmpty())
            state.SkipWithError("not every line was sent");
        state.counters["message bytes"] = double(built.message.size());
        state.counters["client growth KB"] = double(peak - before);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MassSend)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The mail window over 20,000 stored mails of 20 KB.
void BM_MailWindowOpen(benchmark::State& state)
{
    mailfixture::LocalClient local;
    local.start();
    const QString account = local.addAccount("U1", "工作", "u@example.com");
    const QByteArray body = bodyOf(20 * 1024);
    // One transaction around all 20,000 inserts; otherwise SQLite would commit each row by itself
    // and the set-up would take far longer.
    local.db().transaction();
    QSqlQuery insert(local.db());
    insert.prepare("insert into Mail_ReceiveInfo (Mail_ReceiveInfo_ID, Mail_Config_ID, "
                   "Mail_ReceiveInfo_Type, Mail_ReceiveInfo_Subject, Mail_ReceiveInfo_Form, "
                   "Mail_ReceiveInfo_Date, Mail_ReceiveInfo_Content) values (?, ?, 1, ?, "
                   "'Sender <s@example.com>', '2026-12-17', ?)");
    for (int i = 0; i < 20000; ++i) {
        // The four values fill the question marks in order: key, account, subject, content. Each
        // body has 20,514 bytes, so the table holds about 410 MB, against which the "list bytes"
        // figure can be read.
        insert.addBindValue(MailRules::receivedMailKey(account, QString::number(i)));
        insert.addBindValue(account);
        insert.addBindValue(QStringLiteral("主题 %1").arg(i));
        insert.addBindValue(body);
        insert.exec();
    }
    local.db().commit();
    const MailPasswordCipher cipher(MailPasswordCipher::newKey());
    TMailManagerForm::Cipher = [&]() -> const MailPasswordCipher& { return cipher; };
    for (auto _ : state) {
        // Data sets left open by the previous window would still hold their rows, so they are
        // closed to make each pass load afresh.
        for (kestrel::DataSet* set : local.tools().dataSets())
            set->close();
        TMailManagerForm window(local.client.get());
        // Selecting the first entry under the first account loads the mails. The count is checked
        // straight afterwards with no event loop between, so the list must be full when this call
        // returns.
        window.accountTree()->setCurrentItem(window.accountTree()->topLevelItem(0)->child(0));
        state.PauseTiming();
        if (window.mailList()->topLevelItemCount() != 20000)
            state.SkipWithError("not every mail is listed");
        state.counters["list bytes"] = double(window.box().mails().memoryUsage());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MailWindowOpen)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The platform, the web engine setting and the context sharing must be in place before the
// QApplication is made. The exit code is 0 even when a benchmark reports an error, so failures
// show only in the printed results.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
