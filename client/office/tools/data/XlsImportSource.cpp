/*
 * Loads an .xls workbook through FreeXL and keeps its cells in memory as text. load() goes through
 * the sheets cell by cell and has cellText() turn each value into a string, while Workbook closes
 * the handle on each way out after a successful open. The other methods answer from m_sheets
 * alone, without touching the file again, so load() has to come first. columns() and rows() find
 * their sheet by name through sheet() and split it into its first row and the rest.
 */
#include "XlsImportSource.h"

#include "ClientError.h"

#include <freexl.h>

#include <QLocale>

#include <cmath>

namespace {

QString cellText(const FreeXL_CellValue& cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: {
        // Whole numbers come whole (an 18-digit account number, not "9.111e+17"); the
        // others with every digit the cell holds.
        const double value = cell.value.double_value;
        if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e21)
            return QString::number(value, 'f', 0);
        // The shortest text that reads back as the same double: 0.1 stays "0.1", and 1e21 or more
        // comes in exponent form.
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        // FreeXL delivers dates and times as text too; fromUtf8() copies it, so the string
        // outlives the workbook.
        return QString::fromUtf8(cell.value.text_value);
    default:
        return {};
    }
}

// Closes the workbook whatever ends the read.
class Workbook
{
public:
    explicit Workbook(const void* handle) : m_handle(handle) {}
    ~Workbook()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

private:
    const void* m_handle;
};

} // namespace

bool XlsImportSource::load(const QString& file, QString* error)
{
    const void* handle = nullptr;
    const QByteArray path = file.toLocal8Bit();
    if (freexl_open(path.constData(), &handle) != FREEXL_OK) {
        *error = QStringLiteral("无法读取Excel文件'%1'").arg(file);
        // The closer does not exist yet here, so a handle set by a failed open is released by
        // hand.
        if (handle)
            freexl_close(handle);
        return false;
    }
    Workbook closer(handle);
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        *error = QStringLiteral("无法读取Excel文件'%1'").arg(file);
        return false;
    }
    for (unsigned short index = 0; index < count; ++index) {
        const char* name = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        // The order counts: the dimensions and the cell values below are those of the active
        // worksheet, so the sheet must be selected first.
        if (freexl_get_worksheet_name(handle, index, &name) != FREEXL_OK ||
            freexl_select_active_worksheet(handle, index) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
            *error = QStringLiteral("无法读取Excel文件'%1'").arg(file);
            return false;
        }
        Sheet sheet{QString::fromUtf8(name), {}};
        for (unsigned int r = 0; r < rows; ++r) {
            QStringList line;
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                // A cell that cannot be read becomes an empty string and does not end the load, so
                // each line keeps one entry per column.
                line << (freexl_get_cell_value(handle, r, c, &cell) == FREEXL_OK ? cellText(cell)
                                                                                 : QString());
            }
            sheet.cells << line;
        }
        m_sheets << sheet;
    }
    return true;
}

QStringList XlsImportSource::tables() const
{
    QStringList names;
    for (const Sheet& sheet : m_sheets)
        names << sheet.name;
    return names;
}

const XlsImportSource::Sheet& XlsImportSource::sheet(const QString& table) const
{
    requireListed(table);
    // indexOf() gives -1 for an unknown name, so the requireListed() call has to stay ahead of
    // this index.
    return m_sheets[tables().indexOf(table)];
}

QStringList XlsImportSource::columns(const QString& table)
{
    const Sheet& s = sheet(table);
    return s.cells.isEmpty() ? QStringList() : s.cells.first();
}

QList<QStringList> XlsImportSource::rows(const QString& table)
{
    const Sheet& s = sheet(table);
    // A sheet with only its name row has no data rows, just like an empty one.
    return s.cells.size() <= 1 ? QList<QStringList>() : s.cells.mid(1);
}
