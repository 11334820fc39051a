#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>

// The client's "now": the server's date and time as the main window's status-bar clock
// shows it. The main window drives it: a reading of the server every 150 s, one second
// forward every second in between. Every window that must agree with the server's time
// (memo alarms, call-record ranges, received mail, imports) reads ClockTime here, not the
// local clock, and windows that show it follow changed().
class ServerClock : public QObject
{
    Q_OBJECT

public:
    // Until the first reading the local time stands in.
    explicit ServerClock(QObject* parent = nullptr);

    QDateTime ClockTime() const;

    // A reading of the server's clock; an invalid time is no reading.
    void setServerTime(const QDateTime& serverTime);
    // The clock runs on by seconds between two readings.
    void advance(int seconds = 1);

    // A test clock: ClockTime gives what it returns, whatever readings and ticks come;
    // an empty function gives the running clock back.
    using TestClock = std::function<QDateTime()>;
    void setTestClock(TestClock clock);

signals:
    // After a reading or a tick, with the new time.
    void changed(const QDateTime& time);

private:
    QDateTime m_time;
    TestClock m_testClock;
};
