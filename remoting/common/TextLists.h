#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace kestrel {

// Splitting and joining of separated text. The two splitters differ on purpose: callers
// rely on SplitToNewList keeping a trailing empty piece and on SplitString dropping it.

// One item per piece between separators; the last piece is always added, also when it is
// empty. An empty text gives an empty list.
QStringList SplitToNewList(const QString& text, QChar separator);

// Clears list, adds every piece that ends at a separator (empty pieces kept), then the rest
// unless it is empty.
void SplitString(QChar separator, const QString& text, QStringList& list);
QStringList SplitString(QChar separator, const QString& text);

QString JoinList(const QString& separator, const QStringList& list);

// The trimmed non-empty items joined with ",".
QString JoinNonEmptyLines(const QStringList& list);

} // namespace kestrel
