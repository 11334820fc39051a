// Small blocking-socket helpers of the fake servers, loopback only.
#pragma once

#include <QByteArray>
#include <atomic>

namespace fakefax {

// A listening socket on 127.0.0.1 (port 0: any free port); -1 on failure.
int listenLoopback(quint16 port, quint16* boundPort);
// Waits up to timeoutMs for the socket to become readable, giving up when stop is set.
bool waitReadable(int socket, int timeoutMs, const std::atomic<bool>& stop);
// Reads exactly n bytes; false when the peer closed, an error happened or stop was set.
bool readExact(int socket, char* buffer, int n, const std::atomic<bool>& stop);
bool writeAll(int socket, const char* data, qsizetype n);
// One line ending in "\r\n" (without it); false at end of stream.
bool readLine(int socket, QByteArray* line, const std::atomic<bool>& stop);
int acceptOne(int listenSocket, int timeoutMs, const std::atomic<bool>& stop);
void closeSocket(int socket);

} // namespace fakefax
