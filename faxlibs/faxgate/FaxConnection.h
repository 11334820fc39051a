// One numbered connection slot to the fax server: its log-in, and the job, result, account
// and file operations of the exports.
#pragma once

#include "ApiLogFile.h"
#include "DownloadTarget.h"
#include "FaxGate.h"
#include "FaxGateSettings.h"
#include "FaxRecords.h"
#include "TcpChannel.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace faxgate {

// A slot starts as CONN_FREE and counts as logged in only while m_state is CONN_LOGGED_IN. The
// account data, the record lists, the log and the channel all belong to the one slot.
class FaxConnection
{
public:
    enum State
    {
        CONN_LINK_LOST = 1,
        CONN_LOGGED_IN = 2,
        CONN_FREE = 3,
        CONN_OPENING = 4
    };
    enum class RecipientKind
    {
        Fax,
        PhFax
    };
    // Among the exports only SendFaxJobToServer asks for ChecksFirst; the other three send
    // functions use JobNumberFirst.
    enum class StepOrder
    {
        JobNumberFirst,
        ChecksFirst
    };

    // The texts are held as byte arrays, so the request keeps its own copies of the caller's
    // strings. A log-in through OpenConnectionEx leaves extension empty.
    struct OpenRequest
    {
        QByteArray address;
        int port = 0;
        QByteArray user;
        QByteArray extension;
        QByteArray password;
        int waitSeconds = 0; // <= 0: the configured wait
        bool logFlag = true;
        bool extended = false; // REQ_SERVER_AUTHEX
    };

    struct JobRequest
    {
        QByteArray faxFile;
        RecipientKind kind = RecipientKind::Fax;
        // Borrowed and untyped: kind must name the real record type. FaxRecipient takes 32 bytes
        // and PhFaxRecipient 136, so the third record starts at byte 64 or at byte 272. The array
        // has to outlive the sendJob call.
        const void* recipients = nullptr;
        int count = 0;
        // The braces zero every field, so a request that is never given an info does not carry
        // random bytes.
        AdvancedJobInfo info{};
        bool wantedTimeIsNow = false;
        StepOrder order = StepOrder::JobNumberFirst;
    };

    // Longest text each field of the log-in takes, in bytes.
    static constexpr int kMaxUser = 11;
    // Applies to OpenConnectionEx: a user name of 14 bytes passes there, while OpenConnection
    // turns it down with its limit of 11.
    static constexpr int kMaxUserEx = 16;
    static constexpr int kMaxExtension = 4;
    static constexpr int kMaxPassword = 20;
    // Empty packets sent while the server keeps acknowledging the last recipient packet.
    static constexpr int kMaxTrailingEmptyPackets = 3;
    // Records one list query may gather in all.
    static constexpr int kMaxListRecords = 100000;
    // Pages without a record that one list query tolerates.
    static constexpr int kMaxEmptyPages = 3;

    // explicit keeps a plain int, such as a handle, from turning into a connection by accident.
    explicit FaxConnection(int slotIndex);

    int slotIndex() const { return m_slot; }
    State state() const { return m_state; }
    // Stores the value without checking the transition and without touching the channel, the log
    // or the lists.
    void setState(State state) { m_state = state; }
    bool isLoggedIn() const { return m_state == CONN_LOGGED_IN; }
    QString logFileName() const { return m_log.fileName(); }

    int open(const OpenRequest& request);
    int close();

    // The exports pass their jobNo pointer on as given, so null can arrive as jobNumberOut.
    int sendJob(const JobRequest& job, char* jobNumberOut);
    int cancelJob(const QByteArray& jobNumber);
    int queryResults(int* count);
    int pickResult(ResultTask* task);
    int queryRecvTasks(int* count);
    int pickRecvTask(RecvTask* task, const QString& localFolder);
    int getUserInfo(UserInfo* info);
    int modifyPassword(const QByteArray& oldPassword, const QByteArray& newPassword);
    int modifyUserSetting(const UserSetting& setting);
    int checkClientSoftware(const QByteArray& version, char* answerText);
    int queryClientFiles(QStringList* names);
    int downloadClientFile(const QByteArray& fileName, const QString& localFolder);

private:
    struct ListQuery;
    enum class JobStep
    {
        Continue,
        Stop
    };

    int exchange(quint32 type, quint8 endFlag, quint8 position, const QByteArray& data,
                 TcpAnswer& answer);
    // The hidden this counts as argument 1, hence 2 for the format and 3 for the first value.
    void logLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void connectionLost();
    int fetchFtpAccess();
    int takeJobNumber(QByteArray* jobNumber);
    int checkNumbers(const JobRequest& job);
    int checkFaxFile(const JobRequest& job);
    bool transferFile(const QString& localPath, const QByteArray& remoteName);
    bool transferFileTcp(const QString& localPath, const QByteArray& remoteName);
    int beginSendJob(const JobRequest& job, const QByteArray& jobNumber,
                     const QByteArray& remoteName);
    int sendRecipients(const JobRequest& job);
    int runListQuery(const ListQuery& q, QList<QByteArray>* list, int* count);
    int endListQuery(const ListQuery& q);
    int fetchRecvFile(const QByteArray& record, const QString& localFolder);
    int downloadPackets(quint32 packetType, quint32 ackType, const char* failText,
                        DownloadTarget& target);
    bool ftpGet(const QByteArray& remoteName, const QString& localPath);
    int answerValue(const TcpAnswer& answer, qint32* value) const;

    int m_slot;
    State m_state = CONN_FREE;
    int m_transferMode = 0; // 1 FTP, otherwise TCP packets
    QByteArray m_address;
    int m_port = 0;
    bool m_logFlag = false;
    FaxGateSettings m_settings;
    FtpAccess m_ftp;
    // Kept apart from m_recvTasks, so results and received faxes do not share one list.
    QList<QByteArray> m_results;
    QList<QByteArray> m_recvTasks;
    ApiLogFile m_log;
    // Declared after m_log and therefore destroyed before it.
    TcpChannel m_channel;
};

} // namespace faxgate
