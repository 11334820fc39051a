#pragma once

#include <QString>

// Reads passwords for the command line without showing or logging them.
class SecretReader
{
public:
    // One line from standard input. On a terminal the prompt goes to standard
    // error and the typed characters are not echoed. False at end of input.
    static bool readLine(const QString& prompt, QString* secret);

    // The value of an environment variable; false when it is not set.
    static bool fromEnvironment(const QString& variable, QString* secret);

    static bool stdinIsTerminal();
};
