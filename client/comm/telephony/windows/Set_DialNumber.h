#pragma once

#include <T_Set.h>

class QLineEdit;
class QPushButton;

// "拔号盘": a number typed or keyed in, dialled through the dialling dialog. It has no
// OK/Cancel row; the title bar's close button closes it.
class TSet_DialNumberForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_DialNumberForm(QWidget* parent = nullptr);

    // Opens the pad modally (action code 0).
    static void DialNumber(QWidget* parent);

    // One key: "0" to "9", "Back" or "CE".
    void KeyClick(const QString& key);
    // The dial button: the number checked, then dialled.
    void DialClick();

    QLineEdit* numberBox() const { return m_number; }
    QPushButton* key(const QString& name) const;
    QPushButton* dialButton() const { return m_dial; }

protected:
    void FormShow() override;

private:
    QLineEdit* m_number = nullptr;
    QPushButton* m_dial = nullptr;
};
