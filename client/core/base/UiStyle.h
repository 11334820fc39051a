#pragma once

#include <QObject>
#include <QString>
#include <optional>

class IniFile;

// The client's looks; the values are those that the message dialogs and the style dialog
// know them by.
enum class UiStyle
{
    MacOS = 1,
    WinXP = 2,
    DeepBlue = 3,
    Protein = 4,
    BlueGlass = 5,
    ThemeFile = 6 // a style sheet file named by the user settings
};

// Applies the chosen look as the application's style sheet, so every open window, the
// message dialogs included, takes it at once.
class UiStyleManager : public QObject
{
    Q_OBJECT

public:
    // userSettings: the open UserCtrl.dll, where the style dialog's choice is kept
    // (section "LoginForm", key "UIType"); may be null.
    explicit UiStyleManager(IniFile* userSettings = nullptr, QObject* parent = nullptr);

    // How long a hint stays up, on every control.
    static constexpr int HintMs = 300000;

    // "UIType": 0 BlueGlass, 1 DeepBlue, 2 MacOS, 3 Protein, 4 WinXP, 5 the theme file,
    // anything else DeepBlue.
    static UiStyle styleForType(int uiType);
    static QString styleName(UiStyle style);
    // The built-in style sheet of a style (ThemeFile: DeepBlue's, the fallback).
    static QString builtInStyleSheet(UiStyle style);

    void setThemeFile(const QString& path) { m_themeFile = path; }
    QString themeFile() const { return m_themeFile; }
    // The style sheet the style gives now (the theme file's text for ThemeFile, DeepBlue's
    // when that file cannot be read).
    QString styleSheet(UiStyle style) const;

    // None before the first ApplyUIStyle.
    std::optional<UiStyle> current() const { return m_current; }

    // Switches to the style of uiType when it differs from the current one; fromDialog:
    // the user chose it, so it is stored in the user settings too.
    void ApplyUIStyle(int uiType, bool fromDialog = false);

signals:
    void styleChanged(UiStyle style);

private:
    IniFile* m_userSettings;
    QString m_themeFile;
    std::optional<UiStyle> m_current;
};
