#pragma once

#include "ServiceAccounts.h"
#include "T_Set.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;

// "发送传真": several documents and pictures as one fax to the numbers of the number memo,
// with a priority, through the company's fax account; the fax is logged. All the work is
// the check step, so a refusal keeps the dialog open with the user's entries.
class TSendFaxForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSendFaxForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    static void ShowSendFax(TDM_ClientForm* client, const QString& numbers,
                            QWidget* parent = nullptr);
    void SetNumbers(const QString& numbers);
    // Adds a path as a ticked entry unless it is empty or listed already ("浏览...").
    void AddFile(const QString& path);

    QPlainTextEdit* numberMemo() const { return m_numbers; }
    QTreeWidget* fileList() const { return m_files; }
    QComboBox* priorityBox() const { return m_priority; }
    QStringList tickedFiles() const;
    // The fax file: vexol.tif in the user's own temporary folder.
    QString tiffPath() const;

    // The steps of the check, each reporting its own failure.
    bool ConnectFaxServer();
    bool ConvertFiles();

protected:
    bool CheckData() override;

private:
    QStringList numberLines() const;
    void browse();
    void showStage(const QString& text);

    ServiceAccounts m_fax;
    QPlainTextEdit* m_numbers = nullptr;
    QTreeWidget* m_files = nullptr;
    QLineEdit* m_path = nullptr;
    QComboBox* m_priority = nullptr;
};
