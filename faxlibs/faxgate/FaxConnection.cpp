/*
 * Runs one client session with a fax server: login, sending and cancelling jobs, result lists,
 * file downloads and account changes. Requests go out through exchange(), and the callers then
 * check delivery, packet kind, message type and payload size before they read a value. open()
 * starts a session and close() ends it and frees the slot. queryResults() and queryRecvTasks()
 * fill lists that pickResult() and pickRecvTask() empty one record at a time. File contents travel
 * by FTP or as packets on the same channel, depending on m_transferMode, which open() sets from
 * the settings.
 */
#include "FaxConnection.h"

#include "FaxGateLogging.h"
#include "FtpChannel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdarg>
#include <cstring>
#include <thread>

namespace faxgate {

namespace {

// These prefixes name folders on the server and go only into remote names; local paths are built
// from bareFileName() instead.
const QByteArray kRecvFolder = "RecvFax\\";
const QByteArray kClientFolder = "ClientFile\\";

// Builds the fixed-size name field that several requests carry as their whole payload. It starts
// as zero bytes, so whatever follows a short name is zero and not leftover memory.
QByteArray nameField(const QByteArray& name)
{
    QByteArray field(kRemoteNameSize, '\0');
    putText(field, 0, kRemoteNameSize, name);
    return field;
}

} // namespace

// Holds what differs between the two list queries, so that runListQuery() and endListQuery() can
// serve both. The tables in queryResults() and queryRecvTasks() fill it by position: a field added
// or moved here must be added or moved in both. countEmptyText and totalText are used as formats
// with one int argument, while the other texts are logged as plain strings.
struct FaxConnection::ListQuery
{
    quint32 syncType, countAck, taskType, taskAck, endType, endAck;
    int recordSize;
    int maxRecordsPerAnswer;
    const char* syncFailText;
    const char* countWrongText;
    const char* countEmptyText;
    const char* taskFailText;
    const char* taskWrongText;
    const char* illegalText;
    const char* endFailText;
    const char* totalText;
};

FaxConnection::FaxConnection(int slotIndex) : m_slot(slotIndex) {}

// Formats the text only when this session asked for a log and the file is open, so calls cost
// little otherwise and need no check of their own. The log adds the time stamp; the text has to
// bring its own line end.
void FaxConnection::logLine(const char* format, ...)
{
    if (!m_logFlag || !m_log.isOpen())
        return;
    va_list args;
    va_start(args, format);
    const QString text = QString::vasprintf(format, args);
    va_end(args);
    m_log.write(text.toUtf8());
}

// Sends one request and receives one answer. The length in the header is taken from the data
// itself, so the two cannot disagree. TCP_SUCCESS says nothing about the content: the answer can
// still be a drop notice or a message of another type, which the callers have to sort out.
int FaxConnection::exchange(quint32 type, quint8 endFlag, quint8 position, const QByteArray& data,
                            TcpAnswer& answer)
{
    LogicHead logic;
    logic.endFlag = endFlag;
    logic.position = position;
    logic.messageType = type;
    logic.dataLength = static_cast<qint32>(data.size());
    return m_channel.request(logic, data, answer);
}

// A 32-bit answer value; an answer too short to carry one is malformed, never a zero.
int FaxConnection::answerValue(const TcpAnswer& answer, qint32* value) const
{
    // On failure *value stays as it was, so the callers' initial 0 is still there and must not be
    // read as an answer; they test the return code first.
    if (answer.data.size() < 4)
        return FAXGATE_EXCHANGE_FAILED;
    *value = getI32(answer.data, 0);
    return FAXGATE_OK;
}

// Closes the channel but keeps the log and the lists, so results already fetched can still be
// taken with pickResult(). The state is not CONN_FREE, so acquireSlot() does not hand the slot out
// again until close() has run.
void FaxConnection::connectionLost()
{
    logLine("Recv PHY_CONN_UNAVAILBLE,The Client will be closed\r\n");
    m_channel.close();
    m_state = CONN_LINK_LOST;
}

// Brings a slot from connecting to logged in: settings, log, link, authentication and, in FTP
// mode, the access data. Every failure path runs close() before it returns, so the slot is free
// again. Messages are logged before that call, because close() also closes the log.
int FaxConnection::open(const OpenRequest& request)
{
    // A second open() does not reuse the running session. It ends that session and reports a
    // failure, so the caller has to open once more.
    if (m_state == CONN_LOGGED_IN) {
        logLine("The Connection has been opened\r\n");
        close();
        return FAXGATE_EXCHANGE_FAILED;
    }
    m_settings = FaxGateSettings::load();
    m_transferMode = m_settings.ftpTransfer ? 1 : 0;
    m_address = request.address;
    m_port = request.port;
    m_logFlag = request.logFlag;
    // Zero or a negative number asks for the default from the settings; a positive wait goes
    // through boundedWait() first.
    const int wait = request.waitSeconds <= 0 ? m_settings.waitSeconds
                                              : m_settings.boundedWait(request.waitSeconds);
    if (m_logFlag) {
        // The slot number keeps the logs of parallel sessions apart: slot 3 writes UApilog3.txt
        // and rotates it into UApilog3.bak. A log that cannot be opened does not stop the login,
        // since logLine() then just drops its lines.
        const QString name =
            QDir(m_settings.logFolder).filePath(QStringLiteral("UApilog%1.txt").arg(m_slot));
        if (!m_log.open(name, m_settings.logLimitKb))
            qCWarning(lcFaxGate, "Failed to open the log File,FileName = %s", qPrintable(name));
    }
    m_channel.init(request.address, request.port, wait, &m_log);
    if (m_channel.connect() != TcpChannel::CONNECT_LINKED) {
        logLine("Failed to connect the server\r\n");
        close();
        return FAXGATE_EXCHANGE_FAILED;
    }
    // The length limits are tested before the record is built, but after the link is up. With an
    // overlong user name and an unreachable server the caller therefore gets
    // FAXGATE_EXCHANGE_FAILED, not FAXGATE_BAD_ARGUMENT.
    const int maxUser = request.extended ? kMaxUserEx : kMaxUser;
    if (request.user.size() > maxUser || request.extension.size() > kMaxExtension) {
        close();
        return FAXGATE_BAD_ARGUMENT;
    }
    const QByteArray record = request.extended
                                  ? authExRecord(request.user, request.password)
                                  : authRecord(request.user, request.extension, request.password);
    // The request and the acknowledgement expected for it are chosen together with the record
    // layout; a mismatch among the three would make the login fail.
    const quint32 type = request.extended ? REQ_SERVER_AUTHEX : REQ_SERVER_AUTH;
    const quint32 ackType = request.extended ? REQ_SERVER_AUTHEX_ACK : REQ_SERVER_AUTH_ACK;
    TcpAnswer answer;
    if (exchange(type, 0, PKT_ONLY, record, answer) != TcpChannel::TCP_SUCCESS) {
        logLine(request.extended ? "Failed tp Send REQ_SERVER_AUTHEX Msg to the Server\r\n"
                                 : "Failed tp Send REQ_SERVER_AUTH Msg to the Server\r\n");
        close();
        return FAXGATE_EXCHANGE_FAILED;
    }
    qint32 result = 0;
    if (!answer.isData() || answer.logic.messageType != ackType) {
        logLine("Get Non REQ_SERVER_AUTH MSG after send REQ_SERVER_AUTH request\r\n");
        close();
        return FAXGATE_EXCHANGE_FAILED;
    }
    if (answerValue(answer, &result) != FAXGATE_OK) {
        logLine("Receive a wrong REQ_SERVER_AUTH_ACK Msg\r\n");
        close();
        return FAXGATE_EXCHANGE_FAILED;
    }
    // In this answer 0 means accepted, unlike the change requests further down, where 1 does. The
    // value -2 only selects another log text; the caller gets FAXGATE_LOGIN_REFUSED for it as for
    // other refusals.
    if (result != 0) {
        logLine(result == -2 ? "The Connection to Server is already established\r\n"
                             : "The Authentication to Server is failed\r\n");
        close();
        return FAXGATE_LOGIN_REFUSED;
    }
    logLine("Successfully to pass the Server authentication\r\n");
    m_state = CONN_LOGGED_IN;
    if (m_transferMode == 1) {
        // Without the FTP access data the connection cannot move files; it is not handed out.
        if (const int rc = fetchFtpAccess(); rc != FAXGATE_OK) {
            close();
            return rc;
        }
    }
    return FAXGATE_OK;
}

// Ends the session from whatever state it is in; open() also uses it after a connection that never
// came up. CONN_FREE is set last, because from then on acquireSlot() may give the slot to someone
// else, and by that time the old lists and access data must be gone.
int FaxConnection::close()
{
    // The channel was given a pointer to m_log in open(), so it is closed before the log.
    m_channel.close();
    m_log.close();
    m_results.clear();
    m_recvTasks.clear();
    m_ftp = {};
    m_state = CONN_LINK_LOST;
    m_state = CONN_FREE;
    return FAXGATE_OK;
}

// Fetches the data that FtpChannel needs for later transfers; open() calls it once, right after
// the login in FTP mode. m_ftp is only written when the whole answer is acceptable.
int FaxConnection::fetchFtpAccess()
{
    TcpAnswer answer;
    if (exchange(REQ_FTP_ACCESSINFO, 0, PKT_ONLY, {}, answer) != TcpChannel::TCP_SUCCESS) {
        logLine("Failed to send REQ_FTP_ACCESSINFO Msg to Server\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    if (!answer.isData()) {
        logLine("Received NON PHY_SEND_DATA message\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    // A longer answer is accepted and a shorter one is not, because parseFtpAccessInfo() is to
    // find a full record.
    if (answer.logic.messageType != REQ_FTP_ACCESSINFO_ACK ||
        answer.data.size() < kFtpAccessInfoSize) {
        logLine("Received unexpected message After send REQ_FTP_ACCESSINFO, MsgType = %d\r\n",
                int(answer.logic.messageType));
        return FAXGATE_EXCHANGE_FAILED;
    }
    m_ftp = parseFtpAccessInfo(answer.data);
    return FAXGATE_OK;
}

// ---- sending a job -------------------------------------------------------------------------

int FaxConnection::takeJobNumber(QByteArray* jobNumber)
{
    // Asks the server for the number of a new job. That number goes into the job record and also
    // into the remote names of the fax file and the voice prompt, so it has to be known before
    // anything is uploaded.
    TcpAnswer answer;
    if (exchange(REQ_INITSEND_CLIJOB, 1, PKT_ONLY, {}, answer) != TcpChannel::TCP_SUCCESS) {
        logLine("Failed to send REQ_INITSEND_CLIJOB to Server\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    if (!answer.isData()) {
        logLine("Received a Non PHY_MSG_SENDDATA Msg after send REQ_INITSEND_CLIJOB\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    if (answer.logic.messageType != REQ_INITSEND_CLIJOB_ACK) {
        logLine("Recevied an unexpecxted Msg after send REQ_INITSEND_CLIJOB\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    *jobNumber = getText(answer.data, 0, kJobNumberSize);
    // The field must have exactly the agreed size and hold some text. *jobNumber has already been
    // written at this point, even if the answer is now rejected, so callers must go by the return
    // code.
    if (answer.data.size() != kJobNumberSize || jobNumber->isEmpty()) {
        logLine("Receive a wrong REQ_INITSEND_CLIJOB_ACK Msg\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    return FAXGATE_OK;
}

// Tests the recipients' numbers and stops at the first bad one. Only the Fax kind is tested; other
// kinds pass unseen. For Fax, job.recipients must point to job.count FaxRecipient records in a
// row, as the cast relies on it. A count of zero passes.
int FaxConnection::checkNumbers(const JobRequest& job)
{
    if (job.kind != RecipientKind::Fax)
        return FAXGATE_OK;
    const auto* list = static_cast<const FaxRecipient*>(job.recipients);
    for (int i = 0; i < job.count; ++i) {
        if (!isValidFaxNumber(textOf(list[i].faxNumber, sizeof list[i].faxNumber))) {
            logLine("The Fax Number is Wrong\r\n");
            return FAXGATE_BAD_FAX_NUMBER;
        }
    }
    return FAXGATE_OK;
}

// Looks at the extension of the name only and does not touch the file. A file that is missing or
// unreadable shows up later in transferFile() and is then reported as FAXGATE_UPLOAD_FAILED.
int FaxConnection::checkFaxFile(const JobRequest& job)
{
    if (!hasTifExtension(job.faxFile)) {
        logLine("The Fax File Format is invalid\r\n");
        return FAXGATE_BAD_FAX_FILE;
    }
    return FAXGATE_OK;
}

// Sends a job in four steps: get a job number, upload the file, submit the job record, deliver the
// recipients. The upload comes before the record, because the record names the remote file. A
// failing step ends the call, and the steps before it are not undone on the server.
int FaxConnection::sendJob(const JobRequest& job, char* jobNumberOut)
{
    if (!isLoggedIn())
        return FAXGATE_EXCHANGE_FAILED;
    QByteArray jobNumber;
    // The order decides which error wins and whether a job number is used up. With a bad fax
    // number, ChecksFirst returns before the server is asked, while the other order has already
    // taken a number by then.
    if (job.order == StepOrder::ChecksFirst) {
        if (const int rc = checkNumbers(job); rc != FAXGATE_OK)
            return rc;
        if (const int rc = checkFaxFile(job); rc != FAXGATE_OK)
            return rc;
        if (const int rc = takeJobNumber(&jobNumber); rc != FAXGATE_OK)
            return rc;
    } else {
        if (const int rc = takeJobNumber(&jobNumber); rc != FAXGATE_OK)
            return rc;
        if (const int rc = checkNumbers(job); rc != FAXGATE_OK)
            return rc;
        if (const int rc = checkFaxFile(job); rc != FAXGATE_OK)
            return rc;
    }
    const QByteArray remoteName = remoteFaxName(jobNumber, job.faxFile);
    // Filled before the upload, so the caller knows the job number even if a later step fails. The
    // buffer must hold kJobNumberSize bytes; it is zeroed and at most one byte less is copied, so
    // the text ends with a zero even when the number fills its field.
    if (jobNumberOut) {
        std::memset(jobNumberOut, 0, kJobNumberSize);
        std::memcpy(jobNumberOut, jobNumber.constData(),
                    size_t(std::min<qsizetype>(jobNumber.size(), kJobNumberSize - 1)));
    }
    if (!transferFile(QString::fromUtf8(job.faxFile), remoteName)) {
        logLine(m_transferMode == 1
                    ? "Failed to transmit file With Ftp,LocalFile = %s,RemoteFile = %s\r\n"
                    : "Failed to transmit file With TCP,LocalFile = %s,RemoteFile = %s\r\n",
                job.faxFile.constData(), remoteName.constData());
        return FAXGATE_UPLOAD_FAILED;
    }
    if (const int rc = beginSendJob(job, jobNumber, remoteName); rc != FAXGATE_OK)
        return rc;
    return sendRecipients(job);
}

// Moves a local file to the server in the way chosen for this session; both the fax file and the
// voice prompt pass through here. The cause of a failure goes to the log, and the caller only
// learns that it failed.
bool FaxConnection::transferFile(const QString& localPath, const QByteArray& remoteName)
{
    if (m_transferMode != 1)
        return transferFileTcp(localPath, remoteName);
    // A new FTP channel is made for each file from the access data of the login, so nothing of it
    // is kept between transfers.
    FtpChannel ftp(m_address, m_ftp, m_channel.waitSeconds(), m_settings.maxDownloadBytes);
    QString error;
    const auto outcome = ftp.put(localPath, remoteName, &error);
    if (outcome == FtpChannel::FTP_NO_CONNECTION) {
        logLine("Failed to establish the Ftp Connection with the Server,Reason = %s\r\n",
                qPrintable(error));
        return false;
    }
    if (outcome != FtpChannel::FTP_OK) {
        logLine("Failed to put File %s to remote File %s\r\n", qPrintable(localPath),
                remoteName.constData());
        return false;
    }
    return true;
}

// Uploads over the message channel: first the remote name, then the content block by block, where
// a block must be acknowledged before the next one is read. The first wrong answer stops the
// upload.
bool FaxConnection::transferFileTcp(const QString& localPath, const QByteArray& remoteName)
{
    TcpAnswer answer;
    if (exchange(REQ_SEND_MSGFILE, 1, PKT_ONLY, nameField(remoteName), answer) !=
        TcpChannel::TCP_SUCCESS) {
        logLine("Failed to send REQ_SEND_MSGFILE to Server\r\n");
        return false;
    }
    if (!answer.isData() || answer.logic.messageType != REQ_SEND_MSGFILE_ACK) {
        logLine("Recevied an unexpecxted Msg after send REQ_SEND_MSGFILE\r\n");
        return false;
    }
    // Opened only after the server has accepted the name, so a local file that cannot be read
    // fails at this point with the transfer already announced.
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        logLine("Failed to open the fax File:%s\r\n", qPrintable(localPath));
        return false;
    }
    for (;;) {
        const QByteArray block = file.read(kFileBlockSize);
        // read() returns an empty block at the end of the file and also on an error. Without this
        // test a read error would be sent as if the file ended there.
        if (file.error() != QFileDevice::NoError) {
            logLine("Meet File Exception when call TransmitFileToServer(),Error: %s\r\n",
                    qPrintable(file.errorString()));
            return false;
        }
        // The position depends on the block size alone. An empty block is sent like any other: if
        // a block was not marked as the last and the file ends right after it, the next round
        // reads nothing and still sends a packet.
        const quint8 position = filePacketPosition(block.size());
        if (exchange(REQ_SEND_MSGFILEPACKET, 1, position, block, answer) !=
            TcpChannel::TCP_SUCCESS) {
            logLine("Failed to send REQ_SEND_MSGFILEPACKET to Server\r\n");
            return false;
        }
        if (!answer.isData() || answer.logic.messageType != REQ_SEND_MSGFILEPACKET_ACK) {
            logLine("Recevied an unexpecxted Msg after send REQ_SEND_MSGFILE\r\n");
            return false;
        }
        if (position == PKT_LAST)
            return true;
    }
}

// Submits the job record that ties together the job number, the remote file and the number of
// recipients. It runs after the upload and before sendRecipients(), which delivers the recipients
// counted here.
int FaxConnection::beginSendJob(const JobRequest& job, const QByteArray& jobNumber,
                                const QByteArray& remoteName)
{
    // Worked on as a copy, because the send time may be replaced while the caller's request stays
    // as it is.
    AdvancedJobInfo info = job.info;
    // The clock is read once, so for a job to be sent now the wanted time and in.now are the same
    // value.
    const FaxTime now = makeUTime(time(nullptr));
    if (job.wantedTimeIsNow)
        info.wantedSendTime = now;
    quint32 promptFlag = info.promptVoice;
    // Only the value 1 starts an upload of the voice prompt; other values go into the record
    // unchanged. If that upload fails, the job goes on without the prompt, and the flag is cleared
    // so that the record does not refer to a file the server never got.
    if (promptFlag == 1) {
        const QByteArray local = textOf(info.promptVoiceFile, sizeof info.promptVoiceFile);
        const QByteArray remote = remotePromptName(jobNumber);
        if (!transferFile(QString::fromUtf8(local), remote)) {
            logLine("Failed to transmit prompt file to server,localFile = %s, remoteFile = %s\r\n",
                    local.constData(), remote.constData());
            promptFlag = 0;
        }
    }
    JobRecordInput in;
    in.jobNumber = jobNumber;
    in.remoteFile = remoteName;
    in.recipientKind = job.kind == RecipientKind::Fax ? kRecipientKindFax : kRecipientKindPhFax;
    in.recipientCount = quint32(job.count);
    in.promptVoiceFlag = promptFlag;
    in.now = now;
    TcpAnswer answer;
    if (exchange(REQ_BEGINSEND_CLIJOB, 1, PKT_ONLY, buildServerJobRecord(info, in), answer) !=
        TcpChannel::TCP_SUCCESS) {
        logLine("Failed to send Msg REQ_BEGINSEND_CLIJOB\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    qint32 value = 0;
    if (!answer.isData() || answer.logic.messageType != REQ_BEGINSEND_CLIJOB_ACK ||
        answerValue(answer, &value) != FAXGATE_OK) {
        logLine("Recevied unexpected Msg,Msgtype = %d when send REQ_BEGINSEND_CLIJOB\r\n",
                int(answer.logic.messageType));
        return FAXGATE_EXCHANGE_FAILED;
    }
    // Zero means the server took the job. Other values are reported as a problem with the fax
    // file, and the recipients are then not sent.
    if (value != 0) {
        logLine("Failed to Print the submited File in Platform\r\n");
        return FAXGATE_BAD_FAX_FILE;
    }
    return FAXGATE_OK;
}

// Delivers the recipient list in packets, with the server's answers steering the loop: DONE ends
// it with success, ACK asks for the next packet, and other answers fail the job. Both recipient
// kinds share this loop and differ in record size, message types and packet capacity, so the
// constants chosen at the top must belong to the same kind.
int FaxConnection::sendRecipients(const JobRequest& job)
{
    const bool fax = job.kind == RecipientKind::Fax;
    const int recordSize = fax ? kFaxRecipientSize : kPhFaxRecipientSize;
    const quint32 type = fax ? REQ_SEND_CLITASK : REQ_SEND_CLIPHTASK;
    const quint32 ack = fax ? REQ_SEND_CLITASK_ACK : REQ_SEND_CLIPHTASK_ACK;
    const quint32 done = fax ? REQ_SEND_CLITASK_DONE : REQ_SEND_CLIPHTASK_DONE;
    const quint32 nak = fax ? REQ_SEND_CLITASK_NAK : REQ_SEND_CLIPHTASK_NAK;
    // The records are sent as they lie in memory, so the recipient structures must have exactly
    // the size and layout of the records on the wire.
    const auto* bytes = static_cast<const char*>(job.recipients);

    QList<PacketCut> cuts = cutRecipientList(
        job.count, fax ? kFaxRecipientsPerPacket : kPhFaxRecipientsPerPacket, !fax);
    int trailingEmpty = 0;
    for (qsizetype i = 0; i < cuts.size(); ++i) {
        const PacketCut& cut = cuts[i];
        // The offset is the record index times the record size: a cut that starts at record 40
        // begins 40 * recordSize bytes into the array. The index is widened first, so the product
        // is not computed in int. A cut without records gives an empty payload.
        const QByteArray data = cut.recordCount > 0
                                    ? QByteArray(bytes + qsizetype(cut.firstRecord) * recordSize,
                                                 qsizetype(cut.recordCount) * recordSize)
                                    : QByteArray();
        TcpAnswer answer;
        if (exchange(type, cut.endFlag, cut.position, data, answer) != TcpChannel::TCP_SUCCESS) {
            logLine(fax ? "Failed to send Msg REQ_SEND_CLITASK\r\n"
                        : "Failed to send Msg REQ_SEND_CLIPHTASK\r\n");
            return FAXGATE_EXCHANGE_FAILED;
        }
        if (!answer.isData()) {
            if (fax)
                logLine("received Non SEND_DATA packet from the server after send "
                        "REQ_SEND_CLITASK\r\n");
            return FAXGATE_EXCHANGE_FAILED;
        }
        const quint32 got = answer.logic.messageType;
        if (got == done)
            return FAXGATE_OK;
        if (got == nak) {
            if (fax)
                logLine("Receive a NAK response for the Msg REQ_SEND_CLITASK\r\n");
            return FAXGATE_EXCHANGE_FAILED;
        }
        if (got != ack) {
            logLine(fax ? "Receive a Non ACK or NAK msg after send REQ_SEND_CLITASK\r\n"
                        : "Receive a Non ACK or NAK msg after send REQ_SEND_CLIPHTASK\r\n");
            return FAXGATE_EXCHANGE_FAILED;
        }
        logLine(fax ? "Receive a REQ_SEND_CLITASK_ACK for the Msg REQ_SEND_CLITASK\r\n"
                    : "Receive a REQ_SEND_CLIPHTASK_ACK for the Msg REQ_SEND_CLIPHTASK\r\n");
        if (i == cuts.size() - 1) {
            // The server wants more although the list is complete: one empty closing packet,
            // and only a few more before the job is given up.
            if (trailingEmpty == kMaxTrailingEmptyPackets) {
                logLine("Receive too many ACK for the last packet, give up the job\r\n");
                return FAXGATE_EXCHANGE_FAILED;
            }
            // With a limit of 3, for example, the ACK for the last list packet and the ACKs for
            // the first two empty ones each add an empty packet; the ACK for the third one gives
            // the job up.
            ++trailingEmpty;
            // The loop reads cuts.size() anew each round, so the packet added here is sent next.
            // Growing the list may move its elements, so the reference cut must not be used after
            // this line.
            cuts.append({0, 0, PKT_LAST, 1});
        }
    }
    // Reached only if cutRecipientList() returned no packet at all: after the last packet the loop
    // either returns or adds another one.
    return FAXGATE_EXCHANGE_FAILED;
}

// Returns the number of cancelled tasks, as the server counts them, or an error code. A negative
// count is treated as a malformed answer, so it never reaches the caller as a number of tasks.
// Zero is a valid result.
int FaxConnection::cancelJob(const QByteArray& jobNumber)
{
    if (!isLoggedIn())
        return FAXGATE_EXCHANGE_FAILED;
    QByteArray field(kJobNumberSize, '\0');
    putText(field, 0, kJobNumberSize, jobNumber);
    TcpAnswer answer;
    if (exchange(REQ_CANCEL_JOB, 1, PKT_ONLY, field, answer) != TcpChannel::TCP_SUCCESS)
        return FAXGATE_EXCHANGE_FAILED;
    qint32 cancelled = 0;
    if (!answer.isData() || answer.logic.messageType != REQ_CANCEL_JOB_ACK ||
        answerValue(answer, &cancelled) != FAXGATE_OK || cancelled < 0) {
        logLine("Receive NON REQ_CANCEL_JOB_ACK msg after send REQ_CANCEL_JOB\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    logLine("Sucessfully to cancel %d Tasks for JobNo %s\r\n", cancelled, jobNumber.constData());
    return cancelled;
}

// ---- result lists --------------------------------------------------------------------------

int FaxConnection::endListQuery(const ListQuery& q)
{
    // Tells the server that the list has been read. runListQuery() returns this result as its own,
    // so a failure here makes the whole query fail, although the records received stay in the
    // list.
    TcpAnswer answer;
    int rc = FAXGATE_OK;
    if (exchange(q.endType, 0, PKT_ONLY, {}, answer) != TcpChannel::TCP_SUCCESS) {
        logLine("%s", q.endFailText);
        rc = FAXGATE_EXCHANGE_FAILED;
    } else if (!answer.isData()) {
        logLine("Received NON PHY_SEND_DATA message\r\n");
        rc = FAXGATE_EXCHANGE_FAILED;
    } else if (answer.logic.messageType != q.endAck) {
        logLine("Received unexpected message, MsgType = %d\r\n", int(answer.logic.messageType));
        rc = FAXGATE_EXCHANGE_FAILED;
    }
    if (rc != FAXGATE_OK)
        logLine("Failed to PrceossEndSyncAll()\r\n");
    return rc;
}

// Fetches a complete list: ask for the count, request page after page until one is marked
// PKT_LAST, then close the query with endListQuery(). After a failure the list may hold the pages
// that came before it, so the return code tells whether it is complete.
int FaxConnection::runListQuery(const ListQuery& q, QList<QByteArray>* list, int* count)
{
    if (!isLoggedIn())
        return FAXGATE_EXCHANGE_FAILED;
    // Records left from an earlier query go now, so they are lost even if this query fails. A call
    // without a login returns earlier and leaves them alone.
    list->clear();
    TcpAnswer answer;
    if (exchange(q.syncType, 1, PKT_ONLY, {}, answer) != TcpChannel::TCP_SUCCESS) {
        logLine("%s", q.syncFailText);
        return FAXGATE_EXCHANGE_FAILED;
    }
    if (answer.isDropNotice()) {
        connectionLost();
        return FAXGATE_EXCHANGE_FAILED;
    }
    qint32 announced = 0;
    if (!answer.isData() || answer.logic.messageType != q.countAck ||
        answerValue(answer, &announced) != FAXGATE_OK) {
        logLine("%s", q.countWrongText);
        return FAXGATE_EXCHANGE_FAILED;
    }
    // This is the number the server announced, stored before the first record is fetched; it is
    // not corrected by what the pages bring. The pointer may be null.
    if (count)
        *count = announced;
    // Nothing to fetch counts as success. The query ends here without a page request and without
    // endListQuery().
    if (announced <= 0) {
        logLine(q.countEmptyText, announced);
        return FAXGATE_OK;
    }
    int result = FAXGATE_EXCHANGE_FAILED;
    int received = 0;
    int emptyPages = 0;
    for (;;) {
        if (exchange(q.taskType, 0, PKT_ONLY, {}, answer) != TcpChannel::TCP_SUCCESS) {
            logLine("%s", q.taskFailText);
            result = FAXGATE_EXCHANGE_FAILED;
            break;
        }
        if (answer.isDropNotice()) {
            connectionLost();
            result = FAXGATE_EXCHANGE_FAILED;
            break;
        }
        if (!answer.isData() || answer.logic.messageType != q.taskAck) {
            logLine("%s", q.taskWrongText);
            result = FAXGATE_EXCHANGE_FAILED;
            break;
        }
        // A torn or oversized page is a malformed answer: the query fails rather than
        // reporting a partial list as complete.
        if (answer.data.size() % q.recordSize != 0) {
            logLine("%s", q.illegalText);
            result = FAXGATE_EXCHANGE_FAILED;
            break;
        }
        // The division is exact after the test above: with records of 100 bytes, a page of 250 is
        // rejected and one of 200 gives 2. An empty page also passes and gives 0 records.
        const int records = int(answer.data.size() / q.recordSize);
        // Tested before anything is appended, so a server cannot make the list grow beyond
        // kMaxListRecords. The page limit comes first, which keeps the sum on the right small. A
        // total of exactly kMaxListRecords is still accepted.
        if (records > q.maxRecordsPerAnswer || received + records > kMaxListRecords) {
            logLine("Exception:received the query task num is exceed MAXTASKSONEQUERY\r\n");
            result = FAXGATE_EXCHANGE_FAILED;
            break;
        }
        for (int r = 0; r < records; ++r)
            list->append(answer.data.mid(qsizetype(r) * q.recordSize, q.recordSize));
        received += records;
        // Tested before the count of empty pages, so a last page without records ends the query
        // normally.
        if (answer.logic.position == PKT_LAST) {
            result = endListQuery(q);
            break;
        }
        // The counter is not reset by a page with records, so it covers the whole query. With a
        // limit of 5, for example, the sixth empty page that is not the last one ends it.
        if (records == 0 && ++emptyPages > kMaxEmptyPages) {
            // A server that keeps paging without records would never end the query.
            logLine("%s", q.illegalText);
            result = FAXGATE_EXCHANGE_FAILED;
            break;
        }
    }
    // Written for failed queries too, and then shows how far the query got.
    logLine(q.totalText, received);
    return result;
}

// Replaces the list that pickResult() reads. The table is filled by position and must follow the
// field order of ListQuery.
int FaxConnection::queryResults(int* count)
{
    static const ListQuery q{REQ_RESULT_SYNCALL,
                             REQ_RESULT_NUMOFTASK_ACK,
                             REQ_RESULT_TASK,
                             REQ_RESULT_TASK_ACK,
                             REQ_END_SYNCALL,
                             REQ_END_SYNCALL_ACK,
                             kResultTaskSize,
                             kMaxTasksOneQuery,
                             "Failed to Send Message REQ_RESULT_SYNCALL\r\n",
                             "Receive non REQ_RESULT_NUMOFTASK_ACK message\r\n",
                             "Receive REQ_RESULT_NUMOFTASK_ACK Msg, but the numOfTasks = %d\r\n",
                             "Failed to send REQ_RESULT_TASK Msg to Server\r\n",
                             "Receive an unexpected Message when call ProcessRecvQueryResult()\r\n",
                             "Meet Illegal Packet when process REQ_RESULT_TASK_ACK\r\n",
                             "Failed to send REQ_END_SYNCALL Msg to Server\r\n",
                             "Get Total %d Query Result Tasks\r\n"};
    return runListQuery(q, &m_results, count);
}

// Works like queryResults() with its own message types, record size and page limit, and fills the
// list for pickRecvTask(). The two lists are separate, so one query does not disturb the records
// of the other.
int FaxConnection::queryRecvTasks(int* count)
{
    static const ListQuery q{
        REQ_RECVTASK_SYNCALL,
        REQ_RECVTASK_NUMOFTASK_ACK,
        REQ_RESULT_RECVTASK,
        REQ_RESULT_RECVTASK_ACK,
        REQ_ENDRECVTASK_SYNCALL,
        REQ_ENDRECVTASK_SYNCALL_ACK,
        kRecvTaskSize,
        kMaxRecvTasksOneAnswer,
        "Failed to Send Message REQ_RECVTASK_SYNCALL\r\n",
        "Receive non REQ_RECVTASK_NUMOFTASK_ACK message\r\n",
        "Receive REQ_RECVTASK_NUMOFTASK_ACK Msg, but the numOfTasks = %d\r\n",
        "Failed to send REQ_RESULT_RECVTASK Msg to Server\r\n",
        "Receive an unexpected Message when call ProcessRecvQueryResultRecvTask()\r\n",
        "Meet Illegal Packet when process REQ_RESULT_RECVTASK_ACK\r\n",
        "Failed to send REQ_ENDRECVTASK_SYNCALL Msg to Server\r\n",
        "Get Total %d Query Result Recv Tasks\r\n"};
    return runListQuery(q, &m_recvTasks, count);
}

// Takes the oldest record off the list and copies it out, without talking to the server. Callers
// can repeat it until FAXGATE_LIST_EMPTY. runListQuery() cut each record to kResultTaskSize bytes,
// so task->data must not be larger than that.
int FaxConnection::pickResult(ResultTask* task)
{
    if (m_results.isEmpty())
        return FAXGATE_LIST_EMPTY;
    const QByteArray record = m_results.takeFirst();
    std::memcpy(task->data, record.constData(), sizeof task->data);
    // After the last record the list also gives back its memory, which can be large after a long
    // query.
    if (m_results.isEmpty())
        m_results.squeeze();
    return FAXGATE_OK;
}

// Takes the oldest received fax off the list, fills *task and then downloads the file. The record
// is gone and *task is filled before the download starts, so after a failure the next call moves
// on to the next fax and does not try this one again.
int FaxConnection::pickRecvTask(RecvTask* task, const QString& localFolder)
{
    if (m_recvTasks.isEmpty())
        return FAXGATE_LIST_EMPTY;
    const QByteArray record = m_recvTasks.takeFirst();
    // The record is copied over the structure as a whole, so RecvTask must match the layout on the
    // wire and be no larger than kRecvTaskSize.
    std::memcpy(task, record.constData(), sizeof *task);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fetchRecvFile(record, localFolder);
}

// ---- file downloads ------------------------------------------------------------------------

int FaxConnection::downloadPackets(quint32 packetType, quint32 ackType, const char* failText,
                                   DownloadTarget& target)
{
    // Pulls a file into the target, one request for each packet, until the server marks a packet
    // as the last or the only one. It does not commit: the caller does so on success, and on a
    // failure the target's destructor removes the partial file.
    qint64 total = 0;
    for (;;) {
        TcpAnswer answer;
        if (exchange(packetType, 1, PKT_ONLY, {}, answer) != TcpChannel::TCP_SUCCESS) {
            logLine("%s", failText);
            return FAXGATE_EXCHANGE_FAILED;
        }
        if (answer.isDropNotice()) {
            connectionLost();
            return FAXGATE_EXCHANGE_FAILED;
        }
        if (!answer.isData() || answer.logic.messageType != ackType) {
            logLine("Received unexpected message, MsgType = %d\r\n", int(answer.logic.messageType));
            return FAXGATE_EXCHANGE_FAILED;
        }
        // The size is added up before the write, so the file never grows beyond the limit. With a
        // limit of 1000 and packets of 400 bytes, two are written and the third, which would make
        // 1200, stops the download.
        total += answer.data.size();
        if (total > m_settings.maxDownloadBytes) {
            logLine("The downloaded file exceeds %lld bytes, give it up\r\n",
                    static_cast<long long>(m_settings.maxDownloadBytes));
            return FAXGATE_EXCHANGE_FAILED;
        }
        // A short write, as on a full disk, ends the download. FAXGATE_NO_SLOT is the code this
        // class returns for a local file that cannot be created, written or moved into place.
        if (target.file().write(answer.data) != answer.data.size()) {
            logLine("Failed to write the downloaded file %s\r\n", qPrintable(target.finalPath()));
            return FAXGATE_NO_SLOT;
        }
        if (answer.logic.position == PKT_LAST || answer.logic.position == PKT_ONLY)
            return FAXGATE_OK;
    }
}

// Fetches one file by FTP and writes a begin line and an end line to the log in each outcome. It
// works on the path alone: the callers pass the temporary path of a DownloadTarget that has
// already begun, and commit it themselves when this returns true.
bool FaxConnection::ftpGet(const QByteArray& remoteName, const QString& localPath)
{
    logLine("Begin to ftp get File: %s...\r\n", remoteName.constData());
    FtpChannel ftp(m_address, m_ftp, m_channel.waitSeconds(), m_settings.maxDownloadBytes);
    QString error;
    const auto outcome = ftp.get(remoteName, localPath, &error);
    if (outcome == FtpChannel::FTP_NO_CONNECTION) {
        logLine("Failed to establish the Ftp Connection with the Server,Reason = %s\r\n",
                qPrintable(error));
        logLine("End ftp get File: %s,Reason = faid to get ftp connection\r\n",
                remoteName.constData());
        return false;
    }
    if (outcome != FtpChannel::FTP_OK) {
        logLine("End Ftp Failed to Get File %s to local File %s\r\n", remoteName.constData(),
                qPrintable(localPath));
        return false;
    }
    logLine("End Ftp Successfully to Get File %s to local File %s\r\n", remoteName.constData(),
            qPrintable(localPath));
    return true;
}

// Downloads the file of one received fax: check the name, ask the server to get it ready, fetch it
// into a temporary place, move it to the folder and only then have the server delete its copy.
// This order matters, since a download that fails before the commit must leave the server's copy
// in place.
int FaxConnection::fetchRecvFile(const QByteArray& record, const QString& localFolder)
{
    // The file name field starts at byte 164 of the record, so this offset has to follow any
    // change of the RecvTask layout.
    const QByteArray fileName = getText(record, 164, kRemoteNameSize);
    // Three forms of the name are in use: the full one goes back to the server in the request, the
    // part after the backslash is joined to kRecvFolder, and the bare one names the local file.
    const QByteArray namePart = namePartAfterBackslash(fileName);
    // Whatever the server calls the file, it is written into the caller's folder and nowhere
    // else.
    const QString bare = bareFileName(fileName);
    if (bare.isEmpty()) {
        logLine("Refuse the RecvTask file name, filename = %s\r\n", fileName.constData());
        return FAXGATE_NO_SLOT;
    }
    // The first four bytes tell the server how the file will be fetched, 1 for FTP and 0 for
    // packets; the name follows at byte 4.
    QByteArray request(4 + kRemoteNameSize, '\0');
    putU32(request, 0, quint32(m_transferMode == 1 ? 1 : 0));
    putText(request, 4, kRemoteNameSize, fileName);
    TcpAnswer answer;
    if (exchange(REQ_RECV_MSGFILE, 1, PKT_ONLY, request, answer) != TcpChannel::TCP_SUCCESS) {
        logLine("Failed to Send Message REQ_RECV_MSGFILE\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    if (answer.isDropNotice()) {
        connectionLost();
        return FAXGATE_EXCHANGE_FAILED;
    }
    qint32 ready = 0;
    if (!answer.isData() || answer.logic.messageType != REQ_RECV_MSGFILE_ACK ||
        answerValue(answer, &ready) != FAXGATE_OK) {
        logLine("Receive non REQ_RECV_MSGFILE_ACK message\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    if (ready != 1) {
        logLine("Failed to Recv the RecvTask file, filename = %s\r\n", fileName.constData());
        return FAXGATE_EXCHANGE_FAILED;
    }
    // Created only after the server has the file ready, so a refusal leaves nothing on disk. From
    // here on each early return discards the temporary folder through the destructor.
    DownloadTarget target;
    if (!target.begin(localFolder, bare)) {
        logLine("Failed to create recv File,File Name = %s\r\n",
                qPrintable(QDir(localFolder).filePath(bare)));
        return FAXGATE_NO_SLOT;
    }
    QElapsedTimer clock;
    clock.start();
    if (m_transferMode == 1) {
        const bool fetched = ftpGet(kRecvFolder + namePart, target.tempPath());
        // The elapsed milliseconds are cut to whole seconds, so 2900 ms is logged as 2.
        logLine("Ftp Transmit file costtime = %d\r\n", int(clock.elapsed() / 1000));
        if (!fetched)
            return FAXGATE_UPLOAD_FAILED;
    } else {
        const int rc =
            downloadPackets(REQ_RECV_MSGFILEPACKET, REQ_RECV_MSGFILEPACKET_ACK,
                            "Failed to send REQ_RECV_MSGFILEPACKET Msg to Server\r\n", target);
        logLine("Tcp Transmit file costtime = %d\r\n", int(clock.elapsed() / 1000));
        if (rc != FAXGATE_OK)
            return rc;
    }
    if (!target.commit()) {
        logLine("Failed to create recv File,File Name = %s\r\n", qPrintable(target.finalPath()));
        return FAXGATE_NO_SLOT;
    }
    // The fax is already in the caller's folder, so problems with the removal are only logged and
    // the result stays FAXGATE_OK.
    if (exchange(REQ_REMOVE_SPECIFICFILE, 1, PKT_ONLY, nameField(kRecvFolder + namePart), answer) !=
        TcpChannel::TCP_SUCCESS)
        logLine("Failed to send REQ_REMOVE_SPECIFICFILE to Server\r\n");
    else if (!answer.isData())
        logLine("Received a Non PHY_MSG_SENDDATA Msg after send REQ_REMOVE_SPECIFICFILE,"
                "PhyMsgType = %d\r\n",
                int(answer.head.physicalType));
    else if (answer.logic.messageType != REQ_REMOVE_SPECIFICFILE_ACK)
        logLine("Recevied an unexpecxted Msg after send REQ_REMOVE_SPECIFICFILE,MsgType = %d\r\n",
                int(answer.logic.messageType));
    return FAXGATE_OK;
}

// Downloads one file of the client software. In FTP mode it is fetched directly from
// kClientFolder, without a request on the message channel; otherwise the server must first answer
// that the file is ready. Unlike fetchRecvFile(), it leaves the server's copy alone.
int FaxConnection::downloadClientFile(const QByteArray& fileName, const QString& localFolder)
{
    if (!isLoggedIn())
        return FAXGATE_EXCHANGE_FAILED;
    const QString bare = bareFileName(fileName);
    if (bare.isEmpty()) {
        logLine("Failed to create new client File,File Name = %s\r\n", fileName.constData());
        return FAXGATE_NO_SLOT;
    }
    DownloadTarget target;
    if (m_transferMode == 1) {
        if (!target.begin(localFolder, bare)) {
            logLine("Failed to create new client File,File Name = %s\r\n",
                    qPrintable(QDir(localFolder).filePath(bare)));
            return FAXGATE_NO_SLOT;
        }
        if (!ftpGet(kClientFolder + fileName, target.tempPath()))
            return FAXGATE_UPLOAD_FAILED;
        return target.commit() ? FAXGATE_OK : FAXGATE_NO_SLOT;
    }
    TcpAnswer answer;
    if (exchange(REQ_DOWNLOAD_NEWCLIENTFILE, 1, PKT_ONLY, nameField(fileName), answer) !=
        TcpChannel::TCP_SUCCESS) {
        logLine("Failed to Send Message REQ_DOWNLOAD_NEWCLIENTFILE\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    if (answer.isDropNotice()) {
        connectionLost();
        return FAXGATE_EXCHANGE_FAILED;
    }
    qint32 ready = 0;
    if (!answer.isData() || answer.logic.messageType != REQ_DOWNLOAD_NEWCLIENTFILE_ACK ||
        answerValue(answer, &ready) != FAXGATE_OK) {
        logLine("Receive non REQ_DOWNLOAD_NEWCLIENTFILE_ACK message\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    if (ready != 1) {
        logLine("Failed to download the new client file, filename = %s\r\n", fileName.constData());
        return FAXGATE_EXCHANGE_FAILED;
    }
    // Begun only after the server's consent, so a refused request creates no temporary folder.
    if (!target.begin(localFolder, bare)) {
        logLine("Failed to create new client File,File Name = %s\r\n",
                qPrintable(QDir(localFolder).filePath(bare)));
        return FAXGATE_NO_SLOT;
    }
    const int rc =
        downloadPackets(REQ_DOWNLOAD_NEWCLIENTPACKET, REQ_DOWNLOAD_NEWCLIENTPACKET_ACK,
                        "Failed to send REQ_DOWNLOAD_NEWCLIENTPACKET Msg to Server\r\n", target);
    if (rc != FAXGATE_OK)
        return rc;
    return target.commit() ? FAXGATE_OK : FAXGATE_NO_SLOT;
}

// ---- account and client software -----------------------------------------------------------

int FaxConnection::getUserInfo(UserInfo* info)
{
    if (!isLoggedIn())
        return FAXGATE_EXCHANGE_FAILED;
    // Cleared before the request, so after a failed exchange the caller sees zeros and no old
    // data. Without a login the structure is left untouched.
    std::memset(info, 0, sizeof *info);
    TcpAnswer answer;
    if (exchange(REQ_GET_USERINFO, 1, PKT_ONLY, {}, answer) != TcpChannel::TCP_SUCCESS) {
        logLine("Failed to send REQ_GET_USERINFO to Server\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    if (!answer.isData()) {
        logLine("Received a Non PHY_MSG_SENDDATA Msg after send REQ_GET_USERINFO\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    if (answer.logic.messageType != REQ_GET_USERINFO_ACK) {
        logLine("Recevied an unexpecxted Msg after send REQ_GET_USERINFO\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    // The size must match exactly, because the record is copied as one block into info->data and
    // the caller takes it apart.
    if (answer.data.size() != kUserInfoSize) {
        logLine("Receive a wrong REQ_GET_USERINFO_ACK Msg\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    std::memcpy(info->data, answer.data.constData(), kUserInfoSize);
    return FAXGATE_OK;
}

// Judges the answer to a change request: 1 for an answer that is not data, 2 for a wrong type or
// one too short for a value, 0 for a usable one. *rc is set only in the last case. It is no member
// and cannot log, so the callers write the messages for 1 and 2.
static int changeOutcome(const TcpAnswer& answer, quint32 ackType, int* rc)
{
    if (!answer.isData())
        return 1;
    if (answer.logic.messageType != ackType || answer.data.size() < 4)
        return 2;
    *rc = getI32(answer.data, 0) == 1 ? FAXGATE_OK : FAXGATE_CHANGE_REFUSED;
    return 0;
}

int FaxConnection::modifyPassword(const QByteArray& oldPassword, const QByteArray& newPassword)
{
    if (!isLoggedIn())
        return FAXGATE_EXCHANGE_FAILED;
    // Two fields of 21 bytes make up the 42: the old password at byte 0 and the new one at byte
    // 21.
    QByteArray record(42, '\0');
    putText(record, 0, 21, oldPassword);
    putText(record, 21, 21, newPassword);
    TcpAnswer answer;
    if (exchange(REQ_MODIFY_PASSWORD, 0, PKT_ONLY, record, answer) != TcpChannel::TCP_SUCCESS) {
        logLine("Failed to send REQ_MODIFY_PASSWORD Msg to Server\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    int rc = FAXGATE_EXCHANGE_FAILED;
    switch (changeOutcome(answer, REQ_MODIFY_PASSWORD_ACK, &rc)) {
    case 1:
        logLine("Received NON PHY_SEND_DATA message\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    case 2:
        logLine("Received unexpected message, MsgType = %d\r\n", int(answer.logic.messageType));
        return FAXGATE_EXCHANGE_FAILED;
    default:
        return rc;
    }
}

int FaxConnection::modifyUserSetting(const UserSetting& setting)
{
    if (!isLoggedIn())
        return FAXGATE_EXCHANGE_FAILED;
    // The 108 bytes are two 32-bit values at 0 and 4 and a text field of 100 bytes from byte 8 on.
    QByteArray record(108, '\0');
    putU32(record, 0, setting.value0);
    putU32(record, 4, setting.value4);
    putText(record, 8, 100, textOf(setting.text, sizeof setting.text));
    TcpAnswer answer;
    if (exchange(REQ_MODIFY_USERSETTING, 0, PKT_ONLY, record, answer) != TcpChannel::TCP_SUCCESS) {
        logLine("Failed to send REQ_MODIFY_USERSETTING Msg to Server\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    int rc = FAXGATE_EXCHANGE_FAILED;
    switch (changeOutcome(answer, REQ_MODIFY_USERSETTING_ACK, &rc)) {
    case 1:
        logLine("Received NON PHY_SEND_DATA message\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    case 2:
        logLine("Received unexpected message, MsgType = %d\r\n", int(answer.logic.messageType));
        return FAXGATE_EXCHANGE_FAILED;
    default:
        return rc;
    }
}

// Sends the client's version and returns the number the server answers with, unchanged; its
// meaning is left to the caller. Error codes come back through the same return value.
int FaxConnection::checkClientSoftware(const QByteArray& version, char* answerText)
{
    if (!isLoggedIn())
        return FAXGATE_EXCHANGE_FAILED;
    TcpAnswer answer;
    if (exchange(REQ_CLIENT_VERSION, 0, PKT_ONLY, nameField(version), answer) !=
        TcpChannel::TCP_SUCCESS) {
        logLine("Failed to send REQ_CLIENT_VERSION Msg to Server\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    if (!answer.isData()) {
        logLine("Received NON PHY_SEND_DATA message\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    // The answer is a text field of kRemoteNameSize bytes followed by a 32-bit value, so it needs
    // 4 bytes more than the field.
    if (answer.logic.messageType != REQ_CLIENT_VERSION_ACK ||
        answer.data.size() < kRemoteNameSize + 4) {
        logLine("Received unexpected message, MsgType = %d\r\n", int(answer.logic.messageType));
        return FAXGATE_EXCHANGE_FAILED;
    }
    // answerText may be null; otherwise it must hold kRemoteNameSize bytes. The text is read with
    // one byte less than that, so the last zero from the memset stays as its end.
    if (answerText) {
        std::memset(answerText, 0, kRemoteNameSize);
        const QByteArray text = getText(answer.data, 0, kRemoteNameSize - 1);
        std::memcpy(answerText, text.constData(), size_t(text.size()));
    }
    return getI32(answer.data, kRemoteNameSize);
}

// Returns how many names were added, or an error code. The names are appended, so entries already
// in the list stay.
int FaxConnection::queryClientFiles(QStringList* names)
{
    if (!isLoggedIn())
        return FAXGATE_EXCHANGE_FAILED;
    TcpAnswer answer;
    if (exchange(REQ_DOWNLOAD_NEWCLIENT, 0, PKT_ONLY, {}, answer) != TcpChannel::TCP_SUCCESS) {
        logLine("Failed to send REQ_DOWNLOAD_NEWCLIENT Msg to Server\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    if (!answer.isData()) {
        logLine("Received NON PHY_SEND_DATA message\r\n");
        return FAXGATE_EXCHANGE_FAILED;
    }
    qint32 announced = 0;
    if (answer.logic.messageType != REQ_DOWNLOAD_NEWCLIENT_ACK ||
        answerValue(answer, &announced) != FAXGATE_OK) {
        logLine("Received unexpected message, MsgType = %d\r\n", int(answer.logic.messageType));
        return FAXGATE_EXCHANGE_FAILED;
    }
    // answerValue() has made sure of at least 4 bytes, so the difference is not negative. The
    // division drops an incomplete entry at the end.
    const int present = int((answer.data.size() - 4) / kClientFileNameSize);
    // The announced count is not taken at its word: with 5 announced but only 3 entries in the
    // data, at most 3 are read, and a negative count becomes 0. This keeps the loop inside the
    // answer.
    const int count = std::clamp(announced, 0, std::min(kMaxClientFiles, present));
    for (int i = 0; i < count; ++i)
        names->append(QString::fromUtf8(
            getText(answer.data, 4 + i * kClientFileNameSize, kClientFileNameSize)));
    return count;
}

} // namespace faxgate
