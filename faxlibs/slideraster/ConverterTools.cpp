/*
 * Searches PATH for the converter programs and keeps the result as one mutex-guarded setting,
 * handed out by copy. The first current() runs the search unless setCurrent() has already stored a
 * value.
 */
#include "ConverterTools.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <optional>

namespace {

QMutex& toolsMutex()
{
    static QMutex mutex;
    return mutex;
}

std::optional<ConverterTools>& storedTools()
{
    static std::optional<ConverterTools> tools;
    return tools;
}

// List order is preference: "soffice" wins over "libreoffice" when both exist. Empty when none is
// found.
QString findFirst(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

} // namespace

ConverterTools ConverterTools::defaults()
{
    ConverterTools tools;
    tools.officeProgram = findFirst({"soffice", "libreoffice"});
    tools.ghostscriptProgram = findFirst({"gs"});
    return tools;
}

ConverterTools ConverterTools::current()
{
    QMutexLocker lock(&toolsMutex());
    // Tests whether a value was stored, not whether programs were found, so an unsuccessful search
    // is not repeated.
    if (!storedTools())
        storedTools() = defaults();
    return *storedTools();
}

void ConverterTools::setCurrent(const ConverterTools& tools)
{
    QMutexLocker lock(&toolsMutex());
    storedTools() = tools;
}
