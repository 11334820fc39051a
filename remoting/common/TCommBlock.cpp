/*
 * Packs a pushed message into one string and unpacks it again. encode() and decode() share
 * separator() and the same field order, so both must change together. Recipients stay one
 * comma-joined string inside the block until recipientList() splits them.
 */
#include "TCommBlock.h"

namespace kestrel {

namespace {
// Blanks and control characters both go, as the senders' trimming always did.
QString trimmedOfControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Goes by character code, so control characters such as NUL are cut too, which
    // QString::trimmed() would leave.
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}
} // namespace

const QString& TCommBlock::separator()
{
    static const QString sep = QStringLiteral("^;&&;^");
    return sep;
}

QString TCommBlock::encode() const
{
    return QStringList{type, sender, text, recipients}.join(separator());
}

TCommBlock TCommBlock::decode(const QString& text)
{
    const QStringList parts = text.split(separator());
    // Parts beyond the fourth are never asked for, so they are dropped.
    auto part = [&](int i) { return i < parts.size() ? trimmedOfControls(parts[i]) : QString(); };
    return TCommBlock{part(0), part(1), part(2), part(3)};
}

QStringList TCommBlock::recipientList() const
{
    QStringList out;
    for (const QString& part : recipients.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString id = trimmedOfControls(part);
        if (!id.isEmpty())
            out.append(id);
    }
    return out;
}

QString TCommBlock::joinRecipients(const QStringList& userIds)
{
    return userIds.join(QLatin1Char(','));
}

} // namespace kestrel
