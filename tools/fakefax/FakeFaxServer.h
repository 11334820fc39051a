// A fax server of our own on 127.0.0.1 that speaks the fax-server protocol (with an FTP file
// channel beside it), for the tests and for trying the fax client by hand. Its answers follow
// the protocol by default; tests can script any answer, keep silent or split its writes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace fakefax {

class FakeFtpServer;

// One message as the fake received it.
struct Message
{
    int connection = 0;
    quint32 linkId = 0;
    quint32 physicalType = 0;
    quint8 endFlag = 0;
    quint8 position = 0;
    quint32 type = 0;
    QByteArray data;
};

struct Reply
{
    enum Kind
    {
        Data,
        Bare,
        Silence,
        Close,
        Raw
    };
    Kind kind = Data;
    quint32 type = 0;
    QByteArray data;
    quint8 position = 3;
    quint8 endFlag = 1;
    quint32 physicalType = 3;
    QByteArray raw;

    static Reply message(quint32 type, const QByteArray& data, quint8 position = 3);
    static Reply value(quint32 type, qint32 v);
    static Reply bare(quint32 physicalType);
    static Reply silence();
    static Reply close();
    static Reply rawBytes(const QByteArray& bytes);
};

struct Job
{
    QByteArray jobNumber;
    QByteArray record; // the 400-byte job record
    QByteArray recipients;
    QList<Message> recipientPackets;
};

class FakeFaxServer
{
public:
    enum class RecipientMode
    {
        Done,
        Nak,
        AckThenDone,
        AckForever
    };
    using Hook = std::function<std::optional<Reply>(const Message&)>;

    FakeFaxServer();
    ~FakeFaxServer();
    FakeFaxServer(const FakeFaxServer&) = delete;
    FakeFaxServer& operator=(const FakeFaxServer&) = delete;

    bool start(quint16 port = 0);
    void stop();
    quint16 port() const { return m_port; }

    // ---- script ----
    void addAccount(const QByteArray& user, const QByteArray& password);
    void setForcedAuthResult(std::optional<qint32> result);
    void setConnectAnswerType(quint32 physicalType);
    void setLinkId(quint16 linkId);
    // Every answer is written in pieces of this many bytes, a little apart (0: whole).
    void setSplitWrites(int chunkBytes);
    // Requests of this type get no answer at all.
    void setSilentOn(std::optional<quint32> type);
    // Consulted first for every request; an answer it gives replaces the protocol's.
    void setHook(Hook hook);
    void setResultTasks(const QList<QByteArray>& records, int perAnswer = 50);
    void addReceivedFax(const QByteArray& serverFileName, const QByteArray& content);
    void setDownloadBlockSize(int bytes);
    void addClientFile(const QByteArray& name, const QByteArray& content);
    void setClientVersionAnswer(const QByteArray& text, qint32 result);
    void setBeginSendResult(qint32 result);
    void setRecipientMode(RecipientMode mode);
    void setCancelCount(qint32 count);
    void setUserInfo(const QByteArray& record);
    // FTP channel: started on its own loopback port; its access data carries a filler text.
    bool startFtp(const QByteArray& user = "faxftp", const QByteArray& password = "ftp-pass",
                  qint32 fillerPosition = 2, const QByteArray& filler = "#~");
    quint16 ftpPort() const;
    // Uploaded files are also written below this folder (by hand-run servers).
    void setStoreFolder(const QString& folder);

    // ---- observations ----
    QList<Message> requests() const;
    QList<quint32> requestTypes() const;
    void clearRequests();
    QByteArray file(const QByteArray& remoteName) const;
    QList<QByteArray> fileNames() const;
    QList<Job> jobs() const;
    QList<QByteArray> removedFiles() const;
    QByteArray lastUserSetting() const;
    QByteArray passwordOf(const QByteArray& user) const;
    int connectionsAccepted() const { return m_accepted.load(); }
    // True while a session of that user is logged in; a second login of the user is refused
    // until the first session's end has been seen.
    bool isLoggedIn(const QByteArray& user) const
    {
        std::lock_guard lock(m_mutex);
        return m_loggedIn.contains(user);
    }
    std::function<void(const QString&)> onLog; // hand-run servers print their course

    // Shared with the FTP side.
    void storeFile(const QByteArray& remoteName, const QByteArray& content);
    std::optional<QByteArray> lookupFile(const QByteArray& remoteName) const;

private:
    struct Session;
    void acceptLoop();
    void serve(int socket, int connection);
    std::optional<Reply> answer(Session& s, const Message& m);
    Reply protocolAnswer(Session& s, const Message& m);
    Reply login(Session& s, const Message& m, bool extended);
    Reply nextListPage(Session& s, bool received);
    Reply nextDownloadBlock(Session& s, quint32 ackType);
    bool writeReply(int socket, const Reply& r, quint32 linkId);
    bool writeBytes(int socket, const QByteArray& bytes);
    void log(const QString& line);

    mutable std::mutex m_mutex;
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_accepted{0};
    std::thread m_acceptThread;
    std::vector<std::thread> m_sessions;
    std::vector<int> m_sockets;

    QMap<QByteArray, QByteArray> m_accounts;
    QList<QByteArray> m_loggedIn;
    std::optional<qint32> m_forcedAuth;
    quint32 m_connectAnswerType = 2;
    quint16 m_linkId = 7;
    int m_splitChunk = 0;
    std::optional<quint32> m_silentOn;
    Hook m_hook;
    QList<QByteArray> m_resultTasks;
    int m_resultsPerAnswer = 50;
    QList<QByteArray> m_recvRecords;
    int m_blockSize = 8192;
    QList<QByteArray> m_clientFiles;
    QByteArray m_versionText = "1.0.0";
    qint32 m_versionResult = 0;
    qint32 m_beginSendResult = 0;
    RecipientMode m_recipientMode = RecipientMode::Done;
    qint32 m_cancelCount = 1;
    QByteArray m_userInfo;
    QMap<QByteArray, QByteArray> m_files;
    QList<Job> m_jobs;
    QList<QByteArray> m_removed;
    QByteArray m_userSetting;
    QList<Message> m_requests;
    int m_nextJob = 1;
    QString m_storeFolder;
    std::unique_ptr<FakeFtpServer> m_ftp;
    QByteArray m_ftpUser;
    QByteArray m_ftpPassword;
    qint32 m_fillerPosition = 0;
    QByteArray m_filler;
};

} // namespace fakefax
