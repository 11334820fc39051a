#pragma once

#include "MailRules.h"
#include "MailStore.h"
#include "Pop3Session.h"

#include <QMap>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <atomic>

// How a receive ended.
struct MailReceiveResult
{
    int stored = 0;
    QStringList oversized;     // subjects of messages left on the server for their size
    QStringList storeFailures; // reasons, one per mail the store refused
    QString error;             // why the receive stopped early; empty when it ran through
    bool cancelled = false;

    // "成功收取" + n + "封邮件", and what stayed on the server.
    QString notice() const;
};

// One receive of one account's POP3 mailbox: every message whose mail is not stored yet
// (nor was deleted here) is fetched, read and stored in the account's Inbox, then deleted
// from the server unless the account keeps a copy there, and only once it is stored. An
// account that keeps no copy has every message deleted whose mail is stored here already. The POP3
// exchange and the reading of messages run on this thread; the store runs on the thread that
// created it (the main thread), which this thread waits for.
//
// A message that fails on a live connection is tried again; at the fifth failure of the
// receive it is skipped and the connection made anew. A lost connection is made anew and
// the message tried again, at most 20 times over the receive. Messages over 30 MB are left
// on the server.
class ThreadMailReceive : public QThread
{
    Q_OBJECT

public:
    static constexpr qint64 kMaxMessageBytes = 30LL * 1024 * 1024;
    static constexpr int kTriesPerMessage = 5;
    static constexpr int kLinkLosses = 20;

    // store lives on the calling thread, outlives this thread, and is used only there.
    ThreadMailReceive(const QString& caption, const QString& accountId, const Pop3Account& account,
                      bool keepOnServer, const QString& saveDate, MailStore* store,
                      QObject* parent = nullptr);
    ~ThreadMailReceive() override;

    QString caption() const { return m_caption; }
    MailReceiveResult result() const { return m_result; }

    // From the main thread: the transfer in progress ends, no further message is fetched;
    // mails stored so far stay stored.
    void Cancel();

signals:
    void stepChanged(const QString& text);
    void transferProgress(qint64 bytes, qint64 total);
    void receiveEnded(const MailReceiveResult& result);

protected:
    void run() override;

private:
    using UidlLine = MailRules::UidlLine;

    bool readMailbox(Pop3Session& session, QList<UidlLine>* all);
    // The keys of the mails stored or deleted here, read on the main thread.
    bool readKnownKeys();
    // Without a copy kept on the server: every message whose mail is stored here, or was
    // and was deleted here, goes from the server, also those that earlier receives left
    // there. False when the connection is lost for good.
    bool deleteKnown(Pop3Session& session, const QList<UidlLine>& all, QList<UidlLine>& pending);
    void receiveLoop(Pop3Session& session, QList<UidlLine>& pending);
    // The message at index: fetched, read, stored and deleted; throws Pop3Error.
    void receiveOne(Pop3Session& session, const UidlLine& line, int index, int count);
    bool reconnect(Pop3Session& session, QList<UidlLine>& pending, int from);
    bool storeOnMainThread(MailStore::Incoming incoming, QString* error);
    // The connection went without QUIT: its deletions did not happen and are owed.
    void noteDrop(const Pop3Session& session);
    // Deletes owed messages still in the mailbox as numbered by all.
    void deleteOwed(Pop3Session& session, const QList<UidlLine>& all);
    // At the end: a new connection just for the owed deletions.
    void settleOwed(Pop3Session& session);

    QString m_caption;
    QString m_accountId;
    Pop3Account m_account;
    bool m_keepOnServer;
    QString m_saveDate;
    MailStore* m_store;

    QMap<int, qint64> m_sizes;
    QSet<QString> m_storedKeys;
    QSet<QString> m_deletedOnLink; // unique ids deleted on the current connection
    QSet<QString> m_owed;          // stored, deleted on a connection that went without QUIT
    MailReceiveResult m_result;
    std::atomic<bool> m_cancelled{false};
    QMutex m_sessionMutex;
    Pop3Session* m_session = nullptr;
};

Q_DECLARE_METATYPE(MailReceiveResult)
