#pragma once

// Reads workbooks back the way a user's spreadsheet program does: LibreOffice (headless)
// opens each one and saves its first sheet as CSV with every text cell quoted, so that a
// cell's kind shows: a number or date written as such comes unquoted, shown in its cell
// format ("¥854.55", "2026-03-05"); text comes quoted. Cells are parted by ";", so that a
// grouped number ("¥1,250.00") needs no quotes.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace sheettest {

struct Cell
{
    QString text;
    bool isText = false; // quoted: a text cell
    bool operator==(const Cell&) const = default;
};
using Sheet = QList<QList<Cell>>;

inline bool officeAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

inline Sheet parseCsv(const QString& csv)
{
    Sheet rows;
    QList<Cell> row;
    Cell cell;
    bool inQuotes = false;
    bool any = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        if (inQuotes) {
            if (c == u'"' && i + 1 < csv.size() && csv[i + 1] == u'"') {
                cell.text += u'"';
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                cell.text += c;
            }
        } else if (c == u'"') {
            inQuotes = true;
            cell.isText = true;
            any = true;
        } else if (c == u';') {
            row << cell;
            cell = {};
        } else if (c == u'\n') {
            row << cell;
            rows << row;
            row.clear();
            cell = {};
            any = false;
        } else if (c != u'\r') {
            cell.text += c;
            any = true;
        }
    }
    if (any || !row.isEmpty()) {
        row << cell;
        rows << row;
    }
    return rows;
}

// Each workbook's first sheet, by the workbook's path; empty when LibreOffice failed.
inline QHash<QString, Sheet> readWorkbooks(const QStringList& workbooks)
{
    QHash<QString, Sheet> sheets;
    QTemporaryDir dir;
    QProcess office;
    QStringList args{QStringLiteral("--headless"),
                     QStringLiteral("-env:UserInstallation=file://") + dir.filePath("profile"),
                     QStringLiteral("--convert-to"),
                     QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1,,0,true"),
                     QStringLiteral("--outdir"),
                     dir.filePath("csv")};
    args << workbooks;
    office.start(QStringLiteral("soffice"), args);
    if (!office.waitForFinished(600000))
        return sheets;
    for (const QString& workbook : workbooks) {
        QFile csv(QDir(dir.filePath("csv"))
                      .filePath(QFileInfo(workbook).completeBaseName() + QStringLiteral(".csv")));
        if (csv.open(QIODevice::ReadOnly))
            sheets.insert(workbook, parseCsv(QString::fromUtf8(csv.readAll())));
    }
    return sheets;
}

// For QCOMPARE's failure message.
inline char* toString(const Cell& cell)
{
    return qstrdup(((cell.isText ? QStringLiteral("text ") : QStringLiteral("value ")) + u'"' +
                    cell.text + u'"')
                       .toUtf8()
                       .constData());
}

inline Cell at(const Sheet& sheet, int row, int column)
{
    return sheet.value(row).value(column);
}

} // namespace sheettest
