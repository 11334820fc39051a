#pragma once

#include "RightsData.h"
#include "T_Set.h"

#include <QList>
#include <QPair>

class QLineEdit;
class TDM_ClientForm;

// The company information "本单位信息": the one row of Company_Info, appended with a new
// key when the database has none yet.
class TSet_BaseData_SelfInfoForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_BaseData_SelfInfoForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    // The fields shown, in order, with the caption used when no custom caption is set.
    static QList<QPair<QString, QString>> Fields();

    QLineEdit* edit(const QString& fieldName) const;
    QString label(const QString& fieldName) const;
    bool Saved = false;

    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    RightsData m_data;
    QList<QPair<QString, QLineEdit*>> m_edits;
    QList<QPair<QString, QString>> m_labels;
};
