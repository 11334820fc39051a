#pragma once

#include "SchemaInstaller.h"

#include <QString>

// Makes a fresh SQLite application database (the local mode's UserData.dll)
// with the schema and seed rows. The file is built under a temporary name
// beside the target and renamed into place only when complete, so a failure
// leaves no file behind and an existing file is never touched.
class SqliteDatabaseCreator
{
public:
    explicit SqliteDatabaseCreator(SchemaInstaller installer = SchemaInstaller());

    bool create(const QString& path, QString* error) const;

private:
    SchemaInstaller m_installer;
};
