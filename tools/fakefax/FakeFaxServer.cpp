/*
 * Plays the server side of a fax protocol over sockets, with scripted results and a record of what
 * clients sent. start() runs an accept thread that gives each connection its own serve() thread;
 * serve() does the handshake, parses requests, passes them to answer() and writes the reply.
 * answer() tries the silent type, then the hook, then protocolAnswer(), which keeps jobs, files
 * and lists in memory. Setters, getters and session threads share that state under m_mutex, while
 * each Session belongs to one thread. stop() ends the threads in a fixed order before it closes
 * the sockets.
 */
#include "FakeFaxServer.h"

#include "FakeFtpServer.h"
#include "FakeSocket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <sys/socket.h>
#include <unistd.h>

namespace fakefax {

namespace {

// The fake keeps its own little-endian coding, apart from the client's, so that the two
// check each other.
void put32(QByteArray& b, int offset, quint32 v)
{
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01. The caller must supply a buffer of
    // at least offset + 4 bytes.
    for (int i = 0; i < 4; ++i)
        b[offset + i] = char((v >> (8 * i)) & 0xff);
}

quint32 get32(const QByteArray& b, int offset)
{
    // A field that does not fit in the data reads as 0, so short requests need no length check in
    // the callers.
    if (offset + 4 > b.size())
        return 0;
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(b[offset + i]);
    return v;
}

// Reads a fixed-width text field up to its first zero byte. Without a zero the whole width counts,
// and an offset past the end gives an empty text.
QByteArray text(const QByteArray& b, int offset, int width)
{
    const QByteArray field = b.mid(offset, width);
    const qsizetype zero = field.indexOf('\0');
    return zero < 0 ? field : field.left(zero);
}

// Builds a zero-padded field whose last byte stays zero: with width 16, a 20-byte value is cut to
// 15 bytes.
QByteArray field(const QByteArray& value, int width)
{
    QByteArray f(width, '\0');
    for (int i = 0; i < std::min<int>(value.size(), width - 1); ++i)
        f[i] = value[i];
    return f;
}

// Drops the folders, so "RecvFax\a.tif" becomes "a.tif"; a name without a backslash is returned
// whole.
QByteArray namePart(const QByteArray& name)
{
    const qsizetype slash = name.lastIndexOf('\\');
    return slash < 0 ? name : name.mid(slash + 1);
}

// Position 2 with filler "xy" turns "user" into "usxyer". A position below 0 or past the end
// leaves the value as it is.
QByteArray insertFiller(const QByteArray& value, qint32 position, const QByteArray& filler)
{
    if (position < 0 || position > value.size())
        return value;
    return value.left(position) + filler + value.mid(position);
}

} // namespace

// Only plain names below the store folder.
static void writeStoreCopy(const QString& folder, const QByteArray& remoteName,
                           const QByteArray& content)
{
    if (folder.isEmpty())
        return;
    QString relative = QString::fromUtf8(remoteName).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Skipping empty parts drops leading and doubled separators, which keeps the path relative to
    // the folder. A ".." part means no copy is written.
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return;
    const QString path = QDir(folder).filePath(parts.join(QLatin1Char('/')));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (out.open(QIODevice::WriteOnly))
        out.write(content);
}

Reply Reply::message(quint32 type, const QByteArray& data, quint8 position)
{
    Reply r;
    r.type = type;
    r.data = data;
    r.position = position;
    return r;
}

Reply Reply::value(quint32 type, qint32 v)
{
    QByteArray b(4, '\0');
    put32(b, 0, quint32(v));
    return message(type, b);
}

Reply Reply::bare(quint32 physicalType)
{
    Reply r;
    r.kind = Bare;
    r.physicalType = physicalType;
    return r;
}

Reply Reply::silence()
{
    Reply r;
    r.kind = Silence;
    return r;
}

Reply Reply::close()
{
    Reply r;
    r.kind = Close;
    return r;
}

Reply Reply::rawBytes(const QByteArray& bytes)
{
    Reply r;
    r.kind = Raw;
    r.raw = bytes;
    return r;
}

// State of one connection, held on the stack of serve() and gone when it returns. job is an index
// into m_jobs, or -1 before the first type 3 request; it stays valid because jobs are only ever
// appended. pending and download are copies, so later changes to the server's lists and files do
// not disturb a transfer under way.
struct FakeFaxServer::Session
{
    int connection = 0;
    QByteArray user;
    bool loggedIn = false;
    QByteArray uploadName;
    QByteArray uploadData;
    int job = -1;
    bool ackedLastPacket = false;
    QList<QByteArray> pending;
    QByteArray download;
    qsizetype downloadOffset = 0;
};

FakeFaxServer::FakeFaxServer()
{
    m_userInfo = QByteArray(336, '\0');
    // The default record counts from 0 to 250 and starts over: byte 251 is 0 again and the last
    // one, byte 335, is 84.
    for (int i = 0; i < m_userInfo.size(); ++i)
        m_userInfo[i] = char(i % 251);
}

FakeFaxServer::~FakeFaxServer()
{
    stop();
}

bool FakeFaxServer::start(quint16 port)
{
    m_listen = listenLoopback(port, &m_port);
    if (m_listen < 0)
        return false;
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

// A second call, or a call without a listening socket, returns at once. The accept thread is
// joined first, so no new session can be added once the list below is taken.
void FakeFaxServer::stop()
{
    if (m_listen < 0 || m_stopping.exchange(true))
        return;
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::vector<std::thread> sessions;
    {
        std::lock_guard lock(m_mutex);
        // Shutting the sockets down wakes sessions that are blocked reading or writing, so that
        // the joins can finish.
        for (const int s : m_sockets)
            ::shutdown(s, SHUT_RDWR);
        sessions.swap(m_sessions);
    }
    // Joined without the lock, because serve() takes m_mutex on its way out and would otherwise
    // never end.
    for (auto& t : sessions)
        t.join();
    for (const int s : m_sockets)
        ::close(s);
    m_sockets.clear();
    closeSocket(m_listen);
    m_listen = -1;
    if (m_ftp)
        m_ftp->stop();
}

void FakeFaxServer::log(const QString& line)
{
    if (onLog)
        onLog(line);
}

// ---- script ----

void FakeFaxServer::addAccount(const QByteArray& user, const QByteArray& password)
{
    std::lock_guard lock(m_mutex);
    m_accounts.insert(user, password);
}

void FakeFaxServer::setForcedAuthResult(std::optional<qint32> result)
{
    std::lock_guard lock(m_mutex);
    m_forcedAuth = result;
}

void FakeFaxServer::setConnectAnswerType(quint32 physicalType)
{
    std::lock_guard lock(m_mutex);
    m_connectAnswerType = physicalType;
}

void FakeFaxServer::setLinkId(quint16 linkId)
{
    std::lock_guard lock(m_mutex);
    m_linkId = linkId;
}

void FakeFaxServer::setSplitWrites(int chunkBytes)
{
    std::lock_guard lock(m_mutex);
    m_splitChunk = chunkBytes;
}

void FakeFaxServer::setSilentOn(std::optional<quint32> type)
{
    std::lock_guard lock(m_mutex);
    m_silentOn = type;
}

void FakeFaxServer::setHook(Hook hook)
{
    std::lock_guard lock(m_mutex);
    m_hook = std::move(hook);
}

void FakeFaxServer::setResultTasks(const QList<QByteArray>& records, int perAnswer)
{
    std::lock_guard lock(m_mutex);
    m_resultTasks = records;
    // At least one record per answer; with 0, nextListPage() would take nothing from the list and
    // never report its end.
    m_resultsPerAnswer = std::max(1, perAnswer);
}

// Adds a 284-byte list record, with its number at offset 0 and the name in the 120 bytes from 164,
// and the content it refers to. The content is filed under "RecvFax\" plus the bare name, the same
// key that request type 80 builds, so the folder a client puts before the name makes no difference
// there.
void FakeFaxServer::addReceivedFax(const QByteArray& serverFileName, const QByteArray& content)
{
    std::lock_guard lock(m_mutex);
    QByteArray record(284, '\0');
    put32(record, 0, quint32(m_recvRecords.size() + 1));
    const QByteArray name = field(serverFileName, 120);
    record.replace(164, 120, name);
    m_recvRecords.append(record);
    m_files.insert("RecvFax\\" + namePart(serverFileName), content);
}

void FakeFaxServer::setDownloadBlockSize(int bytes)
{
    std::lock_guard lock(m_mutex);
    // A block of 0 bytes would never move the download offset forward.
    m_blockSize = std::max(1, bytes);
}

void FakeFaxServer::addClientFile(const QByteArray& name, const QByteArray& content)
{
    std::lock_guard lock(m_mutex);
    m_clientFiles.append(name);
    m_files.insert("ClientFile\\" + name, content);
}

void FakeFaxServer::setClientVersionAnswer(const QByteArray& text, qint32 result)
{
    std::lock_guard lock(m_mutex);
    m_versionText = text;
    m_versionResult = result;
}

void FakeFaxServer::setBeginSendResult(qint32 result)
{
    std::lock_guard lock(m_mutex);
    m_beginSendResult = result;
}

void FakeFaxServer::setRecipientMode(RecipientMode mode)
{
    std::lock_guard lock(m_mutex);
    m_recipientMode = mode;
}

void FakeFaxServer::setCancelCount(qint32 count)
{
    std::lock_guard lock(m_mutex);
    m_cancelCount = count;
}

void FakeFaxServer::setUserInfo(const QByteArray& record)
{
    std::lock_guard lock(m_mutex);
    m_userInfo = record;
}

// The FTP server gets the plain user name and password; the filler is applied only in the answer
// to request type 25. Its two callbacks work on the same m_files map, so a file uploaded by FTP
// can be read with file().
bool FakeFaxServer::startFtp(const QByteArray& user, const QByteArray& password,
                             qint32 fillerPosition, const QByteArray& filler)
{
    {
        std::lock_guard lock(m_mutex);
        m_ftpUser = user;
        m_ftpPassword = password;
        m_fillerPosition = fillerPosition;
        m_filler = filler;
    }
    m_ftp = std::make_unique<FakeFtpServer>(
        user, password, [this](const QByteArray& n, const QByteArray& c) { storeFile(n, c); },
        [this](const QByteArray& n) { return lookupFile(n); });
    return m_ftp->start();
}

quint16 FakeFaxServer::ftpPort() const
{
    return m_ftp ? m_ftp->port() : 0;
}

void FakeFaxServer::setStoreFolder(const QString& folder)
{
    std::lock_guard lock(m_mutex);
    m_storeFolder = folder;
}

// ---- observations ----

QList<Message> FakeFaxServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QList<quint32> FakeFaxServer::requestTypes() const
{
    QList<quint32> types;
    // requests() returns a copy made under the lock, so the loop itself runs without it.
    for (const Message& m : requests())
        types.append(m.type);
    return types;
}

void FakeFaxServer::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

// A missing file and an empty one both give an empty array here; lookupFile() tells them apart.
QByteArray FakeFaxServer::file(const QByteArray& remoteName) const
{
    return lookupFile(remoteName).value_or(QByteArray());
}

QList<QByteArray> FakeFaxServer::fileNames() const
{
    std::lock_guard lock(m_mutex);
    return m_files.keys();
}

QList<Job> FakeFaxServer::jobs() const
{
    std::lock_guard lock(m_mutex);
    return m_jobs;
}

QList<QByteArray> FakeFaxServer::removedFiles() const
{
    std::lock_guard lock(m_mutex);
    return m_removed;
}

QByteArray FakeFaxServer::lastUserSetting() const
{
    std::lock_guard lock(m_mutex);
    return m_userSetting;
}

QByteArray FakeFaxServer::passwordOf(const QByteArray& user) const
{
    std::lock_guard lock(m_mutex);
    return m_accounts.value(user);
}

// Stores the content under its full remote name, replacing an earlier file of that name. The
// folder copy and the log call happen while m_mutex is held.
void FakeFaxServer::storeFile(const QByteArray& remoteName, const QByteArray& content)
{
    std::lock_guard lock(m_mutex);
    m_files.insert(remoteName, content);
    writeStoreCopy(m_storeFolder, remoteName, content);
    log(QStringLiteral("stored %1 (%2 bytes)")
            .arg(QString::fromUtf8(remoteName))
            .arg(content.size()));
}

std::optional<QByteArray> FakeFaxServer::lookupFile(const QByteArray& remoteName) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_files.constFind(remoteName);
    if (it == m_files.cend())
        return std::nullopt;
    return *it;
}

// ---- serving ----

void FakeFaxServer::acceptLoop()
{
    int next = 0;
    while (!m_stopping.load()) {
        const int s = acceptOne(m_listen, 100, m_stopping);
        if (s < 0)
            continue;
        ++m_accepted;
        // Held while the thread is created, so socket and session are registered together as far
        // as stop() can see; the new thread waits at its first lock until then.
        std::lock_guard lock(m_mutex);
        m_sockets.push_back(s);
        const int connection = next++;
        m_sessions.emplace_back([this, s, connection] { serve(s, connection); });
    }
}

bool FakeFaxServer::writeBytes(int socket, const QByteArray& bytes)
{
    int chunk;
    {
        // The setting is copied so that the lock is not held during the writes and pauses.
        std::lock_guard lock(m_mutex);
        chunk = m_splitChunk;
    }
    if (chunk <= 0)
        return writeAll(socket, bytes.constData(), bytes.size());
    // Sends the bytes in pieces with a pause after each, so a client must cope with partial reads:
    // 28 bytes with a chunk of 10 go out as 10, 10 and 8.
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        if (!writeAll(socket, bytes.constData() + at,
                      std::min<qsizetype>(chunk, bytes.size() - at)))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    return true;
}

// Returns whether the connection may go on. Silence sends nothing but returns true, so the client
// is left waiting on an open connection; Close and failed writes return false, which ends the loop
// in serve().
bool FakeFaxServer::writeReply(int socket, const Reply& r, quint32 linkId)
{
    QByteArray out;
    switch (r.kind) {
    case Reply::Silence:
        return true;
    case Reply::Close:
        ::shutdown(socket, SHUT_RDWR);
        return false;
    case Reply::Raw:
        return writeBytes(socket, r.raw);
    case Reply::Bare:
        out = QByteArray(12, '\0');
        put32(out, 0, linkId);
        put32(out, 4, r.physicalType);
        return writeBytes(socket, out);
    case Reply::Data:
        // A 12-byte physical header and a 16-byte logical one, followed by the data. The length at
        // offset 8 counts everything after the first 12 bytes: a 4-byte value gives 20, and 32
        // bytes on the wire.
        out = QByteArray(28, '\0');
        put32(out, 0, linkId);
        put32(out, 4, r.physicalType);
        put32(out, 8, quint32(16 + r.data.size()));
        out[14] = char(r.endFlag);
        out[15] = char(r.position);
        put32(out, 20, r.type);
        put32(out, 24, quint32(r.data.size()));
        return writeBytes(socket, out + r.data);
    }
    return false;
}

void FakeFaxServer::serve(int socket, int connection)
{
    Session session;
    session.connection = connection;
    char head[12];
    quint32 answerType;
    quint16 linkId;
    {
        // Read once per connection, so changing the link id or the connect answer affects only
        // connections served afterwards.
        std::lock_guard lock(m_mutex);
        answerType = m_connectAnswerType;
        linkId = m_linkId;
    }
    // The first 12 bytes must carry physical type 1; otherwise nothing is answered and the
    // connection ends below.
    if (readExact(socket, head, 12, m_stopping) && get32(QByteArray(head, 12), 4) == 1) {
        QByteArray accept(12, '\0');
        put32(accept, 0, linkId);
        put32(accept, 4, answerType);
        // Only answer type 2 opens the request loop. Any other scripted type is still sent, then
        // the connection ends.
        const bool linked = writeBytes(socket, accept) && answerType == 2;
        log(QStringLiteral("connection %1: handshake, answered type %2")
                .arg(connection)
                .arg(answerType));
        while (linked) {
            if (!readExact(socket, head, 12, m_stopping))
                break;
            const QByteArray h(head, 12);
            Message m;
            m.connection = connection;
            m.linkId = get32(h, 0);
            m.physicalType = get32(h, 4);
            const qint32 length = qint32(get32(h, 8));
            // A length of 0, or one that is negative as a signed number, means there is no logical
            // part; the message keeps its default type and data.
            if (length > 0) {
                char logic[16];
                // Checked before the resize below: a length under 16 cannot hold the logical
                // header, and data is limited to 1 MiB.
                if (length < 16 || length > 16 + 1024 * 1024 ||
                    !readExact(socket, logic, 16, m_stopping))
                    break;
                const QByteArray l(logic, 16);
                m.endFlag = quint8(l[2]);
                m.position = quint8(l[3]);
                m.type = get32(l, 8);
                m.data.resize(length - 16);
                if (!m.data.isEmpty() &&
                    !readExact(socket, m.data.data(), int(m.data.size()), m_stopping))
                    break;
            }
            {
                // Recorded before it is answered, so requests() also shows those that are met with
                // silence or handled by the hook.
                std::lock_guard lock(m_mutex);
                m_requests.append(m);
            }
            log(QStringLiteral("connection %1: request type %2, position %3, %4 bytes")
                    .arg(connection)
                    .arg(m.type)
                    .arg(m.position)
                    .arg(m.data.size()));
            const std::optional<Reply> reply = answer(session, m);
            // No reply at all keeps the connection open, just as Reply::Silence does.
            if (reply && !writeReply(socket, *reply, linkId))
                break;
        }
    }
    // Gives up the login so that the same user can log in again. The socket is only shut down
    // here; stop() closes it, so its descriptor number cannot be reused while m_sockets still
    // lists it.
    std::lock_guard lock(m_mutex);
    if (session.loggedIn)
        m_loggedIn.removeOne(session.user);
    ::shutdown(socket, SHUT_RDWR);
}

std::optional<Reply> FakeFaxServer::answer(Session& s, const Message& m)
{
    Hook hook;
    {
        std::lock_guard lock(m_mutex);
        if (m_silentOn && *m_silentOn == m.type)
            return std::nullopt;
        hook = m_hook;
    }
    // A copy of the hook is called without m_mutex, so it may use the server's setters and
    // getters. If it returns nothing, the normal protocol answer follows.
    if (hook) {
        if (std::optional<Reply> scripted = hook(m))
            return scripted;
    }
    std::lock_guard lock(m_mutex);
    return protocolAnswer(s, m);
}

// Both login forms have the password at offset 17, but the user field is 17 bytes wide in the
// extended form and 12 in the other. A forced result comes before the account check, so a forced 0
// logs in even an unknown user. Otherwise -1 means a wrong user or password and -2 a user who is
// already logged in.
Reply FakeFaxServer::login(Session& s, const Message& m, bool extended)
{
    const QByteArray user = extended ? text(m.data, 0, 17) : text(m.data, 0, 12);
    const QByteArray password = text(m.data, 17, 21);
    qint32 result;
    if (m_forcedAuth)
        result = *m_forcedAuth;
    else if (!m_accounts.contains(user) || m_accounts.value(user) != password)
        result = -1;
    else if (m_loggedIn.contains(user))
        result = -2;
    else
        result = 0;
    // A session enters its user at most once, which matches the single removeOne() at the end of
    // serve().
    if (result == 0 && !s.loggedIn) {
        s.loggedIn = true;
        s.user = user;
        m_loggedIn.append(user);
    }
    return Reply::value(extended ? 30 : 2, result);
}

// Position 1 says more pages follow, 2 marks the last. Five received faxes come as four records
// with position 1, then one with 2; an empty list gives one empty page with 2.
Reply FakeFaxServer::nextListPage(Session& s, bool received)
{
    const int per = received ? 4 : m_resultsPerAnswer;
    QByteArray page;
    for (int i = 0; i < per && !s.pending.isEmpty(); ++i)
        page += s.pending.takeFirst();
    return Reply::message(received ? 67 : 22, page, s.pending.isEmpty() ? 2 : 1);
}

// Works like the list pages: 10 bytes with a block size of 4 come as 4, 4 and 2 bytes, with
// positions 1, 1 and 2. An empty file gives one empty block marked 2.
Reply FakeFaxServer::nextDownloadBlock(Session& s, quint32 ackType)
{
    const QByteArray block = s.download.mid(s.downloadOffset, m_blockSize);
    s.downloadOffset += block.size();
    return Reply::message(ackType, block, s.downloadOffset >= s.download.size() ? 2 : 1);
}

// The caller must hold m_mutex, which is why the cases use m_files directly instead of
// lookupFile(), which takes the lock itself. Until the session has logged in, every request other
// than the two login types gets a bare header of type 10.
Reply FakeFaxServer::protocolAnswer(Session& s, const Message& m)
{
    if (m.type == 1 || m.type == 29)
        return login(s, m, m.type == 29);
    if (!s.loggedIn)
        return Reply::bare(10);
    switch (m.type) {
    // The filler goes in before the value is cut to its field, so it uses up part of the 39 usable
    // bytes. The port is 0 while no FTP server exists.
    case 25: { // FTP access data, user name and password with the filler inserted
        QByteArray r(104, '\0');
        put32(r, 0, quint32(m_fillerPosition));
        r.replace(4, 16, field(m_filler, 16));
        r.replace(20, 40, field(insertFiller(m_ftpUser, m_fillerPosition, m_filler), 40));
        r.replace(60, 40, field(insertFiller(m_ftpPassword, m_fillerPosition, m_filler), 40));
        put32(r, 100, m_ftp ? m_ftp->port() : 0);
        return Reply::message(26, r);
    }
    case 112:
        return Reply::message(113, m_userInfo);
    case 3: {
        Job job;
        // The number is padded to six digits: counter 12 gives "J000012".
        job.jobNumber = "J" + QByteArray::number(m_nextJob++).rightJustified(6, '0');
        m_jobs.append(job);
        s.job = int(m_jobs.size() - 1);
        s.ackedLastPacket = false;
        return Reply::message(4, field(job.jobNumber, 16));
    }
    case 48:
        s.uploadName = text(m.data, 0, 120);
        s.uploadData.clear();
        return Reply::message(49, {});
    case 50:
        s.uploadData += m.data;
        // The file appears in m_files only with the packet at position 2; until then the parts
        // collect in the session.
        if (m.position == 2) {
            m_files.insert(s.uploadName, s.uploadData);
            writeStoreCopy(m_storeFolder, s.uploadName, s.uploadData);
        }
        return Reply::message(51, {});
    case 5:
        // Without a job the record is dropped, but the client still gets the scripted result.
        if (s.job >= 0)
            m_jobs[s.job].record = m.data;
        return Reply::value(6, m_beginSendResult);
    case 7:
    // Both recipient request types follow the same steps and differ only in their three answer
    // types. Positions 0 and 1 are simply acknowledged; for other positions the recipient mode
    // decides.
    case 35: {
        const quint32 ack = m.type == 7 ? 8 : 36;
        const quint32 done = m.type == 7 ? 9 : 37;
        const quint32 nak = m.type == 7 ? 16 : 38;
        if (s.job >= 0) {
            m_jobs[s.job].recipients += m.data;
            m_jobs[s.job].recipientPackets.append(m);
        }
        if (m.position == 0 || m.position == 1)
            return Reply::message(ack, {});
        switch (m_recipientMode) {
        case RecipientMode::Done:
            return Reply::message(done, {});
        case RecipientMode::Nak:
            return Reply::message(nak, {});
        case RecipientMode::AckThenDone:
            // The first final packet of a job is only acknowledged and its repeat is answered as
            // done. Request type 3 resets the flag for the next job.
            if (!s.ackedLastPacket) {
                s.ackedLastPacket = true;
                return Reply::message(ack, {});
            }
            return Reply::message(done, {});
        case RecipientMode::AckForever:
            return Reply::message(ack, {});
        }
        return Reply::message(done, {});
    }
    case 33:
        return Reply::value(34, m_cancelCount);
    case 27: {
        const QByteArray name = text(m.data, 0, 120);
        m_removed.append(name);
        m_files.remove(name);
        const QByteArray part = namePart(name);
        // The file is removed by its full name, but list records go by the bare name, whatever
        // folder they carry. Stepping i back after a removal keeps the record that moved up from
        // being skipped.
        for (qsizetype i = 0; i < m_recvRecords.size(); ++i) {
            if (namePart(text(m_recvRecords[i], 164, 120)) == part)
                m_recvRecords.removeAt(i--);
        }
        return Reply::message(28, {});
    }
    case 19:
        // Result and received-fax lists share pending, so starting one replaces what was left of
        // the other. Paging uses up only this copy; m_resultTasks stays until request type 23.
        s.pending = m_resultTasks;
        return Reply::value(20, qint32(s.pending.size()));
    case 21:
        return nextListPage(s, false);
    case 23:
        m_resultTasks.clear(); // delivered
        return Reply::message(24, {});
    case 64:
        s.pending = m_recvRecords;
        return Reply::value(65, qint32(s.pending.size()));
    case 66:
        return nextListPage(s, true);
    case 68:
        return Reply::message(69, {});
    case 80: {
        const auto it = m_files.constFind("RecvFax\\" + namePart(text(m.data, 4, 120)));
        if (it == m_files.cend())
            return Reply::value(81, 0);
        // Value 1 means the download is ready from its first byte; after a 0 the session keeps its
        // previous download.
        s.download = *it;
        s.downloadOffset = 0;
        return Reply::value(81, 1);
    }
    case 82:
        return nextDownloadBlock(s, 83);
    case 96: {
        QByteArray r = field(m_versionText, 120) + QByteArray(4, '\0');
        put32(r, 120, quint32(m_versionResult));
        return Reply::message(97, r);
    }
    case 98: {
        // A count followed by 48 bytes per name: two files make 100 bytes.
        QByteArray r(4, '\0');
        put32(r, 0, quint32(m_clientFiles.size()));
        for (const QByteArray& name : m_clientFiles)
            r += field(name, 48);
        return Reply::message(99, r);
    }
    case 100: {
        const auto it = m_files.constFind("ClientFile\\" + text(m.data, 0, 120));
        if (it == m_files.cend())
            return Reply::value(101, 0);
        s.download = *it;
        s.downloadOffset = 0;
        return Reply::value(101, 1);
    }
    case 102:
        return nextDownloadBlock(s, 103);
    case 114: {
        // Old password in the first 21 bytes, new one in the next 21. The account is the session's
        // own user, not one named in the request.
        const QByteArray oldPassword = text(m.data, 0, 21);
        if (m_accounts.value(s.user) != oldPassword)
            return Reply::value(115, 0);
        m_accounts[s.user] = text(m.data, 21, 21);
        return Reply::value(115, 1);
    }
    case 116:
        m_userSetting = m.data;
        return Reply::value(117, 1);
    default:
        // Other types get an empty answer numbered one higher, the pattern of most pairs above: 40
        // is answered with 41.
        return Reply::message(m.type + 1, {});
    }
}

} // namespace fakefax
