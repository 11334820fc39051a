/*
 * Turns a stored look number into a style, the style into a style sheet, and sets that sheet on
 * the whole application. The built-in looks share one sheet template filled from a colour palette,
 * while the theme file look takes its text from disk and falls back to DeepBlue. ApplyUIStyle
 * drives the chain, remembers the current style and announces each change by signal.
 */
#include "UiStyle.h"

#include "IniFile.h"

#include "ClientCoreLog.h"

#include <QApplication>
#include <QFile>

namespace {

// The colours and corner radius of one look. paletteOf fills it by position, so a new field or a
// changed order has to be followed in each of its lists.
struct Palette
{
    const char* window;
    const char* text;
    const char* buttonTop;
    const char* buttonBottom;
    const char* buttonText;
    const char* border;
    const char* highlight;
    const char* highlightText;
    const char* input;
    const char* header;
    const char* headerText;
    int radius;
};

Palette paletteOf(UiStyle style)
{
    switch (style) {
    case UiStyle::BlueGlass:
        return {"#e8f1fb", "#0f2a4a", "#fbfdff", "#b7d4f3", "#0f2a4a", "#7ba7d9",
                "#3b7fd0", "#ffffff", "#ffffff", "#cfe2f7", "#0f2a4a", 6};
    case UiStyle::MacOS:
        return {"#ececec", "#1d1d1f", "#ffffff", "#d9d9d9", "#1d1d1f", "#a3a3a3",
                "#3875d7", "#ffffff", "#ffffff", "#e4e4e4", "#1d1d1f", 7};
    case UiStyle::Protein:
        return {"#eef3e6", "#243018", "#f6faef", "#bcd69a", "#243018", "#7fa35a",
                "#5e8c31", "#ffffff", "#ffffff", "#d7e7c1", "#243018", 4};
    case UiStyle::WinXP:
        return {"#ece9d8", "#000000", "#ffffff", "#d8d3bd", "#000000", "#003c74",
                "#316ac5", "#ffffff", "#ffffff", "#ebeadb", "#000000", 3};
    // Both leave the switch for the DeepBlue colours below, which gives ThemeFile a palette to
    // fall back on.
    case UiStyle::DeepBlue:
    case UiStyle::ThemeFile:
        break;
    }
    return {"#dfe6f0", "#101c33", "#5d7fb5", "#23407a", "#ffffff", "#1f3a6b",
            "#1f3a6b", "#ffffff", "#ffffff", "#2b4c86", "#ffffff", 2};
}

// The markers are %1 to %9 for the colours from window to input, %10 and %11 for the header
// colours and %12 for the radius in pixels.
QString sheetOf(const Palette& p)
{
    QString sheet = QStringLiteral(
        "QDialog, QMainWindow, QWidget#contentPanel, QWidget#bottomPanel {"
        " background-color: %1; color: %2; }\n"
        "QLabel, QCheckBox, QRadioButton, QGroupBox { color: %2; }\n"
        "QGroupBox { border: 1px solid %6; border-radius: %12px; margin-top: 1.2em;"
        " padding: 6px; }\n"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }\n"
        "QPushButton { color: %5; border: 1px solid %6; border-radius: %12px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %3, stop:1 %4);"
        " padding: 4px 14px; min-width: 64px; }\n"
        "QPushButton:hover { border-color: %7; }\n"
        "QPushButton:pressed { background: %4; }\n"
        "QPushButton:disabled { color: #8a8a8a; }\n"
        "QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QDateTimeEdit, QSpinBox,"
        " QDoubleSpinBox { background-color: %9; color: %2; border: 1px solid %6;"
        " border-radius: 2px; padding: 2px; selection-background-color: %7;"
        " selection-color: %8; }\n"
        "QLineEdit:disabled, QComboBox:disabled, QDateTimeEdit:disabled { background-color: %1; }\n"
        "QTableView, QTreeView, QListView { background-color: %9; color: %2;"
        " border: 1px solid %6; selection-background-color: %7; selection-color: %8;"
        " alternate-background-color: %1; }\n"
        "QHeaderView::section { background-color: %10; color: %11; border: 1px solid %6;"
        " padding: 3px; }\n"
        "QTabBar::tab { background: %10; color: %11; border: 1px solid %6; padding: 4px 12px; }\n"
        "QTabBar::tab:selected { background: %9; color: %2; }\n"
        "QMenuBar, QStatusBar, QToolBar { background-color: %10; color: %11; }\n"
        "QMenu { background-color: %9; color: %2; border: 1px solid %6; }\n"
        "QMenu::item:selected { background-color: %7; color: %8; }\n");
    // Each arg call fills the lowest-numbered markers left, so the first takes %1 to %9 and the
    // second %10 to %12. Every number must therefore occur in the template: without %3, the third
    // argument would land in %4 and the rest would shift along.
    return sheet
        .arg(QLatin1String(p.window), QLatin1String(p.text), QLatin1String(p.buttonTop),
             QLatin1String(p.buttonBottom), QLatin1String(p.buttonText), QLatin1String(p.border),
             QLatin1String(p.highlight), QLatin1String(p.highlightText), QLatin1String(p.input))
        .arg(QLatin1String(p.header), QLatin1String(p.headerText), QString::number(p.radius));
}

} // namespace

UiStyleManager::UiStyleManager(IniFile* userSettings, QObject* parent)
    : QObject(parent), m_userSettings(userSettings)
{
}

// These numbers are not the enum's values: 4 means WinXP here, while UiStyle::WinXP is 2. Convert
// through this method, never by a cast.
UiStyle UiStyleManager::styleForType(int uiType)
{
    switch (uiType) {
    case 0:
        return UiStyle::BlueGlass;
    case 2:
        return UiStyle::MacOS;
    case 3:
        return UiStyle::Protein;
    case 4:
        return UiStyle::WinXP;
    case 5:
        return UiStyle::ThemeFile;
    default:
        return UiStyle::DeepBlue;
    }
}

QString UiStyleManager::styleName(UiStyle style)
{
    switch (style) {
    case UiStyle::MacOS:
        return QStringLiteral("MacOS");
    case UiStyle::WinXP:
        return QStringLiteral("WinXP");
    case UiStyle::DeepBlue:
        return QStringLiteral("DeepBlue");
    case UiStyle::Protein:
        return QStringLiteral("Protein");
    case UiStyle::BlueGlass:
        return QStringLiteral("BlueGlass");
    case UiStyle::ThemeFile:
        break;
    }
    return QStringLiteral("ThemeFile");
}

QString UiStyleManager::builtInStyleSheet(UiStyle style)
{
    return sheetOf(paletteOf(style));
}

// The theme file is read anew on each call and decoded as UTF-8, so changes to it show up the next
// time the sheet is asked for.
QString UiStyleManager::styleSheet(UiStyle style) const
{
    if (style != UiStyle::ThemeFile) {
        return builtInStyleSheet(style);
    }
    QFile file(m_themeFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(lcClientCore) << "theme file" << m_themeFile
                                << "unreadable:" << file.errorString();
        return builtInStyleSheet(UiStyle::DeepBlue);
    }
    return QString::fromUtf8(file.readAll());
}

void UiStyleManager::ApplyUIStyle(int uiType, bool fromDialog)
{
    const UiStyle style = styleForType(uiType);
    // Before the first call m_current is empty and equals no style, so that call always goes
    // through. Later, the comparison is by style rather than number: 1 and 9 both mean DeepBlue,
    // so going from one to the other stores nothing, sets no sheet and emits no signal.
    if (m_current == style) {
        return;
    }
    m_current = style;
    // The number is stored as it was given, not the enum value, because styleForType has to read
    // it back. Styles applied without the dialog leave the settings untouched.
    if (fromDialog && m_userSettings) {
        m_userSettings->writeString(QStringLiteral("LoginForm"), QStringLiteral("UIType"),
                                    QString::number(uiType));
    }
    // Without a QApplication, as in a console program, the cast gives null and only the sheet is
    // skipped.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        app->setStyleSheet(styleSheet(style));
    }
    // Comes last, so that slots already find the new style in current() and the new sheet in
    // place.
    emit styleChanged(style);
}
