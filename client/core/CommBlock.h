#pragma once

#include <QString>

// A pushed message between clients (through the server): type, sender's user name,
// payload and comma-separated recipients, joined by "^;&&;^" in this order.
struct TCommBlock
{
    QString Type;
    QString Sender;
    QString Text;
    QString Recipients;

    static QString separator() { return QStringLiteral("^;&&;^"); }

    QString encode() const;
    // Splits on the separator; the first four pieces, trimmed of blanks and control
    // characters, missing ones empty, further ones ignored.
    static TCommBlock decode(const QString& text);

    bool operator==(const TCommBlock&) const = default;
};
