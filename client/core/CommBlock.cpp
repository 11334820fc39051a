/*
 * Packs the four message fields into one string and takes them apart again; both directions rely
 * on the same separator and field order.
 */
#include "CommBlock.h"

#include <QStringList>

namespace {

QString trimmedOfControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20) {
        ++begin;
    }
    while (end > begin && text.at(end - 1).unicode() <= 0x20) {
        --end;
    }
    return text.mid(begin, end - begin);
}

} // namespace

QString TCommBlock::encode() const
{
    return Type + separator() + Sender + separator() + Text + separator() + Recipients;
}

TCommBlock TCommBlock::decode(const QString& text)
{
    const QStringList pieces = text.split(separator());
    TCommBlock block;
    QString* fields[] = {&block.Type, &block.Sender, &block.Text, &block.Recipients};
    // The double bound takes short input: "A^;&&;^ B" gives Type "A" and Sender "B", the rest stay
    // empty.
    for (int i = 0; i < 4 && i < pieces.size(); ++i) {
        *fields[i] = trimmedOfControls(pieces[i]);
    }
    return block;
}
