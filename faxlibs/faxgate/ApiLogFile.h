// The per-connection diagnostic log with its size-limited rotation into one backup file.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <mutex>

namespace faxgate {

class ApiLogFile
{
public:
    ApiLogFile() = default;
    ~ApiLogFile() { close(); }
    ApiLogFile(const ApiLogFile&) = delete;
    ApiLogFile& operator=(const ApiLogFile&) = delete;

    // Opens (or keeps appending to) the log; limitKb is the size at which it is rotated.
    bool open(const QString& fileName, int limitKb);
    void close();
    bool isOpen() const { return m_open; }
    // One line: the local time, two tabs and the message as given (it carries its own CRLF).
    void write(const QByteArray& message);
    void writef(const char* format, ...) __attribute__((format(printf, 2, 3)));

    QString fileName() const { return m_fileName; }
    QString backupName() const { return m_backupName; }
    static QString backupNameFor(const QString& fileName);
    static QByteArray timeStamp();

private:
    bool openFile();
    bool rotateIfFull();

    QString m_fileName;
    QString m_backupName;
    qint64 m_limitBytes = 0;
    bool m_open = false;
    QFile m_file;
    std::mutex m_mutex;
};

} // namespace faxgate
