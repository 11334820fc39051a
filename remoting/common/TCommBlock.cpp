#include "TCommBlock.h"

namespace kestrel {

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
    auto part = [&](int i) { return i < parts.size() ? parts[i].trimmed() : QString(); };
    return TCommBlock{part(0), part(1), part(2), part(3)};
}

QStringList TCommBlock::recipientList() const
{
    return recipients.split(QLatin1Char(','));
}

} // namespace kestrel
