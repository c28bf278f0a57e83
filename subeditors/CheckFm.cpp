#include "subeditors/CheckFm.h"

#include "shell/BaseF.h"
#include "sqleditor/EditFm.h"

#include <QVBoxLayout>

namespace harlock {

TCheckFrame::TCheckFrame(QWidget* parent) : TConstrEditFrame(parent)
{
    setObjectName(QStringLiteral("CheckFrame"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    frmSource = CreateForm<TEditFrame>(this);
    frmSource->setObjectName(QStringLiteral("frmSource"));
    box->addWidget(frmSource);
    frmSource->OnChange = [this](TBaseEditFrame*) { FireChange(frmSource); };
}

void TCheckFrame::SetDatabase(TMetaDatabase* database)
{
    if (database == GetDatabase())
        return;
    TConstrEditFrame::SetDatabase(database);
    frmSource->SetDatabase(database);
}

void TCheckFrame::Init(QWidget* panel, TMetaDatabase* database, const QString& tableName,
                       const QString& condition)
{
    const auto saved = OnChange;
    OnChange = nullptr;
    SetDatabase(database);
    SetTableName(tableName);
    if (panel) {
        setParent(panel);
        if (!panel->layout()) {
            auto* box = new QVBoxLayout(panel);
            box->setContentsMargins(0, 0, 0, 0);
        }
        panel->layout()->addWidget(this);
        show();
    }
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
