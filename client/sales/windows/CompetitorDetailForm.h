#pragma once

#include "DataSetFieldAccess.h"
#include "FieldLineEdits.h"
#include "T_Set.h"

class CompetitorData;
class QFormLayout;
class TLQComboBox;

// The protocol the five editors of a competitor's lists share: a new row of ListData for
// CompetitorID (action code 0) or its current row (1), captioned by the table; OK saves
// the row in one update call; every close discards what was not saved.
class TCompetitorDetailForm : public TT_SetForm
{
    Q_OBJECT

public:
    // tab: the list's place in the competitor window (CompetitorRules).
    TCompetitorDetailForm(CompetitorData& data, int tab, QWidget* parent = nullptr);

    kestrel::DataSet* ListData = nullptr;
    QString CompetitorID;
    bool Saved = false;
    FieldLineEdits Fields;

    // The choice of a lookup of the base data bound to field (key) with display.
    TLQComboBox* lookupChoice(const QString& field) const;

protected:
    void FormShow() override;
    void SaveData() override;
    void CancelData() override;

    // The row is loaded: bind the lookups and date edits.
    virtual void rowLoaded() {}
    // Before the fields are written back (nulls, computed values).
    virtual void beforeStore() {}

    // A lookup choice for field, labelled by the table's caption, listing lookupName.
    TLQComboBox* addLookup(QFormLayout* form, const QString& table, const QString& field,
                           const QString& lookupName, const QString& displayField);
    void bindLookups();
    QString fieldCaption(const QString& field) const;
    QString tableCaption(const QString& table) const;
    QString label(const QString& field) const;

    CompetitorData& m_data;
    int m_tab;
    DataSetFieldAccess m_access;

private:
    struct Lookup
    {
        TLQComboBox* choice;
        QString field;
        QString lookupName;
        QString displayField;
    };
    QList<Lookup> m_lookups;
    bool m_started = false;
};
