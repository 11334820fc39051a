/*
 * Gets a secret either as one line of standard input or from an environment variable. When input
 * is a terminal, the prompt goes out first, then an EchoOff object keeps echo off while the
 * characters are read, and its destructor puts the saved settings back.
 */
#include "SecretReader.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {
// Switches terminal echo off for its lifetime.
class EchoOff
{
public:
    EchoOff()
    {
        if (tcgetattr(STDIN_FILENO, &m_saved) == 0) {
            termios quiet = m_saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            // True only when both terminal calls succeeded, so the destructor never writes back
            // settings that were not read or not changed.
            m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~EchoOff()
    {
        if (m_active)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios m_saved{};
    bool m_active = false;
};
} // namespace

bool SecretReader::stdinIsTerminal()
{
    return isatty(STDIN_FILENO) == 1;
}

bool SecretReader::readLine(const QString& prompt, QString* secret)
{
    const bool terminal = stdinIsTerminal();
    std::string line;
    bool gotLine = false;
    {
        std::unique_ptr<EchoOff> echoOff;
        if (terminal) {
            std::fputs(prompt.toLocal8Bit().constData(), stderr);
            std::fflush(stderr);
            echoOff = std::make_unique<EchoOff>();
        }
        int c;
        while ((c = std::fgetc(stdin)) != EOF) {
            // Set by the first character, so an empty line returns true with an empty secret,
            // while immediate end of input returns false.
            gotLine = true;
            if (c == '\n')
                break;
            line.push_back(char(c));
        }
    }
    if (terminal)
        std::fputs("\n", stderr);
    // A line that ended in CR LF still has its CR here.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    *secret = QString::fromUtf8(line.data(), qsizetype(line.size()));
    std::fill(line.begin(), line.end(), '\0');
    return gotLine;
}

bool SecretReader::fromEnvironment(const QString& variable, QString* secret)
{
    if (variable.isEmpty() || !qEnvironmentVariableIsSet(variable.toLocal8Bit().constData()))
        return false;
    *secret = qEnvironmentVariable(variable.toLocal8Bit().constData());
    return true;
}
