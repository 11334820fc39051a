#pragma once

#include <QString>
#include <QStringList>

namespace kestrel {

// A pushed message between clients through the server: type ("00" online list, "77"
// data changed, "78" task or plan allotted, "79" new announcement), sender, payload and
// recipients. Users are named by their user key (User_Sale_Man_ID), never by their name,
// which two users may share: the sender is the sending user's key (the server puts it
// in), the recipients are keys joined with "," (for "00" the users online). On the wire
// the four fields are joined with "^;&&;^".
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
    // The recipients, each trimmed; empty entries dropped.
    QStringList recipientList() const;
    // The one form of a recipient list, on every side.
    static QString joinRecipients(const QStringList& userIds);

    bool operator==(const TCommBlock&) const = default;
};

} // namespace kestrel
