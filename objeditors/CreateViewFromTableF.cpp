/*
 * Builds a view over a table or over a procedure's output parameters, with optional grants and,
 * for a table, optional BEFORE INSERT, UPDATE and DELETE triggers. The column list, the view name
 * and the table's key feed the generators, whose texts the user can edit; BuildStatements checks
 * those texts and queues view, grants and triggers in that order. RunViewDialog sets up the dialog
 * in a fixed order: source kind, database, source object, table name, then Execute. The kind comes
 * first because captions, columns, FROM text and grants all depend on it. FActivePart is shared by
 * the page captions, the editor lookup and the error display.
 */
#include "objeditors/CreateViewFromTableF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBScriptStatements.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggerParsing.h"
#include "ibmodel/IBTriggers.h"
#include "ibmodel/IBViews.h"
#include "metamodel/core/RefreshableCollection.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/IFEditorHelpers.h"
#include "settings/IBOptions.h"
#include "settings/Templates.h"
#include "shell/BaseDBDependF.h"
#include "shell/ModelRead.h"
#include "shell/BaseF.h"
#include "shell/SlotForm.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/execution/IBInputParamsF.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QLineEdit>

namespace harlock {

namespace {

// Null when there are no object templates; the generators then receive an empty body.
TUIDViewTemplates* ViewTemplates()
{
    TTemplates* templates = AppObjectTemplates();
    return templates ? templates->GetViews()->GetUIDTemplates() : nullptr;
}

// Lower case because the caption is used in the middle of sentences; empty when no server kind is
// installed.
QString KindCaption(int32_t kind)
{
    IServerKind* server = GetServerKind();
    return server ? server->GetKindCaption(kind).toLower() : QString();
}

} // namespace

TfmViewFromTable::TfmViewFromTable(QWidget* parent) : TfmBaseViewFromTable(parent)
{
    setObjectName(QStringLiteral("fmViewFromTable"));
    CapitalizeInput(edViewName);
}

void TfmViewFromTable::SetDatabase(TIFDatabase* database)
{
    if (database == Database())
        return;
    TfmBaseViewFromTable::SetDatabase(database);
    for (TEditFrame* frame : {frmViewText, frmBeforeInsert, frmBeforeUpdate, frmBeforeDelete})
        frame->SetDatabase(database);
    // The key was read from the previous database, so the next KeyFields call has to look it up
    // again.
    FKeyRead = false;
}

void TfmViewFromTable::SetTableName(const QString& name)
{
    // FFromProcedure must already be set, since the window title and the grants text are chosen
    // here, and the same name set again returns before reaching them.
    if (name == FTableName)
        return;
    TfmBaseViewFromTable::SetTableName(name);
    TUIDViewTemplates* templates = ViewTemplates();
    // Without a template the fallback applies: CUSTOMER gives CUSTOMER_VIEW, or another free name
    // if that one is taken.
    edViewName->setText(MakeObjectName(templates ? QString::fromUtf8(templates->GetName()) : QString(),
                                       QStringLiteral("%s_VIEW")));
    const QString caption = FFromProcedure
                                ? Loc("sCreateViewFromProc", "Create View From Procedure %s")
                                : Loc("sCreateViewFromTable", "Create View From Table %s");
    setWindowTitle(QString(caption).replace(QStringLiteral("%s"), name));
    chGrants->setText(Loc("sViewPrivilegesFromTable",
                          "Grant privileges on view according to the privileges on the %s")
                          .replace(QStringLiteral("%s"), KindCaption(FFromProcedure ? nkProcedure : nkTable)));
}

// The parameter rows are built before the base call, because the base makes the texts and
// GenerateViewText reads the parameter values for the procedure call.
void TfmViewFromTable::PrepareToShow()
{
    if (FFromProcedure)
        if (auto* procedure = qobject_cast<TIFProcedure*>(SourceObject.data())) {
            TIFParameters* inputs = procedure->GetInputParameters();
            // The parameters are refreshed only while connected; offline the dialog works with
            // those already loaded.
            if (Database() && Database()->GetConnected())
                RunModelWork(Database(), [inputs] {
                    if (auto* refreshable = qobject_cast<TRefreshableMetaCollection*>(inputs))
                        refreshable->CheckRefreshLong();
                }, {}, nullptr);
            // The frame works on the procedure's own parameter collection, not on one made here,
            // so what ReadValues takes in is there for GetCallText.
            frmParams->Parameters = inputs;
            frmParams->BuildRows();
        }
    UpdateOkButton();
    TfmBaseViewFromTable::PrepareToShow();
}

TMetaNamedItemCollection* TfmViewFromTable::GetObjectCollection() const
{
    return Database() ? qobject_cast<TMetaNamedItemCollection*>(Database()->GetObjectCollection(ifobView))
                      : nullptr;
}

int32_t TfmViewFromTable::GetObjectGroup() const
{
    return ogViews;
}

// A procedure has no table columns, so its output parameters stand in for them and become the
// columns of the view. Null when the source is no longer there or is not a procedure.
TMetaItemsCollection* TfmViewFromTable::GetSourceColumns() const
{
    if (!FFromProcedure)
        return TfmBaseViewFromTable::GetSourceColumns();
    auto* procedure = qobject_cast<TIFProcedure*>(SourceObject.data());
    return procedure ? procedure->GetOutputParameters() : nullptr;
}

// Output parameters are not table fields, so their rows are filled by hand: cell 0 is the tick, 1
// the name, 2 the type. Other columns go to the base.
void TfmViewFromTable::AddColumnNode(TcxTreeList* list, TMetaObject* column, bool ticked, int stateImage)
{
    auto* parameter = qobject_cast<TIFParameter*>(column);
    if (!FFromProcedure || !parameter) {
        TfmBaseViewFromTable::AddColumnNode(list, column, ticked, stateImage);
        return;
    }
    TcxTreeListNode* node = list->Add();
    node->SetTexts(1, QString::fromUtf8(parameter->GetName()));
    node->SetTexts(2, parameter->GetTypeText(0));
    node->SetValues(0, ticked);
    node->SetImageIndex(nkOutputParameter);
    node->SetSelectedIndex(nkOutputParameter);
    node->SetStateIndex(stateImage);
}

QString TfmViewFromTable::GetActivePartCaption() const
{
    const QString trigger = KindCaption(nkTrigger);
    switch (FActivePart) {
    case vpInsert:
        return QStringLiteral("BEFORE INSERT ") + trigger;
    case vpUpdate:
        return QStringLiteral("BEFORE UPDATE ") + trigger;
    case vpDelete:
        return QStringLiteral("BEFORE DELETE ") + trigger;
    default:
        return Loc("sViewBody", "View body").toLower();
    }
}

// Read on first use and then kept. A procedure source has no key, so nothing is looked up for it.
QStringList TfmViewFromTable::KeyFields()
{
    if (FKeyRead || FFromProcedure || !Database())
        return FKeyFields;
    // Set before the lookup, so that a table without a key is not searched again on each call.
    FKeyRead = true;
    TIFDatabase* db = Database();
    const QByteArray table = FTableName.toUtf8();
    RunModelWork(db, [&] {
        // The primary key comes first, then a unique constraint; the first type that has any ends
        // the search.
        for (int type : {int(ibctPrimary), int(ibctUnique)}) {
            TIFConstraints found(nullptr);
            db->CollectConstraints(&found, table, false, db->GetConnected(), type);
            if (found.Count() > 0) {
                if (auto* key = qobject_cast<TIFKey*>(found.GetItem(0)))
                    FKeyFields = key->KeyFields();
                return;
            }
        }
    }, {}, nullptr);
    return FKeyFields;
}

QString TfmViewFromTable::BuildWhereClause()
{
    return BuildViewWhereClause(ColumnRows(tlFields), KeyFields());
}

// Builds the trigger name from the name typed for the view, not from the table's name. Any part
// other than insert and update takes the delete template.
QString TfmViewFromTable::MakeTriggerName(int part)
{
    TUIDViewTemplates* templates = ViewTemplates();
    QByteArray pattern;
    if (templates)
        pattern = part == vpInsert ? templates->TableInsertName
                  : part == vpUpdate ? templates->TableUpdateName
                                     : templates->TableDeleteName;
    QString name = ReplaceOwnerName(QString::fromUtf8(pattern), edViewName->text().trimmed());
    if (TIFDatabase* db = Database()) {
        QList<TMetaNamedItemCollection*> collections;
        // Ordinary and database triggers are listed in two collections, and the proposed name must
        // be free in both.
        for (int kind : {ifobTrigger, ifobDBTrigger})
            if (auto* all = qobject_cast<TMetaNamedItemCollection*>(db->GetObjectCollection(kind)))
                collections << all;
        name = UniqueName(collections, name);
    }
    // Quoted last, because the search for a free name compares plain names.
    return QuotedName(name);
}

void TfmViewFromTable::GenerateViewText()
{
    TUIDViewTemplates* templates = ViewTemplates();
    // A table is selected from by its quoted name; for a procedure this is replaced below by the
    // call with its parameters.
    QString from = QuotedName(FTableName);
    if (FFromProcedure)
        if (auto* procedure = qobject_cast<TIFProcedure*>(SourceObject.data())) {
            try {
                // Must come before GetCallText, so that the call carries the values now in the
                // parameter rows.
                frmParams->ReadValues();
            } catch (const std::exception&) {
                // A value being typed that does not convert yet keeps the last one.
            }
            from = procedure->GetCallText();
        }
    // The harlock:: prefix selects the free function; the plain name would mean this method.
    const QString text = harlock::GenerateViewText(templates ? templates->Body : QString(), BuildFieldList(),
                                                   QuotedName(edViewName->text().trimmed()), from);
    frmViewText->SetText(text);
}

void TfmViewFromTable::GenerateInsertTrigger()
{
    TUIDViewTemplates* templates = ViewTemplates();
    // The order is trigger, view, table: the trigger is declared on the view and its body works on
    // the table.
    const TViewTriggerNames names{MakeTriggerName(vpInsert), QuotedName(edViewName->text().trimmed()),
                                  QuotedName(FTableName)};
    frmBeforeInsert->BeginUpdate();
    frmBeforeInsert->SetText(GenerateViewInsertTrigger(templates ? templates->InsertBody : QString(),
                                                       ColumnRows(tlFields), names));
    frmBeforeInsert->EndUpdate();
}

void TfmViewFromTable::GenerateUpdateTrigger()
{
    TUIDViewTemplates* templates = ViewTemplates();
    const TViewTriggerNames names{MakeTriggerName(vpUpdate), QuotedName(edViewName->text().trimmed()),
                                  QuotedName(FTableName)};
    frmBeforeUpdate->BeginUpdate();
    // Update and delete also receive the key, unlike insert, since they have to find an existing
    // row of the table.
    frmBeforeUpdate->SetText(GenerateViewUpdateTrigger(templates ? templates->UpdateBody : QString(),
                                                       ColumnRows(tlFields), KeyFields(), names));
    frmBeforeUpdate->EndUpdate();
}

void TfmViewFromTable::GenerateDeleteTrigger()
{
    TUIDViewTemplates* templates = ViewTemplates();
    const TViewTriggerNames names{MakeTriggerName(vpDelete), QuotedName(edViewName->text().trimmed()),
                                  QuotedName(FTableName)};
    frmBeforeDelete->BeginUpdate();
    frmBeforeDelete->SetText(GenerateViewDeleteTrigger(templates ? templates->DeleteBody : QString(),
                                                       ColumnRows(tlFields), KeyFields(), names));
    frmBeforeDelete->EndUpdate();
}

// Only queues statements. The order matters: the grants and triggers refer to the view, so it has
// to be created first. A text that fails its check throws, and the active part then tells which
// page to show.
void TfmViewFromTable::BuildStatements(TIFCompileSequence& sequence)
{
    TIFDatabase* db = Database();
    QString script;
    // The view: its select checked against the server.
    FActivePart = vpView;
    QString viewName = edViewName->text().trimmed();
    TPrecompilerError viewError;
    // The check replaces viewName with the name the text declares. If the user renamed the view in
    // the editor, the grants and triggers below follow that name and not the one in the edit.
    if (!CheckViewText(db, frmViewText->GetText(), viewName, viewError, this))
        throw EPrecompilerError(viewError);
    AddScriptStatement(script, &sequence, sCreatingView, false, {}, true, false, viewName,
                       StatementWithoutTerminator(frmViewText->GetText()));

    // The source's grantees get the same privileges on the view; EXECUTE on a procedure
    // becomes SELECT.
    if (chGrants->isChecked()) {
        // The kind of privilege to look for on the source: 2 for a procedure, 1 for a table.
        const int kind = FFromProcedure ? 2 : 1;
        GranteesOf(FTableName, kind, [&](const QString& grantee, int granteeKind, const TIBPrivilegeRecord& states) {
            TIBPrivilegeRecord copied = states;
            if (FFromProcedure) {
                // Index 6 is EXECUTE and 1 is SELECT, and the stronger state wins. A grantee with
                // EXECUTE at 2 and SELECT at 0 ends with SELECT at 2, so the grant option is kept.
                copied[1] = std::max(copied[1], copied[6]);
                copied[6] = 0;
            }
            // WITH GRANT OPTION covers a whole GRANT statement, so plain privileges (1) and those
            // with the option (2) need separate ones. A grantee with SELECT at 2 and INSERT and
            // UPDATE at 1 gets a GRANT of INSERT and UPDATE first, then one of SELECT with grant
            // option. A pass that finds nothing adds no statement.
            for (uint8_t state : {uint8_t(1), uint8_t(2)}) {
                QStringList privileges;
                for (int p : {1, 2, 3, 4, 5})
                    if (copied[size_t(p)] == state)
                        privileges << PrivilegeToText(p);
                if (!privileges.isEmpty())
                    AddScriptStatement(script, &sequence, sGrantingPrivileges, false, {}, true, false, grantee,
                                       GrantText(privileges, QuotedName(viewName), grantee, granteeKind, state == 2));
            }
        });
    }

    // The triggers, in the order of their boxes.
    if (FFromProcedure)
        return;
    // Reached only for a table, as a view from a procedure gets no triggers.
    const QList<QPair<QCheckBox*, int>> boxes{{chBeforeInsert, vpInsert}, {chBeforeDelete, vpDelete},
                                              {chBeforeUpdate, vpUpdate}};
    for (const auto& [box, part] : boxes) {
        if (!box->isChecked())
            continue;
        // GetActiveEditFrame goes by the active part, so this must be set before the text is
        // fetched; it also marks the page for a parse error.
        FActivePart = part;
        const QString text = GetActiveEditFrame()->GetText();
        QStringList header, declarations, body;
        SetLinesText(body, text);
        TPrecompilerError error;
        TParsedTrigger parsed;
        // The timing and event are filled in from the box before the text is parsed.
        parsed.Before = true;
        parsed.Events = TriggerEventBit(part == vpInsert ? teInsert : part == vpUpdate ? teUpdate : teDelete);
        if (!ParseTriggerSource(db, header, declarations, error, parsed, QString(), viewName, nullptr, body))
            throw EPrecompilerError(error);
        // When the parse yields no trigger name, the statement is listed under the view's name.
        AddScriptStatement(script, &sequence, sCreatingTrigger, false, {}, true, false,
                           parsed.TriggerName.isEmpty() ? viewName : parsed.TriggerName, text.trimmed());
    }
    // Once every text has parsed, the view is the active part again.
    FActivePart = vpView;
}

// The base reads the names of the views again; triggers are a second kind that may have been
// created, so their names and explorer folder are refreshed here. This happens only after a
// commit, and the names are read before the folder is redrawn.
bool TfmViewFromTable::ApplyObjects(TIFCompileSequence& sequence)
{
    if (!TfmBaseViewFromTable::ApplyObjects(sequence))
        return false;
    if (FFromProcedure)
        return true;
    TIFDatabase* db = Database();
    RunModelWork(db, [db] {
        if (auto* triggers = db->GetObjectCollection(ifobTrigger))
            triggers->RefreshNames();
    }, {}, this);
    RefreshExplorerFolder(ogTriggers);
    return true;
}

// ---- Entry points

namespace {

// Takes ownership of the dialog and frees it on every way out, including a failed read and the
// exception below.
bool RunViewDialog(TfmViewFromTable* dialog, TIFDatabase* database, const QString& name, bool fromProcedure)
{
    std::unique_ptr<TfmViewFromTable> owned(dialog);
    dialog->SetFromProcedure(fromProcedure);
    dialog->SetDatabase(database);
    TMetaObject* source = nullptr;
    // Two outcomes are kept apart: a read that did not succeed returns false with no message from
    // here, while one that succeeded without finding the source throws.
    const bool read = RunModelRead(database, [&] {
        if (fromProcedure)
            if (TRefreshableMetaCollection* procedures = database->GetObjectCollection(ifobProcedure))
                procedures->CheckRefreshNames();
        // The two calls return different pointer types, so both are cast to the common base for
        // the conditional.
        source = fromProcedure ? static_cast<TMetaObject*>(database->FindProcedure(name.toUtf8(), true))
                               : static_cast<TMetaObject*>(database->FindTable(name.toUtf8(), true));
    });
    if (!read)
        return false;
    if (!source)
        throw Exception(QStringLiteral("Unable to find %1 %2").arg(KindCaption(fromProcedure ? nkProcedure : nkTable), name));
    dialog->SourceObject = source;
    dialog->SetTableName(name);
    return dialog->Execute();
}

} // namespace

bool CreateViewFromTable(TIFDatabase* database, const QString& tableName)
{
    if (!database)
        return false;
    // The dialog of the installed server kind, else this one.
    return RunViewDialog(CreateSlotForm<TfmViewFromTable>(creators::kCreateViewFromTable), database,
                         tableName, false);
}

bool CreateViewFromObject(TIFDatabase* database, const QString& name, bool fromProcedure)
{
    if (!database)
        return false;
    // Makes this dialog directly under the main form, whatever the server kind has registered,
    // unlike CreateViewFromTable.
    return RunViewDialog(CreateForm<TfmViewFromTable>(GetMainForm()), database, name, fromProcedure);
}

void InstallViewFromTable()
{
    RegisterFormCreator(creators::kCreateViewFromTable, [](QObject* owner) -> QObject* {
        return CreateForm<TfmViewFromTable>(qobject_cast<QWidget*>(owner));
    });
    // Any kind other than a procedure is handled as a table. The result goes out in
    // request.Changed and the creator returns null; an exception becomes a message and leaves
    // Changed as it was.
    RegisterFormCreator(creators::kCreateViewFromObject, [](TObjectRequest& request) -> QObject* {
        auto* db = qobject_cast<TIFDatabase*>(request.Database);
        try {
            request.Changed = request.Kind == nkProcedure ? CreateViewFromObject(db, request.Name, true)
                                                          : CreateViewFromTable(db, request.Name);
        } catch (const std::exception& error) {
            ErrorMessage(QString::fromUtf8(error.what()));
        }
        return nullptr;
    });
}

} // namespace harlock
