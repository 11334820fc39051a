#pragma once

#include "TLQOutgoingText.h"

#include <QString>
#include <QVariant>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// Values as SOAP elements. Every value element carries its kind in xsi:type (Null as
// xsi:nil="true"), so a variant round-trips with its kind: text, the integer kinds, double,
// boolean, date and time, binary, data packets (lq:DataPacket, base64 in the one element),
// Empty (lq:Empty), and arrays (SOAP-ENC:Array of item elements, nested and mixed freely).
//
// Every CR and LF inside text is written as a character reference (&#13; &#10;), so an encoded
// envelope is a single line and no text a user typed can ever form a line of the frame around
// it. Text holding characters that XML cannot carry at all (most control characters, lone
// surrogates) travels as lq:UTF16, base64 of its UTF-16 code units, and comes back unchanged.
namespace LQValueCodec {

inline constexpr char SoapEnvNs[] = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr char SoapEncNs[] = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr char XsdNs[] = "http://www.w3.org/2001/XMLSchema";
inline constexpr char XsiNs[] = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr char KestrelNs[] = "urn:Kestrel-Remoting";
// Arrays nested deeper than this are refused when read (a peer must not exhaust the stack).
inline constexpr int MaxDepth = 32;

// Declares the prefixes used by WriteValue (SOAP-ENV, SOAP-ENC, xsd, xsi, lq) on the current
// element.
void DeclarePrefixes(QXmlStreamWriter& writer);

// Text content with CR and LF as character references.
void WriteText(QXmlStreamWriter& writer, const QString& text);

// One value as element <name xsi:type=...>; throws ELQError for a kind that cannot travel.
// With bulk given, base64 content of BulkThreshold bytes or more is not pushed through the
// XML writer (far too slow for megabytes) but left as a placeholder element, its binary data
// in bulk; SpliceBulk replaces the placeholders with the base64 text afterwards: the document
// is the same, only faster to make.
void WriteValue(QXmlStreamWriter& writer, const QString& name, const QVariant& value,
                QByteArrayList* bulk = nullptr);
inline constexpr qsizetype BulkThreshold = 1024;
// Made in one buffer of the document's final size, each base64 text written in its place.
QByteArray SpliceBulk(const QByteArray& document, const QByteArrayList& bulk);
// The same document in pieces, each base64 text left to be made while it is written.
TLQOutgoingText SpliceBulkPieces(const QByteArray& document, const QByteArrayList& bulk);
// The reader's counterpart: cuts every run of BulkThreshold or more base64 characters that is
// the whole content of an element and its one canonical encoding out of document, decoded
// into bulk, leaving a placeholder element. A document of its own (moved in) lends its
// buffer to its longest run, decoded in place.
QByteArray ExtractBulk(QByteArray document, QByteArrayList& bulk);

// A QXmlStreamReader that remembers the namespace declarations in scope, so that the QName in an
// xsi:type attribute can be resolved. Documents with a DTD are refused.
class TLQXmlReader
{
public:
    // Long base64 contents are set aside first (ExtractBulk) and handed back by ReadValue; a
    // document of its own (moved in) is freed then, while only the rest of it is parsed.
    explicit TLQXmlReader(QByteArray document);
    QXmlStreamReader::TokenType Next();
    QXmlStreamReader& Reader() { return m_reader; }
    // Advances to the next start element inside the current element; false at its end.
    bool NextChildElement();
    // Skips the rest of the current element.
    void SkipElement();
    // "{uri}local" for a QName in the current scope.
    QString Resolve(QStringView qname) const;
    // Throws ELQError with the reader's error, if any.
    void CheckError() const;
    // Hands over the bytes set aside under placeholder number n, already decoded; throws when
    // there are none or they were taken before.
    QByteArray TakeBulk(QStringView n);

private:
    QByteArrayList m_bulk;
    QXmlStreamReader m_reader;
    QList<QPair<QString, QString>> m_declarations;
    QList<qsizetype> m_marks;
};

// Reads the value element at the reader's current start element, up to its end element.
QVariant ReadValue(TLQXmlReader& reader, int depth = 0);

} // namespace LQValueCodec
