/*
 * Runs dovecot as a child process and gives it mail by writing files straight into its Maildir.
 * start() creates the mailbox folders, hands them to the mail user, picks a port, writes the
 * configuration and then polls until the server greets. usersForThisRun() supplies the accounts
 * for both the configuration and the chown calls, which have to agree or the server cannot open
 * its mailbox. addMessage() needs the folders that start() made, and uids() reads those folders
 * without asking the server.
 */
#include "DovecotPop3.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

const char* const kProgram = "/usr/sbin/dovecot";

// Dovecot runs its login and mail processes as users of its own and refuses root for them;
// when the test runs as root those are the users the package made.
struct Users
{
    QString internal; // the server's own processes
    QString login;    // the login processes
    uint uid = 0;     // the mail processes
    uint gid = 0;
};

// An ordinary user cannot switch to other accounts, so all roles then fall to the user running the
// test. Only root gets the separate accounts.
Users usersForThisRun()
{
    Users users;
    if (geteuid() != 0) {
        // getpwuid returns a pointer into storage that later calls reuse, so the name is copied
        // into a QString at once.
        const passwd* self = getpwuid(geteuid());
        users.internal = users.login = QString::fromLocal8Bit(self ? self->pw_name : "");
        users.uid = geteuid();
        users.gid = getegid();
        return users;
    }
    users.internal = QStringLiteral("dovecot");
    users.login = QStringLiteral("dovenull");
    if (const passwd* own = getpwnam("dovecot")) {
        users.uid = own->pw_uid;
        users.gid = own->pw_gid;
    }
    return users;
}

// Listening on port 0 makes the system choose an unused port. The probe closes on return, which
// leaves the number for dovecot to bind; 0 means that none was found.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// A POP3 server speaks first, so its "+OK" line proves that a login process is serving, which an
// accepted connection alone would not. One call can take about 2.5 seconds: 500 ms to connect and
// 2 s for the greeting.
bool answers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(500))
        return false;
    return socket.waitForReadyRead(2000) && socket.readLine().startsWith("+OK");
}

} // namespace

DovecotPop3::DovecotPop3(const QString& user, const QString& password)
    : m_user(user), m_password(password)
{
}

DovecotPop3::~DovecotPop3()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // terminate() sends SIGTERM, which lets dovecot shut down its own child processes; kill() is
    // the fallback after 10 seconds. This happens before the members are destroyed, so the server
    // is stopped before its folder is removed.
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString DovecotPop3::program()
{
    return QFileInfo::exists(QString::fromLatin1(kProgram)) ? QString::fromLatin1(kProgram)
                                                            : QString();
}

QString DovecotPop3::maildir() const
{
    return m_dir.filePath(QStringLiteral("mail/Maildir"));
}

bool DovecotPop3::writeConfig(QString* error)
{
    const Users users = usersForThisRun();
    const QString base = m_dir.path();
    // The first arg() call fills %1 to %4 in one pass, and each later call takes the lowest number
    // left: uid, gid, port. %f and %u have no digit and so reach dovecot intact; %f makes the
    // Maildir file name the message's unique id. first_valid_uid = 0 admits system accounts as
    // mail users, and port 0 switches the pop3s listener off.
    const QString config = QStringLiteral(R"(base_dir = %1/run
state_dir = %1/state
protocols = pop3
listen = 127.0.0.1
ssl = no
disable_plaintext_auth = no
auth_mechanisms = plain login
log_path = %1/dovecot.log
default_internal_user = %2
default_internal_group = %2
default_login_user = %3
first_valid_uid = 0
mail_location = maildir:%4
pop3_uidl_format = %f
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u %1/passwd
}
userdb {
  driver = static
  args = uid=%5 gid=%6 home=%1/mail
}
service pop3-login {
  inet_listener pop3 {
    port = %7
  }
  inet_listener pop3s {
    port = 0
  }
}
service stats {
  unix_listener stats-reader {
    user = %2
  }
  unix_listener stats-writer {
    user = %2
  }
}
)")
                               .arg(base, users.internal, users.login, maildir())
                               .arg(users.uid)
                               .arg(users.gid)
                               .arg(m_port);
    QFile file(m_dir.filePath(QStringLiteral("dovecot.conf")));
    QFile passwd(m_dir.filePath(QStringLiteral("passwd")));
    if (!file.open(QIODevice::WriteOnly) || !passwd.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write the configuration");
        return false;
    }
    file.write(config.toUtf8());
    // User "anna" with password "pw" gives the line "anna:{PLAIN}pw". Fields are split at colons,
    // so neither value may contain one. Both files are closed on return, before start() launches
    // the server.
    passwd.write((m_user + QStringLiteral(":{PLAIN}") + m_password + QLatin1Char('\n')).toUtf8());
    return true;
}

bool DovecotPop3::start(QString* error)
{
    if (program().isEmpty()) {
        *error = QStringLiteral("dovecot is not installed");
        return false;
    }
    const Users users = usersForThisRun();
    for (const char* sub : {"new", "cur", "tmp"})
        QDir().mkpath(maildir() + QLatin1Char('/') + QLatin1String(sub));
    // The server's own users must reach the folder and own the mailbox.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                            QFile::ExeGroup);
    // chown does not descend into folders, so each level is named. A failure counts only for root,
    // since an ordinary user already owns what mkpath created.
    for (const QString& path :
         {m_dir.filePath(QStringLiteral("mail")), maildir(), maildir() + QStringLiteral("/new"),
          maildir() + QStringLiteral("/cur"), maildir() + QStringLiteral("/tmp")}) {
        if (chown(QFile::encodeName(path).constData(), users.uid, users.gid) != 0 &&
            geteuid() == 0) {
            *error = QStringLiteral("cannot hand the mailbox to the server");
            return false;
        }
    }
    // The port has to be known before writeConfig(), which writes m_port into the file.
    m_port = freePort();
    if (m_port == 0 || !writeConfig(error))
        return false;
    // Merging the channels lets the readAll() in the failure message return error output as well.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // -F keeps dovecot in the foreground. Otherwise it would detach, and state() and terminate()
    // would no longer refer to the running server.
    m_process.start(program(), {QStringLiteral("-F"), QStringLiteral("-c"),
                                m_dir.filePath(QStringLiteral("dovecot.conf"))});
    if (!m_process.waitForStarted(5000)) {
        *error = m_process.errorString();
        return false;
    }
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (answers(m_port))
            return true;
        // A server that has already exited will not answer any more, so the rest of the 20 seconds
        // is not waited out.
        if (m_process.state() == QProcess::NotRunning)
            break;
        QThread::msleep(100);
    }
    QFile log(m_dir.filePath(QStringLiteral("dovecot.log")));
    log.open(QIODevice::ReadOnly);
    *error = QStringLiteral("dovecot did not answer: ") + QString::fromUtf8(m_process.readAll()) +
             QString::fromUtf8(log.readAll());
    return false;
}

void DovecotPop3::addMessage(const QString& uid, const QByteArray& text)
{
    // The uid becomes the file name, so adding the same uid again replaces the earlier file while
    // it is still in "new".
    QFile file(maildir() + QStringLiteral("/new/") + uid);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    file.close();
    const Users users = usersForThisRun();
    if (chown(QFile::encodeName(file.fileName()).constData(), users.uid, users.gid) != 0)
        qWarning("cannot hand %s to the server", qPrintable(file.fileName()));
}

// Once the server has seen a message it moves it from "new" to "cur" and may append flags after a
// colon. Both folders are therefore read and the name is cut there: "m1:2,S" gives "m1". Sorting
// makes the result independent of which folder a message is in.
QStringList DovecotPop3::uids() const
{
    QStringList ids;
    for (const char* sub : {"new", "cur"}) {
        const QDir folder(maildir() + QLatin1Char('/') + QLatin1String(sub));
        for (const QString& name : folder.entryList(QDir::Files))
            ids.append(name.section(QLatin1Char(':'), 0, 0));
    }
    ids.sort();
    return ids;
}
