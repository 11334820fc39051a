#pragma once

#include "InputSnapshot.h"
#include "SetFormProtocol.h"
#include "T_Root.h"

class QPushButton;

// The modal edit dialog. Editors override CheckData, SaveData and CancelData; OK runs
// check, save and close, and every close runs CancelData once (SetFormProtocol).
// The modal result carries nothing: a dialog that must report success sets a field of
// its own in SaveData.
class TT_SetForm : public TT_RootForm, protected ISetFormSteps
{
    Q_OBJECT

public:
    explicit TT_SetForm(QWidget* parent = nullptr);

    // -1 not set (OK refuses), 0 new record, 1 edit; some dialogs add their own values.
    int ActionCode = SetFormProtocol::ActionNotSet;
    int LabelGap = 10; // between a label and its editor
    int GroupGap = 20; // between an editor and the next label

    QPushButton* okButton() const { return m_ok; }         // "确 定"
    QPushButton* cancelButton() const { return m_cancel; } // "取 消"
    QWidget* contentPanel() const { return m_content; }
    QWidget* bottomPanel() const { return m_bottom; }

    virtual void SaveData() {}
    virtual void CancelData() {}
    virtual bool CheckData() { return true; }

    // The OK logic (SetFormProtocol::confirm): a check or save that fails is reported and
    // the dialog stays open with its input; SaveData raises to refuse (TDM_ClientForm::
    // SaveUpdates does). Raises ClientError only for a missing action code, after closing.
    void Confirm();

    // OK can be pressed: shown and enabled. Keys confirm only then (a wizard that keeps its
    // OK hidden until its last page must not be confirmed from the first).
    bool okAvailable() const;
    // Ctrl+Enter anywhere, Enter in a password box: OK, when it is available.
    void confirmByKey();
    // Esc: Cancel, but a dialog whose input the user changed asks first.
    void cancelByKey();
    // Whether the user changed the dialog's input since it was shown; editors whose input
    // lives elsewhere may add to it.
    virtual bool HasChanges() const { return m_snapshot.differs(); }
    static QString discardQuestion();

    static void PlaceRightOf(QWidget* anchor, QWidget* control, int gap);

public slots:
    void done(int result) override;
    void reject() override;
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    int actionCode() const override { return ActionCode; }
    bool checkData() override { return CheckData(); }
    void saveData() override { SaveData(); }
    void cancelData() override { CancelData(); }
    void finishClose(bool accepted) override;
    void reportError(const QString& text) override;
    // Asked when OK is pressed (not when Confirm runs directly): false leaves the dialog
    // as it is. A dialog whose OK cannot be undone asks the user here.
    virtual bool OkWanted() { return true; }

private:
    void suiButton1Click();
    void suiButton2Click();

    SetFormProtocol m_protocol{*this};
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_bottom = nullptr;
    bool m_finishing = false;
    // Taken at the user's first key or click, when whatever the dialog loads has arrived.
    InputSnapshot m_snapshot;
};
