/*
 * Edits one address-book category in a dialog whose record lives in the office module. The first
 * FormShow has the module load the record and copies it into the fields. CheckData lets the module
 * judge the name, and SaveData writes the fields back, posts the row and keeps the module's answer
 * in Saved.
 */
#include "Set_Comunicate_Genre.h"

#include "DM_MyOffice.h"
#include "OfficeSave.h"

#include <ClientDialogs.h>
#include <DataSet.h>

#include <QFormLayout>

namespace {
const QString kName = QStringLiteral("Comm_LinkMan_Genre_Name");
} // namespace

TSet_Comunicate_GenreForm::TSet_Comunicate_GenreForm(TDM_MyOfficeForm& module, QWidget* parent)
    : TT_SetForm(parent), m_module(module)
{
    setObjectName(QStringLiteral("Set_Comunicate_GenreForm"));
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    Fields.add(form, kName, QStringLiteral("名称："))->setMinimumWidth(240);
    Fields.add(form, QStringLiteral("Comm_LinkMan_Genre_Memo"), QStringLiteral("备注："), true);
}

void TSet_Comunicate_GenreForm::FormShow()
{
    TT_SetForm::FormShow();
    if (m_started)
        return;
    // Set before loading, so a later show returns early and keeps what the user has typed.
    m_started = true;
    m_module.LoadGenre(ActionCode);
    Fields.load(*m_module.pmx_Comm_LinkMan_Genre);
}

bool TSet_Comunicate_GenreForm::CheckData()
{
    const QString problem = m_module.CheckGenre(Fields.text(kName));
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    Fields.editor(kName)->setFocus();
    return false;
}

void TSet_Comunicate_GenreForm::SaveData()
{
    kestrel::DataSet& genres = *m_module.pmx_Comm_LinkMan_Genre;
    OfficeSave::editAgain(genres);
    Fields.store(genres);
    // Must follow Fields.store(), so that the trimmed name replaces the text as typed.
    genres.setValue(kName, Fields.text(kName).trimmed());
    genres.post();
    Saved = m_module.SaveGenre();
}

void TSet_Comunicate_GenreForm::CancelData()
{
    m_module.CancelGenre();
}
