#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// A stand-in for the SMS web service on 127.0.0.1: records every form post and answers
// each with the next scripted body.
class FakeSmsServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QByteArray contentType;
        QByteArray body;
        QList<QPair<QString, QString>> fields; // decoded, in order

        QString field(const QString& name) const;
        QStringList fieldNames() const;
    };

    explicit FakeSmsServer(QObject* parent = nullptr);

    // Listens on a free loopback port; false when it cannot.
    bool start();
    quint16 port() const;
    QUrl baseUrl() const; // http://127.0.0.1:port/sms/

    QList<QByteArray> replies; // answered in order; "1" once they run out
    QList<Request> requests;
    // After answering this many posts the service is gone: later posts find nobody.
    int goneAfter = -1;

private:
    void serve(QTcpSocket* socket);

    QTcpServer* m_server;
};
