/*
 * Derives fixed row keys from names and replaces the {{id:...}} tokens in seed text with them, so
 * that the same name gives the same key in every database and on every run.
 */
#include "SeedKeys.h"

#include <QUuid>

namespace {
const QUuid& seedNamespace()
{
    // This value must not change: all derived keys would change with it, and rows in existing
    // databases would no longer be recognised.
    static const QUuid ns(QStringLiteral("{6f1c3c5e-2a57-4b0e-9a43-7d1f0c2e8b61}"));
    return ns;
}
} // namespace

QString SeedKeys::keyFor(const QString& name)
{
    // The name is hashed as it is, so a difference in letter case gives another key.
    return QUuid::createUuidV5(seedNamespace(), name).toString(QUuid::WithoutBraces).toUpper();
}

bool SeedKeys::resolve(const QString& text, QString* resolved, QString* error)
{
    static const QString open = QStringLiteral("{{id:");
    static const QString close = QStringLiteral("}}");
    QString out;
    qsizetype pos = 0;
    while (true) {
        const qsizetype start = text.indexOf(open, pos);
        if (start < 0) {
            out += QStringView(text).mid(pos);
            break;
        }
        const qsizetype end = text.indexOf(close, start + open.size());
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), start);
        // A token must close on its own line; otherwise a forgotten bracket would swallow text up
        // to the next token's end.
        if (end < 0 || (lineEnd >= 0 && end > lineEnd)) {
            *error = QStringLiteral("key token not closed at offset %1").arg(start);
            return false;
        }
        const QString name = text.mid(start + open.size(), end - start - open.size()).trimmed();
        if (name.isEmpty()) {
            *error = QStringLiteral("key token without a name at offset %1").arg(start);
            return false;
        }
        // In "x {{id:A}} y" the token starts at 2 and its end is found at 8, so "x " and the key
        // of A are appended and the search goes on at 10.
        out += QStringView(text).mid(pos, start - pos);
        out += keyFor(name);
        pos = end + close.size();
    }
    *resolved = out;
    return true;
}
