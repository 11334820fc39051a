#pragma once

#include "MailCurl.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <atomic>
#include <functional>
#include <stdexcept>

// Where and how a mailbox is reached: the account's POP3 side and the user's SOCKS proxy.
struct Pop3Account : MailEndpoint
{
    Pop3Account() { port = 110; }
};

// A failed POP3 exchange; the text is the reason for the user.
class Pop3Error : public std::runtime_error
{
public:
    Pop3Error(const QString& text, bool linkLost)
        : std::runtime_error(text.toStdString()), m_text(text), m_linkLost(linkLost)
    {
    }
    QString text() const { return m_text; }
    // The connection is gone (as against a refusal by the server on a live connection).
    bool linkLost() const { return m_linkLost; }

private:
    QString m_text;
    bool m_linkLost;
};

// One POP3 connection through libcurl, used from one thread: connect and log in, then the
// commands, all on the same connection, so that the server's message numbers and pending
// deletions hold; QUIT when it is dropped or the session ends. TLS is used when the server
// offers STLS and always on port 995; the certificate and host name are checked. Connect
// and reads give up after 30 seconds of silence.
class Pop3Session
{
public:
    explicit Pop3Session(const Pop3Account& account);
    ~Pop3Session();
    Pop3Session(const Pop3Session&) = delete;
    Pop3Session& operator=(const Pop3Session&) = delete;

    // All of these throw Pop3Error.
    void connect(); // also after a drop: a new connection
    QByteArray uidl();
    QMap<int, qint64> list(); // message number -> size
    QByteArray top(int number);
    // The whole message; more than limit bytes ends the transfer with an error.
    QByteArray retrieve(int number, qint64 limit);
    void dele(int number);
    void noop();

    // QUIT and close: the server carries out the deletions. Nothing when not connected;
    // throws Pop3Error when the server does not take the QUIT (the connection is closed
    // all the same, and the deletions are then not known to be done).
    void quit();
    // Closes without a word: QUIT when connected, its failure only logged.
    void close() noexcept;
    bool connected() const { return m_connected; }

    // From any thread: the transfer in progress ends, and so does every later one.
    void abort() { m_aborted = true; }
    bool aborted() const { return m_aborted; }
    // Commands may run again after an abort (to finish what must not be left undone).
    void resume() { m_aborted = false; }

    // Bytes of the current transfer so far (called on the session's thread).
    std::function<void(qint64 bytes)> progress;

private:
    enum class Reply
    {
        Lines,   // a multi-line answer, returned
        None,    // a one-line answer
        Closing, // a one-line answer, after which the server closes the connection
    };
    QByteArray perform(const QString& path, const QString& command, Reply reply, qint64 limit = -1);
    void prepareHandle();
    void dropHandle();

    static size_t write(char* data, size_t size, size_t count, void* session);
    static int transferInfo(void* session, qint64 dlTotal, qint64 dlNow, qint64 ulTotal,
                            qint64 ulNow);

    Pop3Account m_account;
    void* m_curl = nullptr;
    bool m_connected = false;
    std::atomic<bool> m_aborted{false};
    QByteArray m_buffer;
    qint64 m_limit = -1;
    bool m_overLimit = false;
};
