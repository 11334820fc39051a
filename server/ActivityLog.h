#pragma once

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QString>

namespace kestrel {

// ActiveLog.log: one line per connection event, "time,address,user,status" and CR LF,
// appended to the file (UTF-8), which stays open for the program's life. In headless
// mode every line is echoed to standard output as well. The file names who worked from
// where, so only its owner may read it; before it would grow past the rotation size it becomes
// ActiveLog.log.1 (older ones move up to .2, .3, ...; beyond the kept count they go).
class ActivityLog
{
public:
    ~ActivityLog();

    // maxBytes <= 0: the file is never rotated.
    void setRotation(qint64 maxBytes, int keptFiles);
    bool open(const QString& path, QString* error = nullptr);
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    void setEcho(bool on) { m_echo = on; }

    static QString timeText(const QDateTime& time); // "yyyy-MM-dd HH:mm:ss"
    static QString line(const QDateTime& time, const QString& address, const QString& user,
                        const QString& status);

    void write(const QDateTime& time, const QString& address, const QString& status,
               const QString& user);
    // A free line for standard output (and nothing in the file), for headless events.
    void note(const QString& text);

private:
    bool openFile(QString* error);
    // Before a line of incoming bytes: a file that would grow past the size moves aside.
    void rotateIfFull(qint64 incoming);

    QFile m_file;
    qint64 m_maxBytes = 0;
    int m_keptFiles = 5;
    QMutex m_mutex;
    bool m_echo = false;
};

} // namespace kestrel
