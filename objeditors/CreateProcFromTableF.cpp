/*
 * Makes up to four procedures for one table, to select, insert, update and delete its rows, and
 * can pass the table's grants on to them as EXECUTE. Setting the table name proposes the procedure
 * names and reads the table's key; the key steers which columns AddColumn ticks, and the column
 * lists feed the generators that fill the editors. On OK, BuildStatements parses the edited texts
 * and queues them with their grants. The database has to be set before the table name, because the
 * name proposals and the key lookup both use it.
 */
#include "objeditors/CreateProcFromTableF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBProcedureParsing.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBScriptStatements.h"
#include "ibmodel/IBTables.h"
#include "metamodel/core/RefreshableCollection.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/IBOptions.h"
#include "settings/Templates.h"
#include "shell/BaseDBDependF.h"
#include "shell/BaseF.h"
#include "shell/SlotForm.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/EditFm.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QLineEdit>

namespace harlock {

namespace {

// Null when there are no object templates; the callers then pass on an empty text.
TSUIDTemplates* ProcTemplates()
{
    TTemplates* templates = AppObjectTemplates();
    return templates ? templates->GetProcedures()->GetSUIDTemplates() : nullptr;
}

// The table privilege each procedure passes on as EXECUTE: SELECT, INSERT, UPDATE, DELETE.
constexpr int PartPrivilege[] = {1, 2, 5, 3};

} // namespace

TfmProcFromTable::TfmProcFromTable(QWidget* parent) : TfmBaseProcFromTable(parent)
{
    setObjectName(QStringLiteral("fmProcFromTable"));
    for (QLineEdit* edit : Names)
        CapitalizeInput(edit);
}

void TfmProcFromTable::SetDatabase(TIFDatabase* database)
{
    if (database == Database())
        return;
    TfmBaseProcFromTable::SetDatabase(database);
    for (TEditFrame* frame : Frames)
        frame->SetDatabase(database);
}

void TfmProcFromTable::SetTableName(const QString& name)
{
    // Setting the same name again keeps the names already typed and the key already read; a
    // different name replaces both.
    if (name == FTableName)
        return;
    TfmBaseProcFromTable::SetTableName(name);
    TSUIDTemplates* templates = ProcTemplates();
    // Takes a pointer to member, so one lambda serves the four name templates. Without templates
    // the pattern is empty and the fallback format applies: CUSTOMER gives CUSTOMER_S for the
    // select procedure, or another free name if that one is taken.
    auto pattern = [templates](QByteArray TSUIDTemplates::*member) {
        return templates ? QString::fromUtf8(templates->*member) : QString();
    };
    edSelectName->setText(MakeObjectName(pattern(&TSUIDTemplates::TableSelectName), QStringLiteral("%s_S")));
    edInsertName->setText(MakeObjectName(pattern(&TSUIDTemplates::TableInsertName), QStringLiteral("%s_I")));
    edUpdateName->setText(MakeObjectName(pattern(&TSUIDTemplates::TableUpdateName), QStringLiteral("%s_U")));
    edDeleteName->setText(MakeObjectName(pattern(&TSUIDTemplates::TableDeleteName), QStringLiteral("%s_D")));

    // Reset first, so that a table without a key does not inherit the key of the table set before
    // it.
    FKeyFields.clear();
    FHasKey = FKeyPrimary = false;
    if (TIFDatabase* db = Database())
        RunModelWork(db, [&] {
            // The primary key is tried first and a unique constraint only when there is none. The
            // return below leaves just the lambda, which stops the search at the first type found.
            for (int type : {int(ibctPrimary), int(ibctUnique)}) {
                TIFConstraints found(nullptr);
                db->CollectConstraints(&found, name.toUtf8(), false, db->GetConnected(), type);
                if (found.Count() == 0)
                    continue;
                if (auto* key = qobject_cast<TIFKey*>(found.GetItem(0))) {
                    FKeyFields = key->KeyFields();
                    FHasKey = true;
                    FKeyPrimary = type == ibctPrimary;
                }
                return;
            }
        }, {}, nullptr);
}

TMetaNamedItemCollection* TfmProcFromTable::GetObjectCollection() const
{
    return Database() ? qobject_cast<TMetaNamedItemCollection*>(Database()->GetObjectCollection(ifobProcedure))
                      : nullptr;
}

int32_t TfmProcFromTable::GetObjectGroup() const
{
    return ogProcedures;
}

QString TfmProcFromTable::GetColumnTypeText(TMetaObject* column) const
{
    auto* field = qobject_cast<TIFField*>(column);
    // A column based on a named domain shows the domain, quoted, in place of its type. Domains
    // with a system name fall through to the plain type text.
    if (field && !field->Domain().isEmpty() && !IsSystemObjectName(field->Domain()))
        return QuotedName(QString::fromUtf8(field->Domain()));
    return TfmBaseProcFromTable::GetColumnTypeText(column);
}

void TfmProcFromTable::AddColumn(TMetaObject* column, int lastIndex)
{
    auto* field = qobject_cast<TIFField*>(column);
    // Array columns appear in none of the four lists.
    if (!field || !field->FieldType()->Dimensions().isEmpty())
        return;
    const bool isKey = FHasKey && FKeyFields.contains(QString::fromUtf8(field->GetName()));
    const int mark = isKey ? (FKeyPrimary ? nkPrimaryKey : nkUnique) : -1;
    AddColumnNode(tlSelectFields, column, true, -1);
    // With a key only its columns start ticked; without one every column listed here does. The
    // mark shows key columns with the primary or unique image, and -1 means no image.
    AddColumnNode(tlDeleteFields, column, !FHasKey || isKey, mark);
    // A computed column can be read but not assigned, so it stays out of the insert and update
    // lists.
    if (field->IsComputed())
        return;
    AddColumnNode(tlInsertFields, column, true, -1);
    bool changed = !isKey;
    if (!FHasKey) {
        // Without a key, only columns at or after lastIndex start ticked for update. With
        // lastIndex 4, columns 0 to 3 stay unticked and column 4 is ticked. With a key, the
        // non-key columns are ticked instead.
        auto* fields = qobject_cast<TMetaItemsCollection*>(field->GetCollection());
        changed = fields && fields->IndexOf(field) >= lastIndex;
    }
    AddColumnNode(tlUpdateFields, column, changed, mark);
}

QString TfmProcFromTable::Quoted(int part) const
{
    return QuotedName(Names[size_t(part)]->text().trimmed());
}

// The four Generate methods differ only in part, generator and template body, so they all come
// through here. The part number indexes the editor, the column list and the name edit alike.
void TfmProcFromTable::ShowProcedure(int part, TProcedureText generate,
                                     QString TSUIDTemplates::*body)
{
    TSUIDTemplates* templates = ProcTemplates();
    TEditFrame* frame = Frames[size_t(part)];
    frame->BeginUpdate();
    frame->SetText(generate(templates ? templates->*body : QString(),
                            ColumnRows(Lists[size_t(part)]), Quoted(part), QuotedName(FTableName)));
    frame->EndUpdate();
}

void TfmProcFromTable::GenerateSelectProcedure()
{
    // The harlock:: prefix is required: inside the class the plain name means this method, which
    // hides the free function.
    ShowProcedure(ppSelect, harlock::GenerateSelectProcedure, &TSUIDTemplates::SelectBody);
}

void TfmProcFromTable::GenerateInsertProcedure()
{
    ShowProcedure(ppInsert, harlock::GenerateInsertProcedure, &TSUIDTemplates::InsertBody);
}

void TfmProcFromTable::GenerateUpdateProcedure()
{
    ShowProcedure(ppUpdate, harlock::GenerateUpdateProcedure, &TSUIDTemplates::UpdateBody);
}

void TfmProcFromTable::GenerateDeleteProcedure()
{
    ShowProcedure(ppDelete, harlock::GenerateDeleteProcedure, &TSUIDTemplates::DeleteBody);
}

void TfmProcFromTable::BuildStatements(TIFCompileSequence& sequence)
{
    TIFDatabase* db = Database();
    struct TGrantee {
        QString Name;
        int Kind;
        TIBPrivilegeRecord States;
    };
    QList<TGrantee> grantees;
    // Read once before the loop, since every ticked procedure is granted to the same list.
    // Unticked, the list stays empty and no GRANT is added.
    if (chGrants->isChecked())
        GranteesOf(FTableName, 1, [&](const QString& name, int kind, const TIBPrivilegeRecord& states) {
            grantees.push_back({name, kind, states});
        });
    QString script;
    for (int part = 0; part < 4; ++part) {
        if (!Boxes[size_t(part)]->isChecked())
            continue;
        // Set before the parse, so that when the exception below is thrown the active part names
        // the text that failed.
        FActivePart = part;
        const QString text = Frames[size_t(part)]->GetText();
        QStringList header, declarations, body;
        SetLinesText(body, text);
        TPrecompilerError error;
        QString definition;
        QString name = Names[size_t(part)]->text().trimmed();
        if (!ParseProcedureSource(db, false, header, error, definition, name, nullptr, nullptr, nullptr, body,
                                  declarations))
            throw EPrecompilerError(error);
        AddScriptStatement(script, &sequence, TIFProcedure::sCreatingProc, false, {}, true, false, name,
                           text.trimmed());
        // Grants follow their own procedure in the sequence, because the procedure must exist
        // before EXECUTE on it can be granted.
        for (const TGrantee& grantee : grantees) {
            // The state is 0 for no privilege, 1 for a plain one and 2 for one with grant option.
            // For the update procedure, part 2, PartPrivilege gives index 5: a grantee with 2
            // there gets EXECUTE with grant option, one with 0 gets nothing.
            const uint8_t state = grantee.States[size_t(PartPrivilege[part])];
            if (state == 0)
                continue;
            AddScriptStatement(script, &sequence, sGrantingPrivileges, false, {}, true, false, grantee.Name,
                               GrantText({QStringLiteral("EXECUTE")}, QStringLiteral("PROCEDURE ") + QuotedName(name),
                                         grantee.Name, grantee.Kind, state == 2));
        }
    }
}

bool CreateProceduresFromTable(TIFDatabase* database, const QString& tableName)
{
    if (!database)
        return false;
    // The dialog of the installed server kind, else this one.
    auto* dialog = CreateSlotForm<TfmProcFromTable>(creators::kCreateProcFromTable);
    // Frees the dialog on every way out, including the exception for a table that is not found.
    std::unique_ptr<TfmProcFromTable> owned(dialog);
    dialog->SetDatabase(database);
    TMetaObject* table = nullptr;
    RunModelWork(database, [&] { table = database->FindTable(tableName.toUtf8(), true); }, {}, nullptr);
    if (!table)
        throw Exception(QStringLiteral("Table %1 not found").arg(tableName));
    dialog->SourceObject = table;
    dialog->SetTableName(tableName);
    return dialog->Execute();
}

void InstallProcFromTable()
{
    RegisterFormCreator(creators::kCreateProcFromTable, [](QObject* owner) -> QObject* {
        return CreateForm<TfmProcFromTable>(qobject_cast<QWidget*>(owner));
    });
    // The outcome travels in request.Changed, so the creator itself returns null. An exception is
    // shown as a message here and leaves Changed as it was.
    RegisterFormCreator(creators::kCreateSIUDProcedures, [](TObjectRequest& request) -> QObject* {
        try {
            request.Changed = CreateProceduresFromTable(qobject_cast<TIFDatabase*>(request.Database), request.Name);
        } catch (const std::exception& error) {
            ErrorMessage(QString::fromUtf8(error.what()));
        }
        return nullptr;
    });
}

} // namespace harlock
