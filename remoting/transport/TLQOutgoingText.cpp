/*
 * Keeps a message as a list of pieces, literal text or raw binary, and makes the base64 form of a
 * binary run only as the text is written. Size, trimming range and marker check are worked out
 * from the pieces without joining them. Positions count encoded characters, so a range from
 * TrimmedRange can go straight to Write.
 */
#include "TLQOutgoingText.h"

#include "LQFrame.h"

namespace {
bool isTrimmed(char c)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
    // trimmed as blanks.
    return static_cast<unsigned char>(c) <= 32;
}
} // namespace

TLQOutgoingText::TLQOutgoingText(const QByteArray& text)
{
    Append(text);
}

// A run never ends a line: its base64 form has no LF, so text after it continues the same line.
bool TLQOutgoingText::endsLine() const
{
    return m_pieces.isEmpty() || (!m_pieces.last().base64 && m_pieces.last().bytes.endsWith('\n'));
}

void TLQOutgoingText::Append(const QByteArray& text)
{
    if (text.isEmpty())
        return;
    m_vouched = false;
    if (!m_pieces.isEmpty() && !m_pieces.last().base64 && !m_pieces.last().bytes.endsWith('\n')) {
        m_pieces.last().bytes.append(text);
        return;
    }
    m_pieces.append({text, false});
}

void TLQOutgoingText::AppendBase64(const QByteArray& data)
{
    m_vouched = false;
    // 63 bytes become 84 characters of literal text, which the marker check reads; 64 bytes stay
    // raw as a run.
    if (data.size() < MinRunBytes)
        Append(data.toBase64());
    else
        m_pieces.append({data, true});
}

void TLQOutgoingText::Append(const TLQOutgoingText& other)
{
    // Worked out before the loop, because appending changes the pieces and clears m_vouched.
    const bool vouched = (m_vouched || m_pieces.isEmpty()) && other.m_vouched && endsLine();
    for (const Piece& piece : other.m_pieces) {
        if (piece.base64)
            m_pieces.append(piece);
        else
            Append(piece.bytes);
    }
    m_vouched = vouched;
}

qsizetype TLQOutgoingText::Size() const
{
    qsizetype total = 0;
    for (const Piece& piece : m_pieces)
        total += piece.Size();
    return total;
}

QByteArray TLQOutgoingText::Join() const
{
    if (m_pieces.size() == 1 && !m_pieces.first().base64)
        return m_pieces.first().bytes;
    QByteArray text;
    text.reserve(Size());
    Write(0, Size(), [&text](const char* data, qsizetype size) { text.append(data, size); });
    return text;
}

// Blanks can reach across several literal pieces, so each loop goes on until it meets something
// else. An all-blank text gives an empty range at its end.
void TLQOutgoingText::TrimmedRange(qsizetype& begin, qsizetype& end) const
{
    // A base64 run is never empty and holds no character the trimming removes.
    const qsizetype size = Size();
    begin = 0;
    for (const Piece& piece : m_pieces) {
        if (piece.base64)
            break;
        qsizetype i = 0;
        while (i < piece.bytes.size() && isTrimmed(piece.bytes.at(i)))
            ++i;
        begin += i;
        if (i < piece.bytes.size())
            break;
    }
    end = size;
    for (qsizetype p = m_pieces.size() - 1; p >= 0 && end > begin; --p) {
        const Piece& piece = m_pieces.at(p);
        if (piece.base64)
            break;
        qsizetype i = piece.bytes.size();
        while (i > 0 && isTrimmed(piece.bytes.at(i - 1)))
            --i;
        end -= piece.bytes.size() - i;
        if (i > 0)
            break;
    }
    if (end < begin)
        end = begin;
}

bool TLQOutgoingText::ContainsMarkerLine() const
{
    for (qsizetype p = 0; p < m_pieces.size(); ++p) {
        const Piece& piece = m_pieces.at(p);
        if (piece.base64)
            continue;
        // Text next to a run shares a line with it, so its first or last line is not a whole one.
        const bool afterRun = p > 0 && m_pieces.at(p - 1).base64;
        const bool beforeRun = p + 1 < m_pieces.size() && m_pieces.at(p + 1).base64;
        if (LQFrame::ContainsMarkerLine(piece.bytes, !afterRun, !beforeRun))
            return true;
    }
    return false;
}

void TLQOutgoingText::Write(qsizetype begin, qsizetype end, const Sink& sink) const
{
    qsizetype at = 0; // where the current piece starts in the text
    for (const Piece& piece : m_pieces) {
        const qsizetype size = piece.Size();
        // Clips the range to this piece, in the piece's own encoded positions.
        const qsizetype from = qMax(begin, at) - at;
        const qsizetype to = qMin(end, at + size) - at;
        at += size;
        if (from >= to)
            continue;
        if (!piece.base64) {
            sink(piece.bytes.constData() + from, to - from);
            continue;
        }
        // Slices start on a group of 4 characters; the part of a slice outside the range is
        // cut off (only the trimming ever asks for that, and a run is never trimmed).
        for (qsizetype raw = from / 4 * 3; raw < piece.bytes.size(); raw += SliceBytes) {
            const qsizetype encodedAt = raw / 3 * 4;
            if (encodedAt >= to)
                break;
            const QByteArray slice =
                QByteArray::fromRawData(piece.bytes.constData() + raw,
                                        qMin(SliceBytes, piece.bytes.size() - raw))
                    .toBase64();
            // With from = 6, raw starts at 3 and encodedAt at 4, so the slice's first 2 characters
            // are dropped.
            const qsizetype skip = qMax<qsizetype>(0, from - encodedAt);
            const qsizetype take = qMin(slice.size(), to - encodedAt) - skip;
            sink(slice.constData() + skip, take);
        }
    }
}
