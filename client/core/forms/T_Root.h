#pragma once

#include <QDialog>

class QComboBox;

// Base of every client window. It decorates the window's controls when it is shown and
// fits the drop-down lists of its combo boxes when it is activated. The look comes from
// the application's UI style (UiStyleManager), which reaches every open window at once.
class TT_RootForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char* DateFormat = "yyyy-MM-dd";
    static constexpr const char* TimeFormat = "HH:mm:ss";

    explicit TT_RootForm(QWidget* parent = nullptr);

    // Called on every show, descendants call the base first: plain date edits get the
    // client's display and edit formats; ends with HookFieldDisplay.
    virtual void PrepareControls();
    // Tree views of the window become read-only (no in-place editing of captions).
    virtual void LockTreeViews();
    // Attaches display texts to the grid fields; the data grids do it themselves, windows
    // with other views override it.
    virtual void HookFieldDisplay() {}

    // The drop-down list becomes as wide as its widest item plus room: 10 pixels below 9
    // items, 25 (a scroll bar) from 9 on.
    static void FitComboDropDown(QComboBox* combo);
    static int dropDownWidth(int widestText, int itemCount);

    // A line edit that hides what is typed: Enter in it confirms the dialog.
    static bool isPasswordBox(const QWidget* widget);

public slots:
    // Every road by which a window goes away (close button, Esc, a button ending the
    // modal run, close()) ends here, so FormClose runs once per close.
    void done(int result) override;

protected:
    virtual void FormShow();
    virtual void FormActivate();
    virtual void FormClose() {}

    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
};
