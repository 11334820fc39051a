/*
 * Turns a presentation into a PDF by handing it to an OfficeConverter bound to one work folder.
 * Init has to succeed before either Print works: it settles on the caller's folder or a temporary
 * one owned here, and both Print forms then share that converter. Quit drops this state and may be
 * followed by another Init.
 */
#include "CSlidePrinter.h"

#include "OfficeConverter.h"
#include "SlideRasterLog.h"

#include <QDir>
#include <QFile>

CSlidePrinter::CSlidePrinter() = default;

CSlidePrinter::~CSlidePrinter()
{
    Quit();
}

bool CSlidePrinter::Init(const QString& workFolder, const ConverterTools& tools)
{
    // A repeated Init thus discards the earlier job file and folder, and a failed one leaves the
    // printer stopped.
    Quit();
    m_error.clear();
    if (tools.officeProgram.isEmpty()) {
        m_error = QStringLiteral("LibreOffice is not installed");
        qCWarning(lcSlideRaster).noquote() << m_error;
        return false;
    }
    m_workFolder = workFolder;
    if (m_workFolder.isEmpty()) {
        m_ownFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                      QStringLiteral("/kestrel-slides-XXXXXX"));
        if (!m_ownFolder->isValid()) {
            m_error = QStringLiteral("cannot create a private temporary folder");
            qCWarning(lcSlideRaster).noquote() << m_error << m_ownFolder->errorString();
            m_ownFolder.reset();
            return false;
        }
        m_workFolder = m_ownFolder->path();
    }
    m_office = std::make_unique<OfficeConverter>(m_workFolder, tools);
    m_started = true;
    return true;
}

bool CSlidePrinter::Print(const QString& source)
{
    if (!m_started)
        return false;
    const QString job = QDir(m_workFolder).filePath(QStringLiteral("printed-slides.pdf"));
    // Cleared before the attempt, so a failed print leaves printedFile() empty instead of naming
    // the previous job.
    m_printed.clear();
    if (!Print(source, job))
        return false;
    m_printed = job;
    return true;
}

bool CSlidePrinter::Print(const QString& source, const QString& pdfTarget)
{
    if (!m_started) {
        m_error = QStringLiteral("the slide printer is not started");
        return false;
    }
    if (!m_office->convertToPdf(source, pdfTarget, QStringLiteral("impress_pdf_Export"),
                                LastSlide)) {
        m_error = m_office->errorString();
        return false;
    }
    return true;
}

void CSlidePrinter::Quit()
{
    // An owned folder takes the PDF with it when reset; in a caller's folder the file is removed
    // singly. The test needs m_ownFolder, so it precedes the resets.
    if (!m_ownFolder && !m_printed.isEmpty())
        QFile::remove(m_printed);
    m_office.reset();
    m_ownFolder.reset();
    m_workFolder.clear();
    m_printed.clear();
    m_started = false;
}
