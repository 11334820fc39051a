#pragma once

#include "VocalineOcxExport.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>

// Cuts switch frames out of the TCP byte stream. Its state survives from one read to the
// next, so a frame may span several reads and one read may hold several frames.
class VOCALINEOCX_EXPORT ReceiveAssembler
{
public:
    using FrameSink = std::function<void(const QByteArray& frame)>;
    using LogSink = std::function<void(const QString& line)>;

    // 98 dumps every read, 99 adds the per-frame lines; anything else is quiet.
    void setDiagnosticsLevel(int level) { m_level = level; }
    void setLogSink(LogSink sink) { m_log = std::move(sink); }

    // Runs the bytes of one read through the assembler; each complete frame with a right
    // checksum goes to the sink, exactly its total length long, before the next byte.
    void feed(const QByteArray& bytes, const FrameSink& sink);

    int state() const { return m_state; }
    int count() const { return m_count; }
    int expectedLength() const { return m_expected; }

private:
    void storeByte(char byte);
    void complete(int frameIndex, int nextPos, const FrameSink& sink, int& framesInRead);
    void log(const QString& line) const;
    bool verbose() const { return m_level == 99; }

    int m_state = 0;
    std::array<char, 501> m_buffer{};
    int m_count = 0;
    int m_expected = 0;
    int m_level = 0;
    LogSink m_log;
};
