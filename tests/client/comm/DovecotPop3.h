#pragma once

// A real POP3 server for the tests: Debian's dovecot, started on a free loopback port with
// a configuration of its own in a temporary folder (one account, a Maildir, plain logins,
// no TLS), stopped when the object goes. The messages are files of the Maildir; a message's
// unique id is its file name.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class DovecotPop3
{
public:
    DovecotPop3(const QString& user, const QString& password);
    ~DovecotPop3();
    DovecotPop3(const DovecotPop3&) = delete;
    DovecotPop3& operator=(const DovecotPop3&) = delete;

    // The program, empty when dovecot is not installed.
    static QString program();

    // Starts the server and waits until it answers; false with the reason.
    bool start(QString* error);
    quint16 port() const { return m_port; }

    void addMessage(const QString& uid, const QByteArray& text);
    // The unique ids of the messages in the mailbox.
    QStringList uids() const;

private:
    QString maildir() const;
    bool writeConfig(QString* error);

    QString m_user;
    QString m_password;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};
