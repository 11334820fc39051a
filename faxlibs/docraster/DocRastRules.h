#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The rules of a conversion job: how the source list is read, which converter
// a file goes to, and how many of its pages reach the fax.
namespace DocRastRules {

constexpr int MaxSources = 10;

enum class SourceKind
{
    None,
    Pdf,
    Document,
    Spreadsheet,
    PlainText,
    RichText,
    Presentation,
    Tiff,
    Picture
};

// Source text "a;b;c": pieces before a ';' are taken as they stand (an empty
// one too, which then fails the job); the piece after the last ';' only when
// it is not empty. At most MaxSources paths; the rest of the text is ignored.
QStringList splitSources(const QString& text);

// The kind is read from the file name's suffix: ".pdf", ".doc*", ".xls*",
// ".txt", ".rtf", ".ppt*", ".tif*", ".jpg", ".bmp", ".gif", in any case.
// Folder names play no part.
SourceKind sourceKind(const QString& path);

// Most pages a source of this kind contributes; 0 for no limit.
int pageLimit(SourceKind kind);

// A fax target is a file whose suffix starts with "tif".
bool isTiffTarget(const QString& path);

// Word-processor documents are printed with no page margin below this many points: the
// printer cannot reach the paper's very edge, and a fax page starts right there.
constexpr double MinimumMarginPt = 2.85;

// A flat XML text document (.fodt) with every page layout's top, bottom, left and right
// margin below MinimumMarginPt raised to it; a margin the layout does not give counts as
// 0. Null when no margin needed raising.
QByteArray raiseNarrowMargins(const QByteArray& flatDocument);

} // namespace DocRastRules
