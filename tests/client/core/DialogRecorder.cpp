/*
 * Installs itself as the dialog presenter on construction and puts the former one back on
 * destruction. Nested recorders must therefore end in reverse order of creation.
 */
#include "DialogRecorder.h"

DialogRecorder::DialogRecorder()
{
    m_previous = ClientDialogs::setPresenter([this](DialogKind kind, const QString& text) {
        shown.append({kind, text});
        // With answers {false} and defaultAnswer true, the first dialog gets false and later ones
        // true.
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    });
}

DialogRecorder::~DialogRecorder()
{
    ClientDialogs::setPresenter(std::move(m_previous));
}

QStringList DialogRecorder::texts(DialogKind kind) const
{
    QStringList list;
    for (const Shown& entry : shown) {
        if (entry.kind == kind) {
            list << entry.text;
        }
    }
    return list;
}

QStringList DialogRecorder::allTexts() const
{
    QStringList list;
    for (const Shown& entry : shown) {
        list << entry.text;
    }
    return list;
}
