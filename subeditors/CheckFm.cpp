/*
 * Shows the condition of a check constraint in an embedded SQL editor and passes the editor's
 * changes on through OnChange. Init loads it without raising that event, and GetCondition gives
 * the text back.
 */
#include "subeditors/CheckFm.h"

#include "shell/BaseF.h"
#include "sqleditor/EditFm.h"
#include "widgets/core/Controls.h"

#include <QVBoxLayout>

namespace harlock {

TCheckFrame::TCheckFrame(QWidget* parent) : TConstrEditFrame(parent)
{
    setObjectName(QStringLiteral("CheckFrame"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* box = Unpadded(new QVBoxLayout(this));
    frmSource = Named("frmSource", CreateForm<TEditFrame>(this));
    box->addWidget(frmSource);
    frmSource->OnChange = [this](TBaseEditFrame*) { FireChange(frmSource); };
}

void TCheckFrame::SetDatabase(TMetaDatabase* database)
{
    // This comparison must come before the base call, which stores the new database and would make
    // the two equal, leaving the editor without it.
    if (database == GetDatabase())
        return;
    TConstrEditFrame::SetDatabase(database);
    frmSource->SetDatabase(database);
}

void TCheckFrame::Init(QWidget* panel, TMetaDatabase* database, const QString& tableName,
                       const QString& condition)
{
    // The handler is put aside while loading, so the text set here is not reported as the user's
    // edit.
    const auto saved = OnChange;
    OnChange = nullptr;
    SetDatabase(database);
    SetTableName(tableName);
    if (panel)
        PutIntoPanel(panel, this);
    if (frmSource->GetText() != condition) {
        frmSource->SetText(condition);
        frmSource->SetModified(false);
    }
    OnChange = saved;
}

QString TCheckFrame::GetCondition() const
{
    return frmSource->GetText().trimmed();
}

} // namespace harlock
