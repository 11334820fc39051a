/*
 * Turns text into hexadecimal digits and back with a running 16-bit state that starts as the key.
 * Each UTF-8 byte is combined with the state's high byte, and the resulting cipher byte, not the
 * plain one, moves the state on, so both directions pass through the same states. The settings
 * variants fetch their key from ScrambleKeys at every call, so text written under one key needs
 * that same key to be in force when it is read.
 */
#include "TextScrambler.h"

#include "CommonLog.h"
#include "HexText.h"

#include <QByteArray>

#include <atomic>

namespace kestrel {

namespace {

// Multiplier and addend of the scrambler's state; shared with every program that reads
// or writes scrambled text.
constexpr std::uint16_t kMultiplier = 0x9E35;
constexpr std::uint16_t kAddend = 0x3A7F;

std::uint16_t nextState(std::uint16_t state, std::uint8_t cipher)
{
    return static_cast<std::uint16_t>((state + cipher) * kMultiplier + kAddend);
}

std::uint8_t highByte(std::uint16_t state)
{
    return static_cast<std::uint8_t>(state >> 8);
}

// -1: no explicit choice yet, look at the environment.
std::atomic<int> g_settingsKey{-1};

} // namespace

QString ScrambleText(const QString& text, std::uint16_t key)
{
    const QByteArray plain = text.toUtf8();
    QByteArray cipher;
    cipher.reserve(plain.size());
    std::uint16_t state = key;
    for (char ch : plain) {
        const auto b = static_cast<std::uint8_t>(ch);
        auto c = static_cast<std::uint8_t>(b ^ highByte(state));
        // A zero result means that b equals the high byte; b is then stored unchanged, and
        // UnscrambleText recognizes it by that equality. At state 0x5AC3, "Z" (0x5A) stays 5A,
        // while "A" (0x41) becomes 1B.
        if (c == 0)
            c = b;
        cipher.append(static_cast<char>(c));
        state = nextState(state, c);
    }
    return BytesToHex(cipher);
}

QString UnscrambleText(const QString& scrambled, std::uint16_t key)
{
    const QByteArray cipher = HexToBytes(scrambled);
    QByteArray plain;
    plain.reserve(cipher.size());
    std::uint16_t state = key;
    for (char ch : cipher) {
        const auto c = static_cast<std::uint8_t>(ch);
        const std::uint8_t high = highByte(state);
        plain.append(static_cast<char>(c == high ? c : c ^ high));
        state = nextState(state, c);
    }
    return QString::fromUtf8(plain);
}

QString ScrambleSettingText(const QString& text)
{
    return ScrambleText(text, ScrambleKeys::settingsKey());
}

QString UnscrambleSettingText(const QString& scrambled)
{
    return UnscrambleText(scrambled, ScrambleKeys::settingsKey());
}

bool ScrambleKeys::parseKey(const QString& text, std::uint16_t* key)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    // Without the prefix the base is fixed at 10, so "010" is ten, not octal eight.
    const uint value = trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                           ? trimmed.mid(2).toUInt(&ok, 16)
                           : trimmed.toUInt(&ok, 10);
    if (!ok || value > 0xFFFF)
        return false;
    if (key)
        *key = static_cast<std::uint16_t>(value);
    return true;
}

std::uint16_t ScrambleKeys::settingsKey()
{
    // Loaded once, so the test and the returned key agree even if another thread stores a new
    // choice in between.
    const int chosen = g_settingsKey.load();
    if (chosen >= 0)
        return static_cast<std::uint16_t>(chosen);
    const QString fromEnvironment = qEnvironmentVariable("KESTREL_SETTINGS_KEY");
    if (!fromEnvironment.isEmpty()) {
        std::uint16_t key = 0;
        if (parseKey(fromEnvironment, &key))
            return key;
        qCWarning(lcCommon) << "KESTREL_SETTINGS_KEY is not a 16-bit number; using the default";
    }
    return kDefaultSettingsKey;
}

void ScrambleKeys::setSettingsKey(std::uint16_t key)
{
    // Key 0 counts as an explicit choice too, since only a negative value means none.
    g_settingsKey.store(key);
}

void ScrambleKeys::resetSettingsKey()
{
    g_settingsKey.store(-1);
}

} // namespace kestrel
