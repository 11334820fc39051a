#include "DocRastRules.h"

#include <QFileInfo>

namespace DocRastRules {

QStringList splitSources(const QString& text)
{
    QStringList paths;
    qsizetype start = 0;
    while (paths.size() < MaxSources) {
        const qsizetype separator = text.indexOf(u';', start);
        if (separator < 0) {
            if (start < text.size())
                paths << text.mid(start);
            break;
        }
        paths << text.mid(start, separator - start);
        start = separator + 1;
    }
    return paths;
}

SourceKind sourceKind(const QString& path)
{
    struct Entry
    {
        const char* suffix;
        SourceKind kind;
    };
    // In this order: the first suffix that starts the file's own suffix wins.
    static const Entry table[] = {
        {"PDF", SourceKind::Pdf},         {"DOC", SourceKind::Document},
        {"XLS", SourceKind::Spreadsheet}, {"TXT", SourceKind::PlainText},
        {"RTF", SourceKind::RichText},    {"PPT", SourceKind::Presentation},
        {"TIF", SourceKind::Tiff},        {"JPG", SourceKind::Picture},
        {"BMP", SourceKind::Picture},     {"GIF", SourceKind::Picture},
    };
    const QString suffix = QFileInfo(path).suffix().toUpper();
    if (suffix.isEmpty())
        return SourceKind::None;
    for (const Entry& entry : table) {
        if (suffix.startsWith(QLatin1String(entry.suffix)))
            return entry.kind;
    }
    return SourceKind::None;
}

int pageLimit(SourceKind kind)
{
    switch (kind) {
    case SourceKind::Pdf:
        return 31;
    case SourceKind::Spreadsheet:
        return 30;
    case SourceKind::Presentation:
        return 99;
    case SourceKind::Tiff:
        return 10000;
    case SourceKind::Picture:
        return 1;
    case SourceKind::Document:
    case SourceKind::PlainText:
    case SourceKind::RichText:
    case SourceKind::None:
        break;
    }
    return 0;
}

bool isTiffTarget(const QString& path)
{
    return QFileInfo(path).suffix().toUpper().startsWith(QLatin1String("TIF"));
}

} // namespace DocRastRules
