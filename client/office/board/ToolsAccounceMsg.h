#pragma once

#include "AfficheBook.h"

#include <T_Dialog.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TDM_ClientForm;

// One announcement, modally; its OK records the reading.
class TToolsAccounceMsgForm : public TT_DialogForm
{
    Q_OBJECT

public:
    TToolsAccounceMsgForm(TDM_ClientForm& client, const QString& afficheId,
                          QWidget* parent = nullptr);

    // Shows the announcement and waits; true when the user pressed OK.
    static bool ShowAffiche(TDM_ClientForm& client, const QString& afficheId);

    const QString AfficheID;

    QLabel* titleLabel() const { return m_title; }
    QLabel* publisherLabel() const { return m_publisher; }
    QPlainTextEdit* contentView() const { return m_content; }
    QPushButton* okButton() const { return m_ok; }
    void OkClick();

private:
    AfficheBook m_book;
    QLabel* m_title = nullptr;
    QLabel* m_publisher = nullptr;
    QPlainTextEdit* m_content = nullptr;
    QPushButton* m_ok = nullptr;
};
