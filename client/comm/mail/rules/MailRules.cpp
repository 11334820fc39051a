/*
 * Plain functions on texts and keys, with a fixed UUID namespace as their one shared value. A
 * server's UIDL answer goes through parseUidlAnswer to newMessages, which recomputes the key of
 * each line and keeps those not stored yet. Changing how receivedMailKey builds a key would
 * therefore make stored mails look new. folderName is the one table of folder texts, used both to
 * write labels and to read them back.
 */
#include "MailRules.h"

#include <QUuid>

namespace MailRules {

namespace {
// The namespace of received-mail keys; fixed, so that a mail keeps its key everywhere.
const QUuid kReceivedMailNamespace(QStringLiteral("{6D2F41C4-8B0E-4C55-9A57-3E1F0C9B2A71}"));
} // namespace

// "3 abc" gives 3 and "abc". A missing or leading blank, or a number that is not positive, returns
// the default line, which is not valid.
UidlLine parseUidlLine(const QString& line)
{
    QString text = line;
    while (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    UidlLine result;
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank <= 0)
        return result;
    bool ok = false;
    const int number = text.left(blank).toInt(&ok);
    if (!ok || number <= 0)
        return result;
    result.number = number;
    result.uid = text.mid(blank + 1);
    return result;
}

// The "+OK" status line and the closing "." need no special case: neither starts with a number and
// a blank, so both drop out as invalid.
QList<UidlLine> parseUidlAnswer(const QByteArray& answer)
{
    QList<UidlLine> lines;
    for (const QByteArray& raw : answer.split('\n')) {
        const UidlLine line = parseUidlLine(QString::fromLatin1(raw));
        if (line.valid())
            lines.append(line);
    }
    return lines;
}

QString receivedMailKey(const QString& accountId, const QString& uid)
{
    // The line break keeps the two parts apart: "a" with "bc" and "ab" with "c" give different
    // keys.
    const QByteArray name = accountId.toUtf8() + '\n' + uid.toUtf8();
    return QUuid::createUuidV5(kReceivedMailNamespace, name)
        .toString(QUuid::WithoutBraces)
        .toUpper();
}

// Looks at the UUID version alone, so any name-based SHA-1 UUID passes; text that is no UUID does
// not.
bool isReceivedMailKey(const QString& key)
{
    return QUuid::fromString(key).version() == QUuid::Sha1;
}

QList<UidlLine> newMessages(const QList<UidlLine>& all, const QString& accountId,
                            const QSet<QString>& storedKeys)
{
    QList<UidlLine> fresh;
    for (const UidlLine& line : all) {
        if (!storedKeys.contains(receivedMailKey(accountId, line.uid)))
            fresh.append(line);
    }
    return fresh;
}

QString folderName(int folder)
{
    switch (folder) {
    case Inbox:
        return QStringLiteral("收件箱");
    case Outbox:
        return QStringLiteral("发件箱");
    case Sent:
        return QStringLiteral("已发送邮箱");
    case Trash:
        return QStringLiteral("垃圾箱");
    default:
        return QString();
    }
}

// The loop stays within the codes that have a name. folderName gives an empty text for others, and
// every label contains an empty text.
int folderOfLabel(const QString& label)
{
    for (int folder = Inbox; folder <= Trash; ++folder) {
        if (label.contains(folderName(folder)))
            return folder;
    }
    return NoFolder;
}

int folderOfName(const QString& name)
{
    for (int folder = Inbox; folder <= Trash; ++folder) {
        if (name == folderName(folder))
            return folder;
    }
    return NoFolder;
}

QString folderLabel(int folder, int unread, int total)
{
    return QStringLiteral("%1(未读:%2,总共:%3)").arg(folderName(folder)).arg(unread).arg(total);
}

QString defaultAttachmentName()
{
    return QStringLiteral("默认附件名");
}

// Backslashes are turned first, so "C:\a\b.doc" gives "b.doc". NULs and outer blanks go before the
// check for dots, so ".. " is caught as well.
QString bareFileName(const QString& name)
{
    QString bare = name;
    bare.replace(QLatin1Char('\\'), QLatin1Char('/'));
    bare = bare.mid(bare.lastIndexOf(QLatin1Char('/')) + 1);
    bare.remove(QChar(0));
    bare = bare.trimmed();
    if (bare.isEmpty() || bare == QLatin1String(".") || bare == QLatin1String(".."))
        return defaultAttachmentName();
    return bare;
}

// The ">" is looked for behind the "<", so one in the name does no harm; if it is missing, the
// rest of the text is taken.
QString extractMailAddress(const QString& text)
{
    const qsizetype open = text.indexOf(QLatin1Char('<'));
    if (open < 0)
        return text;
    const qsizetype close = text.indexOf(QLatin1Char('>'), open + 1);
    return close < 0 ? text.mid(open + 1) : text.mid(open + 1, close - open - 1);
}

QString extractMailName(const QString& text)
{
    const qsizetype open = text.indexOf(QLatin1Char('<'));
    return open < 0 ? text : text.left(open);
}

QString plainTextAsHtml(const QString& text)
{
    QString normal = text;
    // Pairs go first; otherwise the CR of each pair would become a second break. "a\r\n\r\nb\r\n"
    // ends up as "a", an empty line and "b".
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The break that ends the last line starts no line of its own.
    while (normal.endsWith(QLatin1Char('\n')))
        normal.chop(1);
    QStringList lines = normal.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.toHtmlEscaped();
    return lines.join(QLatin1String("<br>\r\n"));
}

QString unknownDate()
{
    return QStringLiteral("1899-12-30");
}

} // namespace MailRules
