/*
 * Offers the slide printer through plain C functions working on one process-wide CSlidePrinter.
 * All four take the same mutex, so a call made during a print waits until that print has finished.
 */
#include "SlideRaster.h"

#include "CSlidePrinter.h"
#include "SlideRasterLog.h"

#include <QMutex>
#include <QMutexLocker>
#include <cstring>
#include <memory>

namespace {

QMutex& printerMutex()
{
    static QMutex mutex;
    return mutex;
}

std::unique_ptr<CSlidePrinter>& currentPrinter()
{
    static std::unique_ptr<CSlidePrinter> printer;
    return printer;
}

} // namespace

extern "C" {

int InitSlideRasterSvr(void)
{
    QMutexLocker lock(&printerMutex());
    // Replacing the pointer destroys the previous printer, whose destructor removes its files. If
    // Init then fails, the unstarted printer stays and DoSlideRaster turns it away.
    currentPrinter() = std::make_unique<CSlidePrinter>();
    return currentPrinter()->Init() ? 1 : 0;
}

int DoSlideRaster(const char* path)
{
    QMutexLocker lock(&printerMutex());
    CSlidePrinter* printer = currentPrinter().get();
    if (!path || !printer || !printer->started())
        return 0;
    return printer->Print(QString::fromUtf8(path)) ? 1 : 0;
}

int CloseSlideRasterSvr(void)
{
    QMutexLocker lock(&printerMutex());
    currentPrinter().reset();
    return 1;
}

int SlideRasterPrintedFile(char* buffer, int size)
{
    QMutexLocker lock(&printerMutex());
    const CSlidePrinter* printer = currentPrinter().get();
    const QByteArray path = printer ? printer->printedFile().toUtf8() : QByteArray();
    if (buffer && size > 0)
        buffer[0] = '\0';
    if (path.isEmpty())
        return 0;
    // Strictly less, to leave room for the NUL: a 40-byte path needs size 41. Otherwise the buffer
    // stays empty and the returned length tells the caller what to allocate.
    if (buffer && path.size() < size)
        std::memcpy(buffer, path.constData(), size_t(path.size()) + 1);
    return int(path.size());
}
}
