#pragma once

#include <QString>

namespace kestrel {

// Compacts the local database file (SQLite) into target: a defragmented copy made with
// "VACUUM INTO", written beside target and moved into its place only when complete, so a
// failure never leaves a half-written target or touches an existing one. False (with a
// message) when the source is missing, is not a database, or is the target itself.
bool CompactAccessDatabase(const QString& source, const QString& target, QString* error = nullptr);

} // namespace kestrel
