#pragma once

#include <QString>
#include <QStringList>

namespace kestrel {

// A pushed message between clients through the server: type ("00" online list, "77"
// data changed, "78" task or plan allotted, "79" new announcement), sender user name,
// payload and recipients (user names joined with ","). On the wire the four fields are
// joined with "^;&&;^".
struct TCommBlock
{
    QString type;
    QString sender;
    QString text;
    QString recipients;

    static const QString& separator();

    QString encode() const;
    // Splits at the separator; each of the first four parts trimmed, missing parts empty.
    static TCommBlock decode(const QString& text);
    QStringList recipientList() const;

    bool operator==(const TCommBlock&) const = default;
};

} // namespace kestrel
