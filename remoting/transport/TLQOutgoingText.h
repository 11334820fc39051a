#pragma once

#include <QByteArray>
#include <QList>

#include <functional>

// A message text on its way out, held as pieces: literal text, and binary runs that stand for
// their base64 form. A run is encoded only while the text is written, a slice at a time, so a
// packet of megabytes never exists a second time as one long base64 text, nor a third time as
// the joined message, before it reaches the socket. The text written is byte for byte the one
// Join() gives.
class TLQOutgoingText
{
public:
    TLQOutgoingText() = default;
    explicit TLQOutgoingText(const QByteArray& text);

    // Consecutive literal pieces always meet at a line break (a piece not ending with LF takes
    // the next text into itself), so no line of the text spans two literal pieces.
    void Append(const QByteArray& text);
    // data goes out as its base64 form (padded, one line); short data is written as text at once.
    void AppendBase64(const QByteArray& data);
    void Append(const TLQOutgoingText& other);

    // The length of the whole text.
    qsizetype Size() const;
    // The whole text in one buffer of exactly its size.
    QByteArray Join() const;
    // The same trimming as LQFrame::Trim, as a range [begin, end) of the text.
    void TrimmedRange(qsizetype& begin, qsizetype& end) const;
    // True when some line of the text equals the frame's end marker (see LQFrame).
    bool ContainsMarkerLine() const;
    // The maker of the text answers for it holding no line equal to the end marker (the SOAP
    // writer puts an envelope on one line that begins with '<'), so the frame writer need not
    // look through it. Text appended later takes the promise back, unless it makes the same one
    // and starts a line of its own.
    void VouchNoMarkerLine() { m_vouched = true; }
    bool VouchedNoMarkerLine() const { return m_vouched; }

    using Sink = std::function<void(const char* data, qsizetype size)>;
    // Hands the part [begin, end) of the text to sink in order, in slices of at most
    // SliceBytes for the base64 runs.
    void Write(qsizetype begin, qsizetype end, const Sink& sink) const;

    // Raw bytes of a run encoded per slice (a multiple of 3, so the slices join without padding).
    static constexpr qsizetype SliceBytes = 48 * 1024 * 3;
    // Runs shorter than this are written as text: a base64 run this long has no line break and
    // is longer than the end marker, so no marker line can pass through it.
    static constexpr qsizetype MinRunBytes = 64;

    static qsizetype Base64Size(qsizetype rawSize) { return (rawSize + 2) / 3 * 4; }

private:
    struct Piece
    {
        QByteArray bytes;
        bool base64 = false;
        qsizetype Size() const { return base64 ? Base64Size(bytes.size()) : bytes.size(); }
    };
    bool endsLine() const;

    QList<Piece> m_pieces;
    bool m_vouched = false;
};
