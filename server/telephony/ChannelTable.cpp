/*
 * Keeps the switch lines in a plain list and searches it from the front by line id or extension.
 * Line events and new calls overwrite fields of an entry and then move it to the end, so positions
 * change and an index holds only until the next move. Readers get copies, which later changes do
 * not touch.
 */
#include "ChannelTable.h"

namespace kestrel::telephony {

int ChannelTable::indexOf(qint16 lineId) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).lineId == lineId)
            return i;
    }
    return -1;
}

void ChannelTable::moveToEnd(int index)
{
    // Entries behind index move up by one: A, B, C with index 0 becomes B, C, A.
    m_entries.append(m_entries.takeAt(index));
}

void ChannelTable::addLine(const TxCTIData& entry)
{
    const int i = indexOf(entry.lineId);
    if (i >= 0)
        m_entries[i] = entry;
    else
        m_entries.append(entry);
}

std::optional<TxCTIData> ChannelTable::line(qint16 lineId) const
{
    const int i = indexOf(lineId);
    if (i < 0)
        return std::nullopt;
    return m_entries.at(i);
}

std::optional<TxCTIData> ChannelTable::lineByExtension(const QString& extension) const
{
    // When several entries share an extension, the one nearest the front is returned.
    for (const TxCTIData& e : m_entries) {
        if (e.extension == extension)
            return e;
    }
    return std::nullopt;
}

QString ChannelTable::extensionOf(qint16 lineId) const
{
    const auto e = line(lineId);
    return e ? e->extension : QString();
}

bool ChannelTable::setLineState(qint16 lineId, qint16 userType, const QString& otherNumber,
                                quint8 state, qint16 otherUserType, qint16 otherLine)
{
    const int i = indexOf(lineId);
    if (i < 0)
        return false;
    TxCTIData& e = m_entries[i];
    e.state = state;
    e.userType = userType;
    e.otherNumber = otherNumber;
    e.otherUserType = otherUserType;
    e.otherLine = otherLine;
    // The move comes last, because e and i no longer stand for this entry after it.
    moveToEnd(i);
    return true;
}

bool ChannelTable::setLineCall(const QString& number, const QString& extension,
                               const QString& recordId, const QDateTime& start)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        TxCTIData& e = m_entries[i];
        // Only the first entry with this extension receives the call.
        if (e.extension != extension)
            continue;
        e.callNumber = number;
        e.callRecordId = recordId;
        e.callStart = start;
        moveToEnd(i);
        return true;
    }
    return false;
}

LineCall ChannelTable::loadLineCall(qint16 lineId) const
{
    // An unknown line gives empty texts and an invalid start.
    const auto e = line(lineId);
    if (!e)
        return {};
    return {e->extension, e->callRecordId, e->callStart, e->callNumber};
}

void ChannelTable::clearLineCall(qint16 lineId, const QDateTime& now)
{
    const int i = indexOf(lineId);
    if (i < 0)
        return;
    // The entry keeps its place in the list, and its state and other party stay as they are.
    TxCTIData& e = m_entries[i];
    e.callNumber.clear();
    e.callRecordId.clear();
    e.callStart = now;
}

QList<ChannelRecord> ChannelTable::channelRecords() const
{
    QList<ChannelRecord> out;
    out.reserve(m_entries.size());
    // The values are matched to ChannelRecord by position, so their order must follow its fields.
    for (const TxCTIData& e : m_entries)
        out.append({e.queryLine, e.userType, e.otherLine, e.otherUserType, e.lineId, e.lineUserType,
                    e.state});
    return out;
}

} // namespace kestrel::telephony
