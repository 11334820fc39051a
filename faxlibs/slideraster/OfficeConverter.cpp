/*
 * Converts a document by running LibreOffice on a private copy and accepting the result only if it
 * begins with the expected signature. The two public conversions differ just in the arguments they
 * pass to convert(), which does the work in order: set up folders, copy the source, run the
 * program, check the output, move it to the target. Failures pass through fail(), which keeps the
 * message for errorString() and logs it.
 */
#include "OfficeConverter.h"

#include "ProcessRunner.h"
#include "SlideRasterLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

OfficeConverter::OfficeConverter(QString workFolder, ConverterTools tools)
    : m_workFolder(std::move(workFolder)), m_tools(std::move(tools))
{
}

// Only the part after the last dot counts, cut to ten characters: "Deck.PPTX" gives "pptx",
// "a.tar.gz" gives "gz", and a name without a usable suffix gives "bin".
QString OfficeConverter::plainSuffix(const QString& source)
{
    QString suffix;
    for (const QChar c : QFileInfo(source).suffix().toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            suffix += c;
    }
    return suffix.isEmpty() ? QStringLiteral("bin") : suffix.left(10);
}

// With "impress_pdf_Export" and 99 the result is
// pdf:impress_pdf_Export:{"PageRange":{"type":"string","value":"1-99"}}. Without a filter name
// lastPage is ignored; zero or less means no page limit.
QString OfficeConverter::convertToArgument(const QString& exportFilter, int lastPage)
{
    if (exportFilter.isEmpty())
        return QStringLiteral("pdf"); // LibreOffice picks the filter of the loaded document
    QString argument = QStringLiteral("pdf:") + exportFilter;
    if (lastPage > 0)
        argument +=
            QStringLiteral(R"(:{"PageRange":{"type":"string","value":"1-%1"}})").arg(lastPage);
    return argument;
}

bool OfficeConverter::fail(const QString& message)
{
    m_error = message;
    qCWarning(lcSlideRaster).noquote() << message;
    return false;
}

bool OfficeConverter::convertToPdf(const QString& source, const QString& pdfTarget,
                                   const QString& exportFilter, int lastPage,
                                   const QString& importFilter)
{
    return convert(source, pdfTarget, convertToArgument(exportFilter, lastPage),
                   QStringLiteral("pdf"), "%PDF-", importFilter);
}

bool OfficeConverter::convertToFlatText(const QString& source, const QString& fodtTarget)
{
    return convert(source, fodtTarget, QStringLiteral("fodt"), QStringLiteral("fodt"), "<?xml",
                   QString());
}

bool OfficeConverter::convert(const QString& source, const QString& target,
                              const QString& convertTo, const QString& suffix,
                              const QByteArray& signature, const QString& importFilter)
{
    m_error.clear();
    if (!available())
        return fail(QStringLiteral("LibreOffice is not installed"));
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isFile())
        return fail(QStringLiteral("source file not found: %1").arg(source));

    // The profile is kept for the next conversion in the same work folder:
    // creating one costs LibreOffice a few seconds.
    const QDir work(m_workFolder);
    const QString profile = work.filePath(QStringLiteral("office-profile"));
    const QString temp = work.filePath(QStringLiteral("office-tmp"));
    // Removed with its contents on every return path, so a finished result has to be moved out
    // before this function ends.
    QTemporaryDir job(work.filePath(QStringLiteral("office-job-XXXXXX")));
    const QString inDir = job.filePath(QStringLiteral("in"));
    const QString outDir = job.filePath(QStringLiteral("out"));
    if (!job.isValid() || !QDir().mkpath(inDir) || !QDir().mkpath(outDir) || !QDir().mkpath(temp))
        return fail(QStringLiteral("cannot create work folders in %1").arg(m_workFolder));

    // The fixed base name also fixes the output name: LibreOffice writes source.pdf or source.fodt
    // into outDir, which is where the result is looked for below.
    const QString input = inDir + QStringLiteral("/source.") + plainSuffix(source);
    if (!QFile::copy(sourceInfo.absoluteFilePath(), input))
        return fail(QStringLiteral("cannot read source file %1").arg(source));

    // UserInstallation expects a URL, hence the conversion of the profile path.
    QStringList arguments{
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
        QStringLiteral("--headless"),
        QStringLiteral("--invisible"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nolockcheck"),
        QStringLiteral("--nologo"),
        QStringLiteral("--nodefault"),
    };
    if (!importFilter.isEmpty())
        arguments << QStringLiteral("--infilter=") + importFilter;
    arguments << QStringLiteral("--convert-to") << convertTo << QStringLiteral("--outdir") << outDir
              << input;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Sends the program's temporary files below the work folder instead of the system-wide one.
    environment.insert(QStringLiteral("TMPDIR"), temp);
    const ProcessRunner::Result run =
        ProcessRunner::run(m_tools.officeProgram, arguments, m_tools.officeTimeoutMs, environment);
    if (!run.ok()) {
        qCDebug(lcSlideRaster) << run.output;
        return fail(QStringLiteral("LibreOffice %1 converting %2").arg(run.describe(), source));
    }

    // LibreOffice reports a file it could not load on its output but still exits with 0.
    QFile produced(outDir + QStringLiteral("/source.") + suffix);
    // Reads just the signature's length, five bytes for "%PDF-"; a missing, empty or shorter file
    // fails the test too.
    if (!produced.open(QIODevice::ReadOnly) ||
        !produced.read(signature.size()).startsWith(signature)) {
        qCDebug(lcSlideRaster) << run.output;
        return fail(QStringLiteral("LibreOffice could not convert %1").arg(source));
    }
    produced.close();
    // QFile::rename does not replace an existing file, so the old target goes first. Waiting until
    // the signature has matched means a failed conversion leaves an earlier target untouched.
    QFile::remove(target);
    if (!produced.rename(target))
        return fail(QStringLiteral("cannot write %1").arg(target));
    return true;
}
