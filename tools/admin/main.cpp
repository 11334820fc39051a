/*
 * Hands the command line to AdminTool and returns its result as exit code.
 */
#include "AdminTool.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestrel-admin"));
    AdminTool tool;
    return tool.run(QCoreApplication::arguments());
}
