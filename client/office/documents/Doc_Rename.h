#pragma once

#include "DocumentStore.h"

#include <T_Set.h>

class QLineEdit;

// Renames the current document of a page (action 1); Cancel discards the typed name.
class TDoc_RenameForm : public TT_SetForm
{
    Q_OBJECT

public:
    TDoc_RenameForm(DocumentStore& store, DocumentStore::Page page, QWidget* parent = nullptr);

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
    QLineEdit* m_name;
    bool m_started = false;
};
