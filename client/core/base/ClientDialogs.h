#pragma once

#include <QString>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

// The four message dialogs through which every client window speaks to the user.
enum class DialogKind
{
    Warning,     // WarnDialog, "警告"
    Information, // MessageDialog, "提示"
    Error,       // ErrorDialog, "错误"
    Question     // QuestionDialog, "询问", "是" / "否"
};

class ClientDialogs
{
public:
    // Shows a dialog and returns whether it was accepted ("确 定" or "是").
    using Presenter = std::function<bool(DialogKind kind, const QString& text)>;

    static void WarnDialog(const QString& text);
    static void MessageDialog(const QString& text);
    static void ShowInfo(const QString& text) { MessageDialog(text); }
    static void ErrorDialog(const QString& text);
    // True when the user answers "是".
    static bool QuestionDialog(const QString& text);

    static bool show(DialogKind kind, const QString& text);

    static QString caption(DialogKind kind);
    // The configured but not yet shown dialog: caption, icon, buttons, centred on the screen.
    static std::unique_ptr<QMessageBox> build(DialogKind kind, const QString& text,
                                              QWidget* parent = nullptr);

    // Replaces how dialogs are shown (tests record them instead of blocking); an empty
    // presenter restores the modal windows. Returns the previous presenter.
    static Presenter setPresenter(Presenter presenter);
};
