/*
 * Builds the wizard's list of reportable object types from what the chosen InterBase/Firebird
 * database supports, and hands the user's settings to a report thread. SetDatabase() empties the
 * list and refills it from OfferedTypes(), which extends a fixed base list by the database's
 * capabilities. A wizard is opened through ShowHTMLReportWizard(), either directly or by the
 * registered creator, and each call makes a new window.
 */
#include "reports/IBHTMLReportWizardF.h"

#include "reports/HTMLReportRunner.h"
#include "services/ServiceWizardF.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace harlock {

TfmIBHTMLReportWizard::TfmIBHTMLReportWizard(QWidget* parent) : TfmBaseHTMLReportWizard(parent)
{
    setObjectName(QStringLiteral("fmIBHTMLReportWizard"));
    laReady->setText(QStringLiteral("Click \"Run\" to generate the report."));
    // The cast is unchecked: it relies on the base class having given this row a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(OptionsButtonsRow()->layout());
    bCheckAll =
        Named("bCheckAll", new QPushButton(QStringLiteral("Check all"), OptionsButtonsRow()));
    bUncheckAll =
        Named("bUncheckAll", new QPushButton(QStringLiteral("Uncheck all"), OptionsButtonsRow()));
    row->addWidget(bCheckAll);
    row->addWidget(bUncheckAll);
    row->addStretch(1);
    // The items are asked for at each click rather than captured here, because SetDatabase()
    // replaces them.
    const auto checkAll = [this](bool on) {
        for (QCheckBox* item : ReportedObjectItems())
            item->setChecked(on);
    };
    connect(bCheckAll, &QPushButton::clicked, this, [checkAll] { checkAll(true); });
    connect(bUncheckAll, &QPushButton::clicked, this, [checkAll] { checkAll(false); });
}

TfmIBHTMLReportWizard::~TfmIBHTMLReportWizard() = default;

// A null database, or one of another class, gets just the 13 base types. A database with both
// Firebird capabilities and no embedded users gets 13 + 2 + 2 = 17.
QList<QPair<int, THTMLReportObjectType>> TfmIBHTMLReportWizard::OfferedTypes(TMetaDatabase* database)
{
    using E = THTMLReportEnums;
    QList<QPair<int, THTMLReportObjectType>> types = {
        {nkDomain, E::moDomain},       {nkTable, E::moTable},         {nkView, E::moView},
        {nkProcedure, E::moProcedure}, {nkTrigger, E::moTrigger},     {nkGenerator, E::moGenerator},
        {nkException, E::moException}, {nkUDF, E::moFunction},        {nkBlobFilter, E::moBlobFilter},
        {nkIndex, E::moIndex},         {nkForeignKey, E::moForeignKey}, {nkCheck, E::moCheck},
        {nkRole, E::moRole},
    };
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (!db)
        return types;
    // Support alone is not enough: with a status other than enabled or disabled the type is left
    // out.
    if (db->SupportsEUA() &&
        (db->GetEUAStatus() == TIFDatabase::ifeuaEnabled || db->GetEUAStatus() == TIFDatabase::ifeuaDisabled))
        types.append({nkEmbeddedUser, E::moEmbUser});
    if (db->IsFirebird21Capable()) {
        types.append({nkDBTrigger, E::moDDLTrigger});
        types.append({nkCollation, E::moCollation});
    }
    if (db->IsFirebird3Capable()) {
        types.append({nkSQLFunctions, E::moSqlFunction});
        types.append({nkPackage, E::moPackage});
    }
    return types;
}

void TfmIBHTMLReportWizard::SetDatabase(TMetaDatabase* database)
{
    TfmBaseHTMLReportWizard::SetDatabase(database);
    // Every change of database checks every type again.
    ClearReportedObjects();
    // Another class of database leaves the list empty, as it has just been cleared. Without a
    // server kind the caption falls back to the report's own type name.
    if (qobject_cast<TIFDatabase*>(database)) {
        IServerKind* server = GetServerKind();
        for (const auto& [kind, type] : OfferedTypes(database))
            AddReportedObject(server ? server->GetKindPluralCaption(kind) : HTMLReportObjectTypeName(type), type);
    }
    UpdateButtons();
}

QList<TMetaDatabase*> TfmIBHTMLReportWizard::ConnectedDatabases() const
{
    return ConnectedIFDatabases();
}

TWizardThread* TfmIBHTMLReportWizard::CreateReportThread(const THTMLReportSettings& settings)
{
    return new THTMLReportThread(this, ProgressFrame, settings);
}

TfmIBHTMLReportWizard* ShowHTMLReportWizard(TMetaDatabase* database, QObject* source)
{
    // Both the source object and the start database are set before AfterConstruction(). Since
    // closing deletes the window, a caller must not keep the returned pointer past that.
    auto* wizard = new TfmIBHTMLReportWizard;
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    wizard->SetSourceObject(source);
    wizard->SetStartDatabase(database);
    wizard->AfterConstruction();
    wizard->show();
    wizard->raise();
    wizard->activateWindow();
    return wizard;
}

void InstallHTMLReportCreator()
{
    // The wizard shows itself.
    RegisterFormCreator(creators::kHTMLReport, [](TObjectRequest& request) -> QObject* {
        ShowHTMLReportWizard(request.Database);
        return nullptr;
    });
}

void RemoveHTMLReportCreator()
{
    UnregisterFormCreator(creators::kHTMLReport);
}

} // namespace harlock
