#pragma once

#include "TLQOutgoingText.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// The SOAP text of a call: the action line in front of a request envelope, the request and
// response envelopes and the fault. Every envelope is written as one line in UTF-8.
namespace LQEnvelope {

inline constexpr char ActionPrefix[] = "<?xml SoapAction=";
inline constexpr char ServerFaultCode[] = "SOAP-ENV:Server";
inline constexpr char ClientFaultCode[] = "SOAP-ENV:Client";

using TLQArguments = QList<QPair<QString, QVariant>>;

// "<?xml SoapAction=" + quoted action + "?>" + CR LF.
QByteArray ActionLine(const QString& action);
// Cuts the action line off a request text and returns the action without its quotes; what
// stays in request is the envelope (each remaining line followed by CR LF). A first line that is
// no action line yields an empty action.
QString ExtractAction(QByteArray& request);

QByteArray WriteRequest(const QString& nameSpace, const QString& operation,
                        const TLQArguments& arguments);
// The same request with its long base64 contents left to be encoded while it is sent.
TLQOutgoingText WriteRequestPieces(const QString& nameSpace, const QString& operation,
                                   const TLQArguments& arguments);
QByteArray WriteResponse(const QString& nameSpace, const QString& operation, bool hasResult,
                         const QVariant& result);
QByteArray WriteFault(const QString& faultCode, const QString& message);

struct TLQRequest
{
    QString nameSpace;
    QString operation;
    TLQArguments arguments;
};
// Throws ELQError on a malformed envelope. An envelope of its own (moved in) is let go as soon
// as its long base64 contents are decoded, before its values are read.
TLQRequest ReadRequest(QByteArray envelope);

struct TLQResponse
{
    bool fault = false;
    QString faultCode;
    QString faultString;
    bool hasResult = false;
    QVariant result;
};
// Throws ELQError on a malformed envelope; an envelope of its own is let go early, as above.
TLQResponse ReadResponse(QByteArray envelope);

} // namespace LQEnvelope
