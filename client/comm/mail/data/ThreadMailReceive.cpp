/*
 * Fetches new mails from a POP3 mailbox on a worker thread and, unless they are to stay, deletes
 * stored ones from the server. run() lists the mailbox, compares it with the stored keys, receives
 * what is new and finally settles outstanding deletions. Database work is handed to the thread
 * that owns this object, while the worker waits. Message numbers hold for one connection only, so
 * deletions are tracked by unique id: m_owed holds those still to be made, m_deletedOnLink those
 * accepted on the present connection.
 */
#include "ThreadMailReceive.h"

#include "CommLog.h"
#include "MimeMailReader.h"

#include <QMutexLocker>

namespace {
QString linkLostText()
{
    return QStringLiteral("网络断开，无法继续接收邮件！");
}

// The subject of a header block, for naming a message that is not fetched.
QString subjectOf(const QByteArray& header, const QString& fallback)
{
    // The added line break ends the header block with an empty line, as the reader gets no body
    // here.
    const QString subject = MimeMailReader::read(header + "\r\n").subject.trimmed();
    return subject.isEmpty() ? fallback : subject;
}

// A skipped message ends the attempt at it without counting as a failure.
struct Skip
{
};
} // namespace

QString MailReceiveResult::notice() const
{
    QString text = QStringLiteral("成功收取%1封邮件").arg(stored);
    if (!oversized.isEmpty()) {
        text += QStringLiteral("\n以下邮件超过30MB，留在服务器上：") +
                oversized.join(QStringLiteral("、"));
    }
    if (!storeFailures.isEmpty()) {
        text += QStringLiteral("\n%1封邮件未能保存，留在服务器上：%2")
                    .arg(storeFailures.size())
                    .arg(storeFailures.first());
    }
    return text;
}

ThreadMailReceive::ThreadMailReceive(const QString& caption, const QString& accountId,
                                     const Pop3Account& account, bool keepOnServer,
                                     const QString& saveDate, MailStore* store, QObject* parent)
    : QThread(parent), m_caption(caption), m_accountId(accountId), m_account(account),
      m_keepOnServer(keepOnServer), m_saveDate(saveDate), m_store(store)
{
    // receiveEnded crosses threads through a queued connection, which needs the result type
    // registered.
    qRegisterMetaType<MailReceiveResult>();
}

ThreadMailReceive::~ThreadMailReceive()
{
    // A QThread must not be destroyed while it runs, so the transfer is aborted and its end
    // awaited.
    Cancel();
    wait();
}

void ThreadMailReceive::Cancel()
{
    // The flag is set before the lock is taken. Either run() has published its session and it is
    // aborted here, or run() sees the flag when it publishes the session.
    m_cancelled = true;
    QMutexLocker lock(&m_sessionMutex);
    if (m_session)
        m_session->abort();
}

void ThreadMailReceive::run()
{
    Pop3Session session(m_account);
    // The callback knows only the bytes so far, so the total is passed as -1; receiveOne()
    // announces the size beforehand.
    session.progress = [this](qint64 bytes) { emit transferProgress(bytes, -1); };
    {
        QMutexLocker lock(&m_sessionMutex);
        m_session = &session;
        if (m_cancelled)
            session.abort();
    }
    QList<UidlLine> all;
    if (readMailbox(session, &all) && readKnownKeys()) {
        QList<UidlLine> pending = MailRules::newMessages(all, m_accountId, m_storedKeys);
        // Known mails are deleted before the new ones are fetched, which may renumber pending.
        // When mails stay on the server, that step is passed over.
        if ((m_keepOnServer || deleteKnown(session, all, pending)) && !m_cancelled)
            receiveLoop(session, pending);
    }
    m_result.cancelled = m_cancelled;
    // Runs after a cancel or an error too, and before quit(), because a POP3 server carries out
    // deletions only at QUIT.
    settleOwed(session);
    try {
        session.quit();
    } catch (const Pop3Error& e) {
        // Deletions the server did not carry out are made again by the next receive, which
        // deletes whatever is stored here.
        qCWarning(lcComm) << "POP3 QUIT failed:" << e.text();
    }
    {
        // The session is a local of run(), so the pointer is cleared under the lock before it goes
        // out of scope; Cancel() can then not reach a dead object.
        QMutexLocker lock(&m_sessionMutex);
        m_session = nullptr;
    }
    emit receiveEnded(m_result);
}

bool ThreadMailReceive::readMailbox(Pop3Session& session, QList<UidlLine>* all)
{
    emit stepChanged(QStringLiteral("正在连接..."));
    try {
        session.connect();
    } catch (const Pop3Error& e) {
        m_result.error = QStringLiteral("连接出错,错误信息如下:\n") + e.text();
        return false;
    }
    emit stepChanged(QStringLiteral("连接成功！正在获取邮件列表..."));
    try {
        *all = MailRules::parseUidlAnswer(session.uidl());
        // Keyed by message number, so this map is valid for this connection only; reconnect()
        // replaces it.
        m_sizes = session.list();
    } catch (const Pop3Error& e) {
        m_result.error = e.text();
        return false;
    }
    return true;
}

bool ThreadMailReceive::readKnownKeys()
{
    bool read = false;
    QString error;
    // The blocking call keeps the captured locals alive until the owner's thread is done with
    // them. That thread must be running its event loop.
    QMetaObject::invokeMethod(
        this, [&] { read = m_store->knownKeys(&m_storedKeys, &error); },
        Qt::BlockingQueuedConnection);
    if (!read)
        m_result.error = error;
    return read;
}

bool ThreadMailReceive::deleteKnown(Pop3Session& session, const QList<UidlLine>& all,
                                    QList<UidlLine>& pending)
{
    for (const UidlLine& line : all) {
        // Being in the database is what makes a mail due for deletion, so one whose DELE was lost
        // in an earlier receive is picked up here.
        if (m_storedKeys.contains(MailRules::receivedMailKey(m_accountId, line.uid)))
            m_owed.insert(line.uid);
    }
    try {
        deleteOwed(session, all);
    } catch (const Pop3Error& e) {
        noteDrop(session);
        qCInfo(lcComm) << "deleting mails stored before failed:" << e.text();
        // Still owed: tried again when the receive ends. A lost link is made anew first.
        if (e.linkLost() && !m_cancelled && !reconnect(session, pending, 0)) {
            m_result.error = linkLostText();
            return false;
        }
    }
    return true;
}

void ThreadMailReceive::receiveLoop(Pop3Session& session, QList<UidlLine>& pending)
{
    int failures = 0;
    int index = 0;
    while (index < pending.size() && !m_cancelled) {
        try {
            receiveOne(session, pending[index], index, int(pending.size()));
            ++index;
        } catch (const Skip&) {
            ++index;
        } catch (const Pop3Error& e) {
            noteDrop(session);
            if (m_cancelled)
                return;
            ++failures;
            if (!e.linkLost()) {
                // A refusal on a live connection leaves index alone, so the same message is tried
                // again until the limit is reached.
                if (failures < kTriesPerMessage)
                    continue;
                qCInfo(lcComm) << "skipping message" << pending[index].uid << "after" << failures
                               << "failures";
                failures = 0;
                ++index;
            } else if (failures > kLinkLosses) {
                m_result.error = linkLostText();
                return;
            }
            // Reached after a lost link, and also after a message was given up; in that case index
            // already points to the next one.
            if (!reconnect(session, pending, index)) {
                if (!m_cancelled)
                    m_result.error = linkLostText();
                return;
            }
        }
    }
}

void ThreadMailReceive::receiveOne(Pop3Session& session, const UidlLine& line, int index, int count)
{
    const QString key = MailRules::receivedMailKey(m_accountId, line.uid);
    // -1 stands for a message the server did not list. It passes both size tests below, and only
    // the limit given to retrieve() still bounds it.
    const qint64 size = m_sizes.value(line.number, -1);
    // When a mail was stored but its DELE failed, the retry finds its key here and goes straight
    // to the deletion, so it is not stored twice.
    if (!m_storedKeys.contains(key)) {
        emit transferProgress(0, size);
        emit stepChanged(
            QStringLiteral("共%1封邮件，正在接收第%2封......").arg(count).arg(index + 1));
        if (size > kMaxMessageBytes) {
            // The subject is fetched before anything is appended, so a failed TOP that is retried
            // does not list the mail twice.
            m_result.oversized.append(
                subjectOf(session.top(line.number), QStringLiteral("第%1封").arg(line.number)));
            throw Skip();
        }
        MailStore::Incoming incoming;
        incoming.accountId = m_accountId;
        incoming.key = key;
        incoming.serverSize = size;
        incoming.saveDate = m_saveDate;
        // The margin lets a message through that turns out slightly larger than its listed size.
        const QByteArray text = session.retrieve(line.number, kMaxMessageBytes + 1024);
        // libcurl takes a connection closed in the middle of a message for its end: a
        // message shorter than the server said is stored only when the link is still there.
        if (text.size() < size)
            session.noop();
        incoming.mail = MimeMailReader::read(text);
        QString error;
        if (!storeOnMainThread(std::move(incoming), &error)) {
            m_result.storeFailures.append(error);
            throw Skip(); // not stored: it stays on the server for the next receive
        }
        m_storedKeys.insert(key);
        ++m_result.stored;
    }
    if (!m_keepOnServer) {
        // Owed until the server took the DELE: a cancel or a lost link in between still
        // has it deleted before the receive ends.
        m_owed.insert(line.uid);
        session.dele(line.number);
        m_owed.remove(line.uid);
        // Accepted is not yet carried out: the server forgets the mark if the link drops before
        // QUIT.
        m_deletedOnLink.insert(line.uid);
    }
}

void ThreadMailReceive::noteDrop(const Pop3Session& session)
{
    if (session.connected())
        return;
    // If mails A and B were marked and the link then broke, both are still in the mailbox, so both
    // are owed again.
    m_owed.unite(m_deletedOnLink);
    m_deletedOnLink.clear();
}

void ThreadMailReceive::deleteOwed(Pop3Session& session, const QList<UidlLine>& all)
{
    for (const UidlLine& line : all) {
        if (!m_owed.contains(line.uid))
            continue;
        // The number must come from the current connection's listing. If this throws, the ids
        // handled so far have already left m_owed and the rest stay in it.
        session.dele(line.number);
        m_owed.remove(line.uid);
        m_deletedOnLink.insert(line.uid);
    }
}

void ThreadMailReceive::settleOwed(Pop3Session& session)
{
    noteDrop(session);
    if (m_owed.isEmpty() || m_keepOnServer)
        return;
    // After a cancel the session would refuse further commands, so the abort is lifted for these
    // last deletions.
    session.resume();
    try {
        if (!session.connected())
            session.connect();
        // The mailbox is listed again, since the connection may be a new one with other numbers.
        deleteOwed(session, MailRules::parseUidlAnswer(session.uidl()));
    } catch (const Pop3Error& e) {
        qCWarning(lcComm) << m_owed.size() << "stored mails stay on the server:" << e.text();
    }
}

bool ThreadMailReceive::storeOnMainThread(MailStore::Incoming incoming, QString* error)
{
    bool stored = false;
    QMetaObject::invokeMethod(
        this, [&] { stored = m_store->storeReceived(incoming, error); },
        Qt::BlockingQueuedConnection);
    return stored;
}

bool ThreadMailReceive::reconnect(Pop3Session& session, QList<UidlLine>& pending, int from)
{
    // The new connection numbers the mailbox afresh (deletions made before took effect
    // when the old one closed): the messages still to come are found again by unique id.
    QList<UidlLine> all;
    try {
        session.connect();
        all = MailRules::parseUidlAnswer(session.uidl());
        m_sizes = session.list();
        // Deletions lost with the old link are repeated at once, using the new numbers.
        if (!m_keepOnServer)
            deleteOwed(session, all);
    } catch (const Pop3Error& e) {
        noteDrop(session);
        qCInfo(lcComm) << "reconnect failed:" << e.text();
        return false;
    }
    QHash<QString, int> numbers;
    for (const UidlLine& line : std::as_const(all))
        numbers.insert(line.uid, line.number);
    QList<UidlLine> rest;
    for (int i = from; i < pending.size(); ++i) {
        // A message no longer in the mailbox is dropped from the work.
        if (numbers.contains(pending[i].uid))
            rest.append({numbers.value(pending[i].uid), pending[i].uid});
    }
    // The first from entries stay, so the caller's index still fits. With a, b, c, d pending, from
    // = 1 and a new listing b = 1, d = 2, the result is a, b (1), d (2).
    pending = pending.mid(0, from) + rest;
    return true;
}
