#pragma once

#include <QString>

#include <cstdint>

namespace kestrel {

// The reversible text scrambler of the settings files and of the similar-name reply. It
// only keeps passwords from being read at a glance in a settings file; it is not
// encryption. The output is two upper-case hexadecimal digits per byte of the text's UTF-8
// form. A text holding U+0000 does not survive the round trip (a zero byte is
// indistinguishable from a repeated state byte); settings and replies never hold one.
QString ScrambleText(const QString& text, std::uint16_t key);
QString UnscrambleText(const QString& scrambled, std::uint16_t key);

// A password of a settings file, under the settings key (ScrambleKeys::settingsKey()).
QString ScrambleSettingText(const QString& text);
QString UnscrambleSettingText(const QString& scrambled);

// The keys shared by the client, the server and the administrator's configuration tool.
// Files and peers depend on their values, so the defaults never change.
class ScrambleKeys
{
public:
    static constexpr std::uint16_t kDefaultSettingsKey = 0x5AC3;
    static constexpr std::uint16_t kLikeNameReplyKey = 0x2E71;

    // The key of passwords in settings files. An installation may choose its own: the
    // environment variable KESTREL_SETTINGS_KEY (decimal or 0x-hexadecimal, 0..65535) or
    // setSettingsKey() overrides the default.
    static std::uint16_t settingsKey();
    static void setSettingsKey(std::uint16_t key);
    static void resetSettingsKey();

    // Parses a key setting; false for anything that is not a 16-bit number.
    static bool parseKey(const QString& text, std::uint16_t* key);
};

} // namespace kestrel
