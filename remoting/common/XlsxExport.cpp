/*
 * Exports the chosen columns of a Qt item model to an Excel workbook through libxlsxwriter.
 * exportModel() has writeModel() fill a temporary file next to the target and renames it over the
 * target only after everything succeeded, so a failed export leaves an existing file as it was.
 * writeModel() settles one kind per column, writes the titles, then hands the stored and the shown
 * value of each cell to CellWriter, which chooses between text, number and date. Rows must be
 * written from top to bottom because the workbook runs in constant-memory mode. The first failure
 * sets the error text and ends the export.
 */
#include "XlsxExport.h"
#include "ErrorOut.h"

#include "CommonLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cmath>
#include <filesystem>
#include <system_error>
#include <xlsxwriter.h>

namespace kestrel {

namespace {

// Judges by the stored type, so a text of digits is not numeric here. NaN and infinities are
// refused as well, because an Excel number cell cannot hold them.
bool isNumeric(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble());
    default:
        return false;
    }
}

// Spells dates and times with fixed patterns, independent of the locale; used for the column
// titles and for cells whose shown text is empty.
QString cellText(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return value.toString();
    }
}

// A date or date-time as the stored texts spell them, or a date value; invalid otherwise.
// hasTime tells whether the value carries a time of day.
QDateTime dateValue(const QVariant& value, bool* hasTime)
{
    *hasTime = false;
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    if (value.metaType().id() == QMetaType::QDateTime) {
        // A date-time value at midnight counts as a plain date, whereas a text that spells out
        // "00:00:00" keeps its time.
        const QDateTime at = value.toDateTime();
        *hasTime = at.time() != QTime(0, 0);
        return at;
    }
    if (value.metaType().id() != QMetaType::QString)
        return {};
    static const QRegularExpression shape(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}(:\\d{2})?)?$"));
    const QString text = value.toString();
    // The pattern checks only the layout: "2024-13-45" passes it, and the parsing below then
    // returns an invalid date-time.
    if (!shape.match(text).hasMatch())
        return {};
    // The length tells the three layouts apart: 10 characters are a date, 16 add hours and
    // minutes, 19 add seconds.
    if (text.size() == 10)
        return QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).startOfDay();
    *hasTime = true;
    return QDateTime::fromString(text, text.size() == 16 ? QStringLiteral("yyyy-MM-dd HH:mm")
                                                         : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The shown text of a number, read back: its value and how it is laid out.
struct ShownNumber
{
    bool ok = false;
    double value = 0;
    int decimals = 0;
    bool percent = false;
    bool grouped = false;
    bool currency = false;
};

// Strips the currency sign, percent sign and grouping commas, noting each, then reads the rest as
// a plain decimal. "¥1,234.50" gives 1234.5 with 2 decimals, grouped and currency; "12.5%" gives
// 12.5 with 1 decimal and percent. For other text ok stays false, and the value must not be used.
ShownNumber readShown(QString text)
{
    ShownNumber shown;
    text = text.trimmed();
    for (const QChar sign : {QChar(0xFFE5), QChar(0x00A5)}) {
        if (text.endsWith(sign) || text.startsWith(sign)) {
            shown.currency = true;
            text.remove(sign);
        }
    }
    if (text.endsWith(u'%')) {
        shown.percent = true;
        text.chop(1);
    }
    if (text.contains(u',')) {
        shown.grouped = true;
        text.remove(u',');
    }
    static const QRegularExpression plain(QStringLiteral("^-?\\d+(\\.(\\d+))?$"));
    const QRegularExpressionMatch match = plain.match(text.trimmed());
    if (!match.hasMatch())
        return shown;
    // Group 2 holds the digits after the point; its length is 0 when there is no fraction.
    shown.decimals = int(match.capturedLength(2));
    shown.value = text.trimmed().toDouble(&shown.ok);
    return shown;
}

// Builds the Excel format that repeats the shown layout: 2 decimals with grouping give "#,##0.00",
// 0 decimals without it give "0".
QString numberFormat(int decimals, bool grouped)
{
    QString format = grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        format += u'.' + QString(decimals, u'0');
    return format;
}

// Whether shown is value rounded to the shown decimals.
bool sameNumber(double value, const ShownNumber& shown, double scale)
{
    // Half a unit of the last shown digit is the largest rounding error, and the relative term
    // absorbs binary inaccuracy. For 0.12345 at scale 100 shown as 12.3, the difference 0.045 is
    // within 0.05, so they match.
    const double step = std::pow(10.0, -shown.decimals) / 2.0;
    return std::abs(value * scale - shown.value) <= step + 1e-9 * std::abs(shown.value);
}

// Owns the library's workbook and the formats made for it. The formats belong to the workbook, so
// they must not be used after close().
class Workbook
{
public:
    explicit Workbook(const QByteArray& path)
    {
        lxw_workbook_options options{};
        // In this mode the library keeps only the current row in memory and flushes it when a
        // later row starts; a cell of an earlier row can no longer be written.
        options.constant_memory = LXW_TRUE;
        m_book = workbook_new_opt(path.constData(), &options);
    }
    ~Workbook()
    {
        // Reached with a live workbook when writeModel() returns early; closing is also what frees
        // it, and the result is dropped because the export has already failed.
        if (m_book)
            workbook_close(m_book);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return m_book; }
    lxw_error close()
    {
        lxw_workbook* book = m_book;
        // Cleared first, because workbook_close() frees the workbook and the destructor must not
        // close it again.
        m_book = nullptr;
        return workbook_close(book);
    }
    // The cell format showing numbers as format says; one per distinct text.
    lxw_format* format(const QString& format)
    {
        // A null format makes the library write the cell with its default format.
        if (format.isEmpty())
            return nullptr;
        // Every workbook_add_format() call adds another format to the workbook, so asking per cell
        // without this lookup would pile up one for each number.
        auto found = m_formats.constFind(format);
        if (found != m_formats.cend())
            return *found;
        lxw_format* made = workbook_add_format(m_book);
        format_set_num_format(made, format.toUtf8().constData());
        m_formats.insert(format, made);
        return made;
    }

private:
    lxw_workbook* m_book = nullptr;
    QHash<QString, lxw_format*> m_formats;
};

const QString kMoneyFormat = QStringLiteral("[$\u00A5-804]#,##0.00");
const QString kDateFormat = QStringLiteral("yyyy-mm-dd");
// Excel reads mm as minutes when it follows hh and as months otherwise, hence the lower-case
// spelling that differs from Qt's patterns in cellText().
const QString kDateTimeFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss");

// Writes single cells at zero-based positions. Each writing method returns false after setting the
// error text, which names the row and column counted from 1 as Excel shows them; the caller should
// then stop.
class CellWriter
{
public:
    CellWriter(Workbook& book, lxw_worksheet* sheet, QString* error)
        : m_book(book), m_sheet(sheet), m_error(error)
    {
    }

    bool text(int row, int column, const QString& text)
    {
        // An empty text counts as success and leaves the cell blank.
        if (text.isEmpty())
            return true;
        if (text.size() > XlsxExport::kMaxCellText) {
            setError(m_error, QStringLiteral("第 %1 行第 %2 列的内容超过了 Excel 单元格的长度上限")
                                  .arg(row + 1)
                                  .arg(column + 1));
            return false;
        }
        const QByteArray utf8 = text.toUtf8();
        return done(row, column,
                    worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column),
                                           utf8.constData(), nullptr));
    }

    bool number(int row, int column, double value, const QString& format)
    {
        return done(row, column,
                    worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value,
                                           m_book.format(format)));
    }

    bool date(int row, int column, const QDateTime& at, bool hasTime)
    {
        lxw_datetime when{};
        when.year = at.date().year();
        when.month = at.date().month();
        when.day = at.date().day();
        when.hour = at.time().hour();
        when.min = at.time().minute();
        // The seconds field is a floating-point number, so milliseconds go in as a fraction: 5 s
        // and 250 ms become 5.25.
        when.sec = at.time().second() + at.time().msec() / 1000.0;
        return done(
            row, column,
            worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &when,
                                     m_book.format(hasTime ? kDateTimeFormat : kDateFormat)));
    }

    // One data cell: value is what is stored, shown what the grid shows.
    bool cell(int row, int column, XlsxExport::ColumnKind kind, const QVariant& value,
              const QString& shown)
    {
        using Kind = XlsxExport::ColumnKind;
        // A null value leaves the cell blank, even if the grid shows something for it.
        if (!value.isValid() || value.isNull())
            return true;
        // Comes before the date and number tests, so in a text column a code such as "007" keeps
        // its zeros.
        if (kind == Kind::Text)
            return text(row, column, shown);
        bool hasTime = false;
        const QDateTime at = dateValue(value, &hasTime);
        // A text that merely looks like a date becomes one only in a date column; a real date
        // value is written as a date here whatever the remaining kind.
        if (at.isValid() && (kind == Kind::Date || value.metaType().id() != QMetaType::QString))
            return date(row, column, at, hasTime);
        const ShownNumber read = readShown(shown);
        double number = 0;
        if (isNumeric(value)) {
            number = value.toDouble();
        } else if ((kind == Kind::Number || kind == Kind::Money) && read.ok) {
            number = read.value; // a table that holds the shown texts only
        } else {
            // Reached by values that are neither dates nor usable numbers, including digit texts
            // in an Auto column, which stay text.
            return text(row, column, shown.isEmpty() ? cellText(value) : shown);
        }
        if (!read.ok && !shown.isEmpty()) // a code shown as its name
            return text(row, column, shown);
        // Money keeps its full stored number and one fixed format; the shown decimals and grouping
        // are not taken over.
        if (kind == Kind::Money || read.currency)
            return this->number(row, column, number, kMoneyFormat);
        // With nothing shown, or the number shown without special layout, the default format is
        // enough: 1234.5 shown as "1234.5" needs no format of its own.
        if (!read.ok || shown == QString::number(number, 'g', 15))
            return this->number(row, column, number, {});
        // Excel multiplies by 100 when it shows a percent format. A stored 0.125 shown as "12.5%"
        // matches at scale 100, so 0.125 is written unrounded with "0.0%".
        if (read.percent && sameNumber(number, read, 100))
            return this->number(row, column, number,
                                numberFormat(read.decimals, read.grouped) + u'%');
        // The stored number is not the fraction here: 12.5 shown as "12.5%" fails the match above,
        // so 12.5 / 100 = 0.125 is written.
        if (read.percent)
            return this->number(row, column, read.value / 100.0,
                                numberFormat(read.decimals, read.grouped) + u'%');
        // A grid that shows a scaled value (a rate as its percentage) is written as shown.
        return this->number(row, column, sameNumber(number, read, 1) ? number : read.value,
                            numberFormat(read.decimals, read.grouped));
    }

private:
    bool done(int row, int column, lxw_error result)
    {
        if (result == LXW_NO_ERROR)
            return true;
        setError(m_error, QStringLiteral("写入第 %1 行第 %2 列失败：%3")
                              .arg(row + 1)
                              .arg(column + 1)
                              .arg(QString::fromUtf8(lxw_strerror(result))));
        return false;
    }

    Workbook& m_book;
    lxw_worksheet* m_sheet;
    QString* m_error;
};

// Prefers the edit role, which can carry a typed, unrounded value, and falls back to the display
// role for models that offer nothing there.
QVariant storedValue(const QAbstractItemModel& model, const QModelIndex& index)
{
    const QVariant value = model.data(index, Qt::EditRole);
    return value.isValid() ? value : model.data(index, Qt::DisplayRole);
}

// The kind a column is written as: the model's word, else a date column when every value
// is a date, else Auto.
XlsxExport::ColumnKind columnKind(const QAbstractItemModel& model, int column)
{
    using Kind = XlsxExport::ColumnKind;
    // An explicit Auto in the header is treated like no answer and leads to the scan below.
    const QVariant said = model.headerData(column, Qt::Horizontal, XlsxExport::ColumnKindRole);
    if (said.isValid() && Kind(said.toInt()) != Kind::Auto)
        return Kind(said.toInt());
    bool any = false;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QVariant value = storedValue(model, model.index(row, column));
        // Empty cells say nothing about the kind; a column holding only such cells ends as Auto.
        if (!value.isValid() || value.isNull() || value.toString().isEmpty())
            continue;
        bool hasTime = false;
        // One value that is not a date settles the column, so the scan stops early.
        if (!dateValue(value, &hasTime).isValid())
            return Kind::Auto;
        any = true;
    }
    return any ? Kind::Date : Kind::Auto;
}

} // namespace

// Finds the kind from a database-style field name. The pattern is tied to the end of the name, so
// "unit_price" is Money but "price_list" is Number; the alternatives starting with ^ must match
// the whole name. A field that is not numeric gives Auto whatever its name.
XlsxExport::ColumnKind XlsxExport::kindOfField(const QString& fieldName, bool numeric)
{
    if (!numeric)
        return ColumnKind::Auto;
    static const QRegularExpression money(
        QStringLiteral("(money|price|_fee|_profit|balance|fund|saleroom|quote|^famount|^fdebit|"
                       "^fcredit)$"),
        QRegularExpression::CaseInsensitiveOption);
    return money.match(fieldName).hasMatch() ? ColumnKind::Money : ColumnKind::Number;
}

QList<int> XlsxExport::allColumns(const QAbstractItemModel& model)
{
    QList<int> columns;
    for (int c = 0; c < model.columnCount(); ++c)
        columns.append(c);
    return columns;
}

// Writes straight to path and may leave an incomplete file there on failure; exportModel()
// therefore passes a temporary name.
bool XlsxExport::writeModel(const QAbstractItemModel& model, const QList<int>& columns,
                            const QString& path, const Progress& progress, QString* error)
{
    const int rows = model.rowCount();
    // The title row takes one of the sheet's rows.
    if (rows + 1 > kMaxRows || columns.size() > kMaxColumns) {
        setError(error, QStringLiteral("数据超过了 Excel 工作表的行数或列数上限"));
        return false;
    }
    Workbook book(QFile::encodeName(path));
    if (!book.get()) {
        setError(error, QStringLiteral("无法创建文件 %1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), nullptr);
    if (!sheet) {
        setError(error, QStringLiteral("无法创建工作表"));
        return false;
    }
    CellWriter write(book, sheet, error);
    QList<ColumnKind> kinds;
    for (int c = 0; c < columns.size(); ++c) {
        // Decided once per column before any data row is written, since finding a date column may
        // need all its values.
        kinds << columnKind(model, columns[c]);
        const QVariant title = model.headerData(columns[c], Qt::Horizontal, Qt::DisplayRole);
        if (!write.text(0, c, cellText(title)))
            return false;
    }
    // The row loop must stay outermost for the constant-memory mode. c is the position in the
    // sheet and columns[c] the model's column, so the list's order sets the layout.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns.size(); ++c) {
            const QModelIndex index = model.index(r, columns[c]);
            if (!write.cell(r + 1, c, kinds[c], storedValue(model, index),
                            model.data(index, Qt::DisplayRole).toString()))
                return false;
        }
        // Reports finished rows out of the total; a model without rows gives no call.
        if (progress)
            progress(r + 1, rows);
    }
    // The file is assembled and saved only here, so errors such as a full disk appear now; leaving
    // this to the destructor would lose them.
    const lxw_error closed = book.close();
    if (closed != LXW_NO_ERROR) {
        setError(error,
                 QStringLiteral("保存文件 %1 失败：%2")
                     .arg(QDir::toNativeSeparators(path), QString::fromUtf8(lxw_strerror(closed))));
        return false;
    }
    return true;
}

bool XlsxExport::exportModel(const QAbstractItemModel& model, const QList<int>& columns,
                             const QString& target, const Progress& progress, QString* error)
{
    const QFileInfo targetInfo(target);
    // Placed in the target's own directory so that the final rename stays within one file system;
    // Qt replaces the X run with a unique part.
    QTemporaryFile temporary(targetInfo.absoluteDir().filePath(
        QStringLiteral(".%1.XXXXXX.xlsx").arg(targetInfo.completeBaseName())));
    if (!temporary.open()) {
        setError(error, QStringLiteral("无法在 %1 中创建临时文件")
                            .arg(QDir::toNativeSeparators(targetInfo.absolutePath())));
        return false;
    }
    // Closes the handle but keeps the name and the automatic removal; the library opens the file
    // itself by name.
    temporary.close();
    if (!writeModel(model, columns, temporary.fileName(), progress, error))
        return false;

    // The temporary file is private to its owner; the export gets the permissions of the
    // file it replaces, or those of an ordinary document.
    const QFileDevice::Permissions permissions =
        targetInfo.exists()
            ? QFile::permissions(targetInfo.absoluteFilePath())
            : (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
               QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile::setPermissions(temporary.fileName(), permissions);

    std::error_code code;
    // Replaces an existing target in one step, without a moment in which no file is there. If it
    // fails, the temporary file is removed on return.
    std::filesystem::rename(QFile::encodeName(temporary.fileName()).toStdString(),
                            QFile::encodeName(targetInfo.absoluteFilePath()).toStdString(), code);
    if (code) {
        setError(error, QStringLiteral("无法替换文件 %1：%2")
                            .arg(QDir::toNativeSeparators(target),
                                 QString::fromLocal8Bit(code.message().c_str())));
        return false;
    }
    // The file now bears the target's name, so there is no temporary file left for the destructor
    // to remove.
    temporary.setAutoRemove(false);
    qCDebug(lcCommon) << "exported" << model.rowCount() << "rows to" << target;
    return true;
}

} // namespace kestrel
