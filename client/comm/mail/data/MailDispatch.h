#pragma once

#include "MailDraftStore.h"
#include "MailMessageBuilder.h"

#include <QStringList>

// What one "send" hands to the sending dialog: the message, the envelope sender, the
// recipient lines (one message each) and, in single mode, the copy addresses that go with
// the one line. Mass mode sends no copies.
struct MailDispatch
{
    BuiltMail built;
    QString envelopeFrom;
    QStringList lines;
    QStringList copies;

    // The Content-ID domain when no other is set.
    static QString defaultDomain();

    // Built from the composer's mail; stored attachments are read through store.
    static MailDispatch prepare(const MailDraft& draft, const QString& plainText, bool mass,
                                const QString& domain, MailDraftStore& store);
};
