/*
 * Lets the user pick a kind and a name for a grant and hands both back to the Permissions tab. The
 * kind combo drives the name combo: each change of kind refills the names from the database's
 * collections, or from the grants for users. SelectGranteeObject runs the dialog modally and reads
 * the two selections after OK.
 */
#include "subeditors/SelectGranteeF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "metamodel/core/MetaNamedItems.h"
#include "metamodel/core/RefreshableCollection.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/BaseServer.h"
#include "shell/BaseDBDependF.h"
#include "shell/ImagesDm.h"
#include "shell/TolvBaseF.h"
#include "widgets/core/ImageLists.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

namespace {

// The collection of a node kind's names.
TIFDBObject KindObjectType(int kind)
{
    // Users do not arrive here from cbKindChange, which reads their names from the grants instead.
    switch (kind) {
    case nkTable:
        return ifobTable;
    case nkView:
        return ifobView;
    case nkProcedure:
        return ifobProcedure;
    case nkRole:
        return ifobRole;
    case nkTrigger:
        return ifobTrigger;
    default:
        return ifobUser;
    }
}

} // namespace

TfmSelectGrantee::TfmSelectGrantee(TMetaDatabase* database, bool grantee, QWidget* parent)
    : QDialog(parent), FDatabase(database)
{
    setObjectName(QStringLiteral("fmSelectGrantee"));
    setWindowTitle(LocalizeMessage(QStringLiteral("sSelectObject"), QStringLiteral("Select Object")));
    FKinds = grantee ? QList<int>{nkUser, nkRole, nkProcedure, nkTrigger, nkView}
                     : QList<int>{nkTable, nkView, nkProcedure};
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cbKind = new QComboBox(this);
    cbKind->setObjectName(QStringLiteral("cbKind"));
    TBaseServer* server = GetBaseServer();
    TdmImages* images = dmImages();
    // Each entry carries its node kind as item data, which SelectedKind reads back, so the order
    // of the captions has no meaning to the code.
    for (int kind : FKinds)
        cbKind->addItem(images && images->ImageList ? images->ImageList->Icon(kind) : QIcon(),
                        server ? server->GetKindPluralCaption(kind) : QString::number(kind), kind);
    cbName = new QComboBox(this);
    cbName->setObjectName(QStringLiteral("cbName"));
    cbName->setMinimumWidth(260);
    form->addRow(LocalizeMessage(QStringLiteral("sObjectType"), QStringLiteral("Object type")), cbKind);
    form->addRow(LocalizeMessage(QStringLiteral("sObjectName"), QStringLiteral("Name")), cbName);
    box->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected only after the kinds are added: the first addItem already changes the current
    // index, and cbName would still be null then. The call below does the first fill instead.
    connect(cbKind, &QComboBox::currentIndexChanged, this, [this] { cbKindChange(); });
    cbKindChange();
}

int TfmSelectGrantee::SelectedKind() const
{
    return cbKind->currentData().toInt();
}

QString TfmSelectGrantee::SelectedName() const
{
    // Trimming turns a typed name of blanks into an empty one, which SelectGranteeObject treats as
    // no choice.
    return cbName->currentText().trimmed();
}

void TfmSelectGrantee::cbKindChange()
{
    const int kind = SelectedKind();
    // Cleared before the database is looked up, so without a database no names of the previous
    // kind remain.
    cbName->clear();
    // Users are typed or taken from those the grants name.
    cbName->setEditable(kind == nkUser);
    auto* db = qobject_cast<TIFDatabase*>(FDatabase);
    // A project with a source offers the names of that source, not its own.
    if (auto* project = qobject_cast<TIFProject*>(db); project && project->Source())
        db = project->Source();
    if (!db)
        return;
    QStringList names;
    if (kind == nkUser) {
        if (auto* grants = qobject_cast<TIBGrants*>(db->GetObjectCollection(ifobGrant)))
            for (int32_t i = 0; i < grants->Count(); ++i)
                if (grants->GetItem(i)->GetGranteeType() == 1)
                    names << QString::fromUtf8(grants->GetItem(i)->GetGranteeName());
    } else if (TRefreshableMetaCollection* collection = db->GetObjectCollection(KindObjectType(kind))) {
        // Names are brought up to date only over a live connection; offline, the list shows what
        // the collection already holds.
        if (db->GetConnected())
            RunModelWork(db, [collection] { collection->CheckRefreshNames(); });
        for (int32_t i = 0; i < collection->Count(); ++i)
            if (auto* item = qobject_cast<TMetaNamedItem*>(collection->GetItem(i));
                item && !item->IsSystemObject())
                names << QString::fromUtf8(item->GetName());
    }
    // One user can appear in many grants. The sort compares character codes, so "B" comes before
    // "a".
    names.removeDuplicates();
    std::sort(names.begin(), names.end());
    cbName->addItems(names);
    // addItems selects the first name; emptying the text keeps OK from taking a user nobody chose.
    if (kind == nkUser)
        cbName->setCurrentText(QString());
}

bool SelectGranteeObject(TMetaDatabase* database, const QString& caption, bool grantee,
                         int nodeKind, QString& name, int& kind)
{
    Q_UNUSED(caption);
    Q_UNUSED(nodeKind);
    TfmSelectGrantee dialog(database, grantee, GetMainForm());
    // On false, name and kind keep the caller's values.
    if (dialog.exec() != QDialog::Accepted || dialog.SelectedName().isEmpty())
        return false;
    name = dialog.SelectedName();
    kind = dialog.SelectedKind();
    return true;
}

} // namespace harlock
