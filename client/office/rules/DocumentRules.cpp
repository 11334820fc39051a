/*
 * Classifies documents, formats sizes and names, words the store's prompts and derives which menu
 * items a page enables. Everything is computed from the arguments alone: duplicate counts, rights
 * and the current selection are determined by the caller and come in as plain values.
 */
#include "DocumentRules.h"

#include <QLocale>

namespace DocumentRules {

int DocumentTypeFromName(const QString& fileName)
{
    if (fileName.size() < 5)
        return OtherDocument;
    // Four characters including the dot are compared, so "a.doc" is a Word document while "a.docx"
    // ends in "DOCX" and counts as other.
    const QString tail = fileName.right(4).toUpper();
    if (tail == QLatin1String(".DOC"))
        return WordDocument;
    if (tail == QLatin1String(".XLS"))
        return ExcelWorkbook;
    return OtherDocument;
}

QString DocumentTypeText(int type)
{
    switch (type) {
    case WordDocument:
        return QStringLiteral("WORD文档");
    case ExcelWorkbook:
        return QStringLiteral("EXCEL表格");
    case OtherDocument:
        return QStringLiteral("其它文档");
    default:
        return {};
    }
}

QString SizeText(qint64 size)
{
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = kKiB * 1024;
    constexpr qint64 kGiB = kMiB * 1024;
    if (size < kKiB)
        return QString::number(size) + QStringLiteral("字节");
    // The limits are tested on the exact size before rounding: 1536 gives "1.50KB", and 1048575,
    // one byte short of a MiB, still reads "1024.00KB".
    if (size < kMiB)
        return QString::number(double(size) / kKiB, 'f', 2) + QStringLiteral("KB");
    if (size < kGiB)
        return QString::number(double(size) / kMiB, 'f', 2) + QStringLiteral("MB");
    return {};
}

QString BareFileName(const QString& storedName, const QString& fallback)
{
    // Both separators are looked for whatever the platform; with neither present, cut is -1 and
    // mid(0) keeps the whole name.
    const qsizetype cut =
        std::max(storedName.lastIndexOf(QLatin1Char('/')), storedName.lastIndexOf(QLatin1Char('\\')));
    QString name;
    for (const QChar c : storedName.mid(cut + 1)) {
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            name.append(c);
    }
    // Trimming and the dot tests come after the characters are dropped, so a ".." with a control
    // character inside is still caught. "docs/" leaves nothing and gives fallback.
    name = name.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return fallback;
    return name;
}

BlobVerdict BlobSizeVerdict(qint64 blobSize)
{
    if (blobSize > kRefuseAbove)
        return BlobVerdict::Refuse;
    if (blobSize > kAskAbove && blobSize < kRefuseAbove)
        return BlobVerdict::Ask;
    return BlobVerdict::Store;
}

QString TooLargeText()
{
    return QStringLiteral("文件过大，系统无法保存！");
}

QString AskLargeText()
{
    return QStringLiteral("件太大，保存该文件可能要花比较长的时间，是否要保存？");
}

QString MissingDocumentText(const QString& name)
{
    return QStringLiteral("文档'") + name + QStringLiteral("'不存在，可能已经被其他用户所删除！");
}

QString ReplaceQuestion(const QString& path)
{
    return QStringLiteral("文件'") + path + QStringLiteral("'已经存在，是否替换已存在的文件？");
}

QString OverwriteQuestion(const QString& name)
{
    return QStringLiteral("文件'") + name + QStringLiteral("'已经存在，是否覆盖？");
}

QString DeleteFolderQuestion(const QString& caption)
{
    return QStringLiteral("确实要删除目录'") + caption +
           QStringLiteral("'及其属于该目录的所有文件吗？");
}

QString StatusText(int count, int selectedIndex)
{
    // selectedIndex counts from 0, so -1 for no selection prints 0.
    return QStringLiteral("共计") + QString::number(count) + QStringLiteral("个文档，") +
           QStringLiteral("当前是第") + QString::number(selectedIndex + 1) + QStringLiteral("个");
}

QString CheckName(const QString& typedName, int duplicates)
{
    if (typedName.trimmed().isEmpty())
        return QStringLiteral("名称不能为空！");
    if (duplicates > 0)
        return QStringLiteral("该名称已经存在，请检查！");
    return {};
}

MenuRights MenuRightsFor(const PageState& state)
{
    MenuRights rights;
    // An upload needs a folder below the root as its target, so selecting the root is not enough.
    rights.upload = state.folderSelected && !state.rootSelected && state.hasFolders &&
                    state.mayInsert;
    rights.open = state.hasDocuments;
    rights.rename = state.hasDocuments && state.mayEdit;
    rights.deleteDocument = state.hasDocuments && state.mayDelete;
    rights.newFolder = state.mayInsert;
    rights.renameFolder = state.folderSelected && !state.rootSelected && state.mayEdit;
    rights.deleteFolder = state.mayDelete;
    return rights;
}

} // namespace DocumentRules
