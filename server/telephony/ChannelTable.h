#pragma once

#include "TelephonyDatagram.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kestrel::telephony {

// One switch line as the server knows it.
struct TxCTIData
{
    qint16 queryLine = 0;
    qint16 userType = 0;
    qint16 otherLine = 0;
    qint16 otherUserType = 0;
    qint16 lineId = 0;
    qint16 lineUserType = 0;
    quint8 state = 0;
    QString extension;
    QString lineUserName;
    QString callRecordId;
    QDateTime callStart; // kept to the second; invalid when no call is recorded
    QString otherNumber;
    QString callNumber;
};

// The current call of a line, as LoadLineCall hands it back.
struct LineCall
{
    QString extension;
    QString recordId;
    QDateTime start;
    QString number;
};

// The channel table: one entry per switch line, in the order of their last change.
// Lookups take the first entry from the front; every change moves its entry to the end.
class ChannelTable
{
public:
    const QList<TxCTIData>& entries() const { return m_entries; }
    int size() const { return int(m_entries.size()); }
    void clear() { m_entries.clear(); }

    // Adds an enumerated line; a line already known is replaced in place, so a second
    // enumeration after a new login keeps one entry per line id.
    void addLine(const TxCTIData& entry);

    std::optional<TxCTIData> line(qint16 lineId) const;
    std::optional<TxCTIData> lineByExtension(const QString& extension) const;
    QString extensionOf(qint16 lineId) const;

    // Applies a line event; false (and no change) for an unknown line.
    bool setLineState(qint16 lineId, qint16 userType, const QString& otherNumber, quint8 state,
                      qint16 otherUserType, qint16 otherLine);
    // Stores a new call record on the line whose extension is extension.
    bool setLineCall(const QString& number, const QString& extension, const QString& recordId,
                     const QDateTime& start);
    LineCall loadLineCall(qint16 lineId) const;
    // Ends the recorded call: number and record id emptied, the start set to now.
    void clearLineCall(qint16 lineId, const QDateTime& now);

    QList<ChannelRecord> channelRecords() const;

private:
    int indexOf(qint16 lineId) const;
    void moveToEnd(int index);

    QList<TxCTIData> m_entries;
};

} // namespace kestrel::telephony
