#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;

// The client of the call-recording server: set HostIP and HostPort, give the account with
// login(), connectToServer(), then query() with a search text; the answers arrive as the
// signals OnConnect (logged in), Ononclose (refused, dropped or closed) and OnonSQLResult
// (the search's answer as line-separated text).
//
// Wire protocol: UTF-8 lines ended by "\n"; texts travel base64-encoded so that blanks
// and line breaks inside them cannot break a line.
//   client: LOGIN <base64 user> <base64 password>
//   server: OK                       logged in
//           DENIED                   refused; the server closes the connection
//   client: QUERY <base64 search text>
//   server: RESULT <base64 answer text>
// Any other line from the server is ignored. The password is sent only in the LOGIN line
// and is never logged.
class TActiveRecordClient : public QObject
{
    Q_OBJECT

public:
    explicit TActiveRecordClient(QObject* parent = nullptr);
    ~TActiveRecordClient() override;

    QString HostIP;
    QString HostPort;

    void login(const QString& userName, const QString& password);
    // Connects and logs in; OnConnect or Ononclose follows.
    void connectToServer();
    void disconnectFromServer();
    // Sends a search; false (nothing sent) unless logged in.
    bool query(const QString& searchText);
    bool isLoggedIn() const { return m_loggedIn; }

signals:
    void OnConnect();
    void Ononclose();
    void OnonSQLResult(const QString& result);

private:
    void sendLine(const QByteArray& line);
    void readLines();
    void handleLine(const QByteArray& line);
    void closed();

    QTcpSocket* m_socket;
    QString m_userName;
    QString m_password;
    QByteArray m_pending;
    bool m_loggedIn = false;
    bool m_open = false;
    bool m_session = false;
};
