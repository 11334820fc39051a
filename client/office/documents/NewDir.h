#pragma once

#include "DocumentStore.h"

#include <T_Set.h>

class QLineEdit;

// A new folder under the selected one (action 0) or the selected folder renamed
// (action 1), on a page's folder data set.
class TNewDirForm : public TT_SetForm
{
    Q_OBJECT

public:
    TNewDirForm(DocumentStore& store, DocumentStore::Page page, int action,
                const QString& folderKey, QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return m_name; }
    bool Saved = false;

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    DocumentStore& m_store;
    DocumentStore::Page m_page;
    QString m_folderKey;
    QLineEdit* m_name;
    bool m_started = false;
};
