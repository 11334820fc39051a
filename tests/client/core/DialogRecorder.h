#pragma once

#include "ClientDialogs.h"

#include <QList>
#include <QStringList>

// Records the message dialogs instead of showing them, answering from a script.
class DialogRecorder
{
public:
    struct Shown
    {
        DialogKind kind;
        QString text;
    };

    DialogRecorder();
    ~DialogRecorder();
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    QStringList texts(DialogKind kind) const;
    QStringList allTexts() const;

    QList<Shown> shown;
    QList<bool> answers; // taken first; then defaultAnswer
    bool defaultAnswer = true;

private:
    ClientDialogs::Presenter m_previous;
};
