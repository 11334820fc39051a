#include "XlsxExport.h"

#include "CommonLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cmath>
#include <filesystem>
#include <system_error>
#include <xlsxwriter.h>

namespace kestrel {

namespace {

void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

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

class Workbook
{
public:
    explicit Workbook(const QByteArray& path)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        m_book = workbook_new_opt(path.constData(), &options);
    }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return m_book; }
    lxw_error close()
    {
        lxw_workbook* book = m_book;
        m_book = nullptr;
        return workbook_close(book);
    }

private:
    lxw_workbook* m_book = nullptr;
};

bool writeCell(lxw_worksheet* sheet, int row, int column, const QVariant& value, QString* error)
{
    if (!value.isValid() || value.isNull())
        return true;
    lxw_error result = LXW_NO_ERROR;
    if (isNumeric(value)) {
        result = worksheet_write_number(sheet, static_cast<lxw_row_t>(row),
                                        static_cast<lxw_col_t>(column), value.toDouble(), nullptr);
    } else {
        const QString text = cellText(value);
        if (text.isEmpty())
            return true;
        if (text.size() > XlsxExport::kMaxCellText) {
            setError(error, QStringLiteral("第 %1 行第 %2 列的内容超过了 Excel 单元格的长度上限")
                                .arg(row + 1)
                                .arg(column + 1));
            return false;
        }
        const QByteArray utf8 = text.toUtf8();
        result = worksheet_write_string(sheet, static_cast<lxw_row_t>(row),
                                        static_cast<lxw_col_t>(column), utf8.constData(), nullptr);
    }
    if (result != LXW_NO_ERROR) {
        setError(error, QStringLiteral("写入第 %1 行第 %2 列失败：%3")
                            .arg(row + 1)
                            .arg(column + 1)
                            .arg(QString::fromUtf8(lxw_strerror(result))));
        return false;
    }
    return true;
}

} // namespace

QList<int> XlsxExport::allColumns(const QAbstractItemModel& model)
{
    QList<int> columns;
    for (int c = 0; c < model.columnCount(); ++c)
        columns.append(c);
    return columns;
}

bool XlsxExport::writeModel(const QAbstractItemModel& model, const QList<int>& columns,
                            const QString& path, const Progress& progress, QString* error)
{
    const int rows = model.rowCount();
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
    for (int c = 0; c < columns.size(); ++c) {
        if (!writeCell(sheet, 0, c, model.headerData(columns[c], Qt::Horizontal, Qt::DisplayRole),
                       error))
            return false;
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant value = model.data(model.index(r, columns[c]), Qt::DisplayRole);
            if (!writeCell(sheet, r + 1, c, value, error))
                return false;
        }
        if (progress)
            progress(r + 1, rows);
    }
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
    QTemporaryFile temporary(targetInfo.absoluteDir().filePath(
        QStringLiteral(".%1.XXXXXX.xlsx").arg(targetInfo.completeBaseName())));
    if (!temporary.open()) {
        setError(error, QStringLiteral("无法在 %1 中创建临时文件")
                            .arg(QDir::toNativeSeparators(targetInfo.absolutePath())));
        return false;
    }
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
    std::filesystem::rename(QFile::encodeName(temporary.fileName()).toStdString(),
                            QFile::encodeName(targetInfo.absoluteFilePath()).toStdString(), code);
    if (code) {
        setError(error, QStringLiteral("无法替换文件 %1：%2")
                            .arg(QDir::toNativeSeparators(target),
                                 QString::fromLocal8Bit(code.message().c_str())));
        return false;
    }
    temporary.setAutoRemove(false);
    qCDebug(lcCommon) << "exported" << model.rowCount() << "rows to" << target;
    return true;
}

} // namespace kestrel
