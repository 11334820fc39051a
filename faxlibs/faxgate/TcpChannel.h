// The socket of one fax-server connection: handshake and the blocking request/answer exchange.
#pragma once

#include "FaxWire.h"

#include <QByteArray>
#include <netinet/in.h>

namespace faxgate {

class ApiLogFile;

class TcpChannel
{
public:
    enum Result
    {
        TCP_SUCCESS = 0,
        TCP_FAILED = 1,
        TCP_TIMEOUT = 2,
        TCP_WAIT_FAILED = 3,
        TCP_MALFORMED = 5,
        TCP_NO_MEMORY = 11
    };
    enum ConnectResult
    {
        CONNECT_LINKED = 0,
        CONNECT_FAILED = 1,
        CONNECT_TIMEOUT = 2
    };
    enum LinkState
    {
        LINK_UNLINKED = 0,
        LINK_LINKED = 2
    };

    TcpChannel() = default;
    ~TcpChannel() { close(); }
    TcpChannel(const TcpChannel&) = delete;
    TcpChannel& operator=(const TcpChannel&) = delete;

    int init(const QByteArray& address, int port, int waitSeconds, ApiLogFile* log);
    int connect();
    int request(const LogicHead& logic, const QByteArray& data, TcpAnswer& answer);
    int sendPacket(const LogicHead& logic, const QByteArray& data, TcpAnswer& answer);
    int receivePacket(TcpAnswer& answer);
    void close();

    int linkState() const { return m_linkState; }
    quint16 linkId() const { return m_linkId; }
    int waitSeconds() const { return m_waitSeconds; }

    // A dotted IPv4 address is converted as it stands when the text before its first '.' is a
    // non-zero number; anything else is looked up as a host name.
    static bool resolveAddress(const QByteArray& address, in_addr* out);

private:
    enum class Wait
    {
        Ready,
        TimedOut,
        Failed
    };
    struct ReadOutcome
    {
        enum Kind
        {
            Complete,
            Closed,
            Error,
            TimedOut
        } kind = Complete;
        int bytes = 0;
        int error = 0;
    };

    Wait waitFor(short events);
    ReadOutcome readFull(char* buffer, int length, bool logShortReads);
    int failReceive(TcpAnswer& answer, int result);
    void markLost(TcpAnswer& answer) const;
    void log(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    QByteArray m_address;
    int m_port = 0;
    int m_waitSeconds = 60;
    int m_linkState = LINK_UNLINKED;
    int m_socket = -1;
    quint16 m_linkId = 0;
    ApiLogFile* m_log = nullptr;
};

} // namespace faxgate
