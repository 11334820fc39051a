#pragma once

#include <T_Dialog.h>

class QLineEdit;
class QRadioButton;

// "背景音乐": the sound file of the mail and how often it plays. OK refuses a file that
// does not exist and stays open.
class TMailMusicForm : public TT_DialogForm
{
    Q_OBJECT

public:
    explicit TMailMusicForm(QWidget* parent = nullptr);

    QString MusicFile;
    // The count, or "-1" for endless play.
    QString LoopCount;

    QLineEdit* fileEdit() const { return m_file; }
    QLineEdit* countEdit() const { return m_count; }
    QRadioButton* endlessButton() const { return m_endless; }

    bool Confirm();

private:
    QLineEdit* m_file;
    QRadioButton* m_times;
    QLineEdit* m_count;
    QRadioButton* m_endless;
};
