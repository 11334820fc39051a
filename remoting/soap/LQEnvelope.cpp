/*
 * Builds and takes apart the SOAP text of requests, responses and faults. Writing goes through
 * TLQEnvelopeWriter, which opens Envelope and Body, lets the caller add one element and then
 * closes the document; values are written by LQValueCodec, which may set long binary contents
 * aside in a list that is spliced in at the end. Reading runs the other way: enterBody moves to
 * the first element in Body, and the loops then take its children one by one. A request text first
 * has to lose its action line through ExtractAction, because the reader expects the bare envelope.
 */
#include "LQEnvelope.h"

#include "ELQError.h"
#include "LQValueCodec.h"

#include <QXmlStreamWriter>

#include <utility>

namespace LQEnvelope {

namespace {

using LQValueCodec::TLQXmlReader;

const QString EnvNs = QLatin1String(LQValueCodec::SoapEnvNs);

// Holds one envelope while it is written. Contents set aside through Bulk() are only placeholders
// in m_text, so the text is complete only after Finish or FinishPieces, one of which is called
// once, as the last step.
class TLQEnvelopeWriter
{
public:
    TLQEnvelopeWriter() : m_writer(&m_text)
    {
        m_writer.setAutoFormatting(false);
        m_writer.writeStartDocument();
        // The prefix goes out as plain text here; DeclarePrefixes must follow while this start tag
        // is still open, so that the prefix is bound on the same element.
        m_writer.writeStartElement(QStringLiteral("SOAP-ENV:Envelope"));
        LQValueCodec::DeclarePrefixes(m_writer);
        m_writer.writeStartElement(QStringLiteral("SOAP-ENV:Body"));
        m_writer.writeAttribute(QStringLiteral("SOAP-ENV:encodingStyle"),
                                QLatin1String(LQValueCodec::SoapEncNs));
    }
    QXmlStreamWriter& Writer() { return m_writer; }
    QByteArray Finish()
    {
        end();
        return LQValueCodec::SpliceBulk(m_text, m_bulk);
    }
    TLQOutgoingText FinishPieces()
    {
        end();
        return LQValueCodec::SpliceBulkPieces(m_text, m_bulk);
    }
    QByteArrayList* Bulk() { return &m_bulk; }

private:
    void end()
    {
        // Closes what is still open, here Body and Envelope, so the callers end just their own
        // elements.
        m_writer.writeEndDocument();
        if (m_writer.hasError())
            throw ELQError(QStringLiteral("无法写出 SOAP 消息"));
        // The writer ends the document with a line break; the envelope stays one line.
        while (m_text.endsWith('\n'))
            m_text.chop(1);
    }

    // m_writer writes into m_text, so m_text is declared first: it is then built before the writer
    // and destroyed after it.
    QByteArray m_text;
    QByteArrayList m_bulk;
    QXmlStreamWriter m_writer;
};

// Leaves the element open: the caller adds the values and ends it.
void startOperation(QXmlStreamWriter& writer, const QString& nameSpace, const QString& name)
{
    writer.writeStartElement(QStringLiteral("NS1:") + name);
    writer.writeNamespace(nameSpace, QStringLiteral("NS1"));
}

// Moves the reader to the first element inside SOAP-ENV:Body.
void enterBody(TLQXmlReader& reader)
{
    // Elements are matched by namespace and local name, so a peer may choose other prefixes.
    if (!reader.NextChildElement() || reader.Reader().namespaceUri() != EnvNs ||
        reader.Reader().name() != u"Envelope")
        throw ELQError(QStringLiteral("SOAP 消息没有 Envelope 元素"));
    while (true) {
        if (!reader.NextChildElement())
            throw ELQError(QStringLiteral("SOAP 消息没有 Body 元素"));
        if (reader.Reader().namespaceUri() == EnvNs && reader.Reader().name() == u"Body")
            break;
        reader.SkipElement(); // a header
    }
    if (!reader.NextChildElement())
        throw ELQError(QStringLiteral("SOAP 消息的 Body 为空"));
}

TLQXmlReader& checked(TLQXmlReader& reader)
{
    reader.CheckError();
    return reader;
}

} // namespace

QByteArray ActionLine(const QString& action)
{
    return QByteArray(ActionPrefix) + '"' + action.toUtf8() + "\"?>\r\n";
}

QString ExtractAction(QByteArray& request)
{
    const qsizetype lf = request.indexOf('\n');
    QByteArray line = lf < 0 ? request : request.left(lf);
    if (line.endsWith('\r'))
        line.chop(1);
    // Taking the line off the front of an unshared text only moves its start.
    if (lf < 0)
        request = QByteArray();
    else
        request.remove(0, lf + 1);
    // The first line has already left request at this point, even when it turns out to be no
    // action line.
    if (!line.startsWith(ActionPrefix) || !line.endsWith("?>"))
        return QString();
    // sizeof counts the terminating zero, so 18 - 1 = 17 characters of prefix are skipped. The
    // prefix ends in '=' and cannot overlap the closing two characters, which chop(2) then
    // removes.
    QByteArray action = line.mid(qsizetype(sizeof(ActionPrefix) - 1));
    action.chop(2);
    // The length test keeps a lone quote, which both starts and ends with a quote, from counting
    // as a pair.
    if (action.size() >= 2 && action.startsWith('"') && action.endsWith('"'))
        action = action.mid(1, action.size() - 2);
    return QString::fromUtf8(action);
}

QByteArray WriteRequest(const QString& nameSpace, const QString& operation,
                        const TLQArguments& arguments)
{
    return WriteRequestPieces(nameSpace, operation, arguments).Join();
}

TLQOutgoingText WriteRequestPieces(const QString& nameSpace, const QString& operation,
                                   const TLQArguments& arguments)
{
    TLQEnvelopeWriter envelope;
    QXmlStreamWriter& writer = envelope.Writer();
    startOperation(writer, nameSpace, operation);
    for (const auto& [name, value] : arguments)
        LQValueCodec::WriteValue(writer, name, value, envelope.Bulk());
    writer.writeEndElement();
    return envelope.FinishPieces();
}

QByteArray WriteResponse(const QString& nameSpace, const QString& operation, bool hasResult,
                         const QVariant& result)
{
    TLQEnvelopeWriter envelope;
    QXmlStreamWriter& writer = envelope.Writer();
    startOperation(writer, nameSpace, operation + QStringLiteral("Response"));
    // Without a result the Response element stays empty, and ReadResponse leaves hasResult false.
    // That differs from an empty result, which is still written as a "return" element.
    if (hasResult)
        LQValueCodec::WriteValue(writer, QStringLiteral("return"), result, envelope.Bulk());
    writer.writeEndElement();
    return envelope.Finish();
}

QByteArray WriteFault(const QString& faultCode, const QString& message)
{
    TLQEnvelopeWriter envelope;
    QXmlStreamWriter& writer = envelope.Writer();
    writer.writeStartElement(QStringLiteral("SOAP-ENV:Fault"));
    writer.writeTextElement(QStringLiteral("faultcode"), faultCode);
    writer.writeStartElement(QStringLiteral("faultstring"));
    QString safe = message;
    // Characters XML cannot hold at all would spoil the whole fault; the message is for people.
    for (QChar& c : safe) {
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n')
            c = u'?';
    }
    LQValueCodec::WriteText(writer, safe);
    writer.writeEndElement();
    writer.writeEndElement();
    return envelope.Finish();
}

TLQRequest ReadRequest(QByteArray envelope)
{
    TLQXmlReader reader(std::move(envelope));
    enterBody(reader);
    TLQRequest request;
    request.nameSpace = reader.Reader().namespaceUri().toString();
    request.operation = reader.Reader().name().toString();
    while (reader.NextChildElement()) {
        // The name is copied before ReadValue moves the reader on. ReadValue stops at the
        // argument's end tag, so the next NextChildElement finds the following argument or the end
        // of the operation.
        const QString name = reader.Reader().name().toString();
        request.arguments.append({name, LQValueCodec::ReadValue(reader)});
    }
    checked(reader);
    return request;
}

TLQResponse ReadResponse(QByteArray envelope)
{
    TLQXmlReader reader(std::move(envelope));
    enterBody(reader);
    TLQResponse response;
    if (reader.Reader().namespaceUri() == EnvNs && reader.Reader().name() == u"Fault") {
        response.fault = true;
        while (reader.NextChildElement()) {
            const QString name = reader.Reader().name().toString();
            const QString text =
                reader.Reader().readElementText(QXmlStreamReader::IncludeChildElements);
            if (name == u"faultcode")
                response.faultCode = text;
            else if (name == u"faultstring")
                response.faultString = text;
        }
        checked(reader);
        return response;
    }
    while (reader.NextChildElement()) {
        // The first "return" child is the result; other children, and a second "return", are
        // skipped. The name of the response element itself is not compared.
        if (!response.hasResult && reader.Reader().name() == u"return") {
            response.hasResult = true;
            response.result = LQValueCodec::ReadValue(reader);
        } else {
            reader.SkipElement();
        }
    }
    checked(reader);
    return response;
}

} // namespace LQEnvelope
