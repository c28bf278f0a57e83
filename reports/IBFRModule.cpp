/*
 * Prints a report on the objects of an InterBase or Firebird database, as generated HTML sections
 * or through loaded templates. PrepareObjects reloads what the print lists need, BuildSections
 * walks the lists and writes one section per kind, and CreateReport or CreateComposite turns
 * sections into documents. The walk keeps one current object; SelectCurrent fills its texts and
 * detail lists, and GetValue serves them by variable name to the HTML code and the report.
 * Preparation has to come first, as the walk looks objects up without asking for a refresh. One
 * syntax analyzer, made on first use, is shared by the DDL output.
 */
#include "reports/IBFRModule.h"

#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBExternalItems.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "ibmodel/IBViews.h"
#include "metamodel/servers/NodeKinds.h"
#include "reports/CollectionItems.h"
#include "reports/HTMLSyntExport.h"
#include "reports/ReportLayout.h"
#include "reports/engine/frxDocument.h"
#include "reports/engine/frxPreview.h"
#include "sqleditor/control/SQLUniSyn.h"
#include "widgets/richedit/RtfConverter.h"

#include <QRegularExpression>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QSet>

namespace harlock {

namespace {

// The default a column takes from its domain (none for a column's own implicit domain).
QString DomainDefault(TIFDatabase* database, TIFField* field)
{
    if (!database || field->Domain().isEmpty() || field->HasImplicitDomain())
        return {};
    auto* domains =
        qobject_cast<TIFMetaItemsCollection*>(database->GetObjectCollection(ifobDomain));
    if (!domains)
        return {};
    // The domain list is brought up to date before the search; a domain that isn't found gives an
    // empty default.
    domains->CheckRefresh();
    auto* domain = qobject_cast<TIFDataMetaItem*>(domains->FindByName(field->Domain(), -1));
    return domain ? domain->GetDefaultValue() : QString();
}

// Describes one kind of object: its node kind in the report, the collection it is read from, its
// captions, and the number RefreshWhole weighs when choosing between a reload of the whole
// collection and single objects. ModelKind also serves as a bit number in RefreshList, so it has
// to stay below 32. The row order of the table below is the print order.
struct TKindInfo {
    int Kind;
    int ModelKind;
    const char* Caption;
    const char* Plural;
    int Threshold;
};

// Tables, then the composite order of the other kinds.
const TKindInfo KindTable[] = {
    {nkTable, ifobTable, "Table", "Tables", 30},
    {nkView, ifobView, "View", "Views", 30},
    {nkProcedure, ifobProcedure, "Procedure", "Procedures", 5},
    {nkTrigger, ifobTrigger, "Trigger", "Triggers", 5},
    {nkDBTrigger, ifobDBTrigger, "DDL trigger", "DDL triggers", 5},
    {nkIndex, ifobIndex, "Index", "Indices", 5},
    {nkDomain, ifobDomain, "Domain", "Domains", 5},
    {nkUDF, ifobUDF, "UDF", "UDFs", 5},
    {nkRole, ifobRole, "Role", "Roles", 5},
    {nkGenerator, ifobGenerator, "Generator", "Generators", 5},
    {nkException, ifobException, "Exception", "Exceptions", 5},
    {nkBlobFilter, ifobBlobFilter, "BLOB filter", "BLOB filters", 5},
    {nkJournal, ifobJournal, "Journals", "Journal", 5},
    {nkEmbeddedUser, ifobEmbeddedUser, "Embedded user", "Embedded users", 5},
    {nkCollation, ifobCollation, "Collation", "Collations", 5},
    {nkPackage, ifobPackage, "Package", "Packages", 5},
    {nkFunction, ifobFunction, "Function", "SQL functions", 5},
};

// The order the missing layouts are named in.
const int MissingOrder[] = {nkTable,  nkView,       nkProcedure, nkUDF,        nkTrigger,   nkDBTrigger,
                            nkIndex,  nkDomain,     nkRole,      nkException,  nkBlobFilter, nkJournal,
                            nkGenerator, nkCollation, nkFunction, nkPackage,   nkEmbeddedUser};

// Null means the kind can't be reported; callers have to allow for it unless they pass a kind
// known to be in the table.
const TKindInfo* Info(int kind)
{
    for (const TKindInfo& info : KindTable)
        if (info.Kind == kind)
            return &info;
    return nullptr;
}

// Flags are kept as "Yes" or an empty text, and FIELD_FORMULA in GetValue relies on empty meaning
// no.
QString Yes(bool value)
{
    return value ? QStringLiteral("Yes") : QString();
}

// Text made only of white space counts as blank too; other text is returned untrimmed.
QString NoneIfBlank(const QString& text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("(none)") : text;
}

QString TypeText(TIFFieldData* data)
{
    return data ? data->GetTypeName() : QString();
}

// A null flag means the caller has no way to cancel.
bool StopAsked(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load();
}

QString Cell(const QString& text)
{
    // Escaping comes before the line breaks are put in, or the break tags themselves would be
    // printed as text.
    return QStringLiteral("<td>%1</td>").arg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")));
}

QString HeaderRow(std::initializer_list<const char*> captions)
{
    QString row = QStringLiteral("<tr bgcolor=\"#e0e0e0\">");
    for (const char* caption : captions)
        row += QStringLiteral("<th align=\"left\">%1</th>").arg(QLatin1String(caption));
    return row + QStringLiteral("</tr>");
}

QString Heading(const QString& text)
{
    return QStringLiteral("<h4>%1</h4>").arg(text.toHtmlEscaped());
}

// Only opens a table; the code that uses it has to add the closing tag.
const QString TableStart =
    QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">");

} // namespace

TdmIBFastRep::TdmIBFastRep(QObject* parent) : TdmBaseFastRep(parent) {}

TdmIBFastRep::~TdmIBFastRep() = default;

const QList<int>& TdmIBFastRep::ReportKinds()
{
    // Built once and kept for the rest of the program, so the returned reference stays valid.
    static const QList<int> kinds = KindsOf(KindTable);
    return kinds;
}

QString TdmIBFastRep::KindCaption(int kind)
{
    const TKindInfo* info = Info(kind);
    return info ? QLatin1String(info->Caption) : QString();
}

QString TdmIBFastRep::KindPluralCaption(int kind)
{
    const TKindInfo* info = Info(kind);
    return info ? QLatin1String(info->Plural) : QString();
}

int TdmIBFastRep::RefreshThreshold(int kind)
{
    const TKindInfo* info = Info(kind);
    // Kinds outside the table get 5, the same as every row but tables and views.
    return info ? info->Threshold : 5;
}

uint16_t TdmIBFastRep::DefaultFlags(int kind)
{
    switch (kind) {
    // 127 sets bits 0 to 6, the range CategoryApplies decides on; the other kinds name their flags
    // singly.
    case nkTable: return 127;
    case nkProcedure:
    case nkFunction: return pfFields | pfDescription | pfDDL;
    case nkView: return pfFields | pfDescription | pfDDL | pfTriggers;
    case nkRole:
    case nkGenerator:
    case nkJournal: return pfDDL;
    default: return pfDescription | pfDDL;
    }
}

bool TdmIBFastRep::CategoryApplies(int bit, int kind)
{
    // The argument is a bit position, not a mask: ObjectHtml passes 2 to ask about descriptions,
    // which roles, generators and journals don't have. Positions without a case, such as 3, apply
    // to all kinds.
    switch (bit) {
    case 0: return kind == nkTable || kind == nkProcedure || kind == nkFunction || kind == nkView;
    case 1:
    case 4:
    case 5: return kind == nkTable;
    case 2: return kind != nkRole && kind != nkGenerator && kind != nkJournal;
    case 6: return kind == nkTable || kind == nkView;
    default: return true;
    }
}

void TdmIBFastRep::SetDatabase(TIFDatabase* database)
{
    // Null is allowed: PrepareObjects then does nothing, and lookups find no object.
    FDatabase = database;
}

bool TdmIBFastRep::HasLayout(int kind) const
{
    return Info(kind) != nullptr;
}

QString TdmIBFastRep::TemplateBaseName(int kind) const
{
    switch (kind) {
    case nkView: return QStringLiteral("Views");
    case nkProcedure: return QStringLiteral("Procedures");
    case nkTrigger: return QStringLiteral("Triggers");
    case nkDBTrigger: return QStringLiteral("DBTriggers");
    case nkDomain: return QStringLiteral("Domains");
    case nkUDF: return QStringLiteral("UDFs");
    case nkRole: return QStringLiteral("Roles");
    case nkGenerator: return QStringLiteral("Generators");
    case nkException: return QStringLiteral("Exceptions");
    case nkBlobFilter: return QStringLiteral("BlobFilters");
    case nkJournal: return QStringLiteral("Journal");
    case nkEmbeddedUser: return QStringLiteral("EmbUsers");
    case nkCollation: return QStringLiteral("Collations");
    case nkFunction: return QStringLiteral("Functions");
    case nkPackage: return QStringLiteral("Packages");
    // Tables have no case above, so their name comes from the base class.
    default: return TdmBaseFastRep::TemplateBaseName(kind);
    }
}

QList<TTemplateDataset> TdmIBFastRep::TemplateDatasets(int kind) const
{
    const auto names = [](std::initializer_list<const char*> list) {
        QStringList out;
        for (const char* name : list)
            out << QLatin1String(name);
        return out;
    };
    // Each name listed in these datasets is one that GetValue answers. A name added here needs an
    // answer there too, or the layout prints an empty value.
    const TTemplateDataset fields{QStringLiteral("frxdFields"), rdFields,
                                  names({"FIELD_NAME", "FIELD_TYPE", "FIELD_DESCR", "FIELD_DEF_VALUE",
                                         "FIELD_NOT_NULL", "FIELD_COMPUTED", "FIELD_FORMULA"})};
    const TTemplateDataset triggers{QStringLiteral("frxdTriggers"), rdTriggers,
                                    names({"TRIGGER_NAME", "TRIGGER_TYPE", "TRIGGER_EVENT", "TRIGGER_SQL",
                                           "TRIGGER_DISABLED", "TRIGGER_DESCR", "TRIGGER_POSITION"})};
    switch (kind) {
    case nkTable:
        return {fields,
                {QStringLiteral("frxdIndices"), rdIndices,
                 names({"INDEX_NAME", "INDEX_ON_FIELD", "INDEX_UNIQUE", "INDEX_DESC", "INDEX_ACTIVE", "INDEX_DESCR"})},
                {QStringLiteral("frxdKeys"), rdKeys,
                 names({"KEY_NAME", "KEY_ON_FIELD", "KEY_PRIMARY", "KEY_UNIQUE", "KEY_DESCR"})},
                {QStringLiteral("frxdForeignKeys"), rdForeignKeys,
                 names({"FK_NAME", "FK_ON_FIELD", "FK_FK_TABLE", "FK_FK_FIELD", "FK_ON_UPDATE", "FK_ON_DELETE",
                        "FK_DESCR"})},
                {QStringLiteral("frxdChecks"), rdChecks, names({"CHECK_NAME", "CHECK_CONDITION", "CHECK_DESCR"})},
                triggers};
    case nkView: return {fields, triggers};
    case nkProcedure:
    case nkFunction:
        return {{QStringLiteral("frxdInParams"), rdInParams, names({"INPARAM_NAME", "INPARAM_TYPE"})},
                {QStringLiteral("frxdOutParams"), rdOutParams, names({"OUTPARAM_NAME", "OUTPARAM_TYPE"})}};
    // An index has no dataset either, but its single row can be read through the INDEX_ names, as
    // the row position starts at 0.
    default: return {};
    }
}

QStringList TdmIBFastRep::ObjectVariables(int kind) const
{
    // Extends the base class's list. TABLE_NAME and TABLE_DESCRIPTION give the same values as
    // OBJECT_NAME and OBJECT_DESCRIPTION, whatever the kind.
    return TdmBaseFastRep::ObjectVariables(kind)
           << QStringLiteral("TABLE_NAME") << QStringLiteral("TABLE_DESCRIPTION") << QStringLiteral("OBJECT_DDL")
           << QStringLiteral("PRINT_KEYS") << QStringLiteral("PRINT_FOREIGN_KEYS") << QStringLiteral("PRINT_CHECKS")
           << QStringLiteral("PRINT_TRIGGERS");
}

QByteArray TdmIBFastRep::DdlRichText(const QString& ddl)
{
    // One analyzer for every object of the job.
    if (!FAnalyzer) {
        // FOwnAnalyzer owns the analyzer, and FAnalyzer is the pointer the code works with.
        // DdlHtml and CreateReport have the same step, so whichever runs first creates it.
        FOwnAnalyzer = CreateExportAnalyzer(nullptr);
        FAnalyzer = FOwnAnalyzer.get();
    }
    // The DDL goes through the HTML export and a text document so that its highlighting reaches
    // the RTF.
    QTextDocument document;
    document.setHtml(THTMLSyntExport(FAnalyzer).Export(ddl + QStringLiteral("\n ")));
    // The highlighting underlines some tokens; the printout shows none.
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    // Merging changes only the properties set in this format, so colours and fonts stay as they
    // are.
    QTextCharFormat plain;
    plain.setFontUnderline(false);
    all.mergeCharFormat(plain);
    return WriteRtf(document);
}

QString TdmIBFastRep::DatabaseName() const
{
    return FDatabase ? QString::fromUtf8(FDatabase->GetAlias()) : QString();
}

QString TdmIBFastRep::UserName() const
{
    return FDatabase ? QString::fromUtf8(FDatabase->GetLogin()) : QString();
}

// ---- finding objects

TMetaObject* TdmIBFastRep::FindObject(int kind, const QString& name, bool refresh)
{
    if (!FDatabase)
        return nullptr;
    const QByteArray key = name.toUtf8();
    // Kinds with a finder of their own use it; triggers and indices are reached through their
    // owner, and the rest through the collection named in KindTable.
    switch (kind) {
    case nkTable: return FDatabase->FindTable(key, refresh);
    case nkView: return FDatabase->FindView(key, refresh);
    case nkProcedure: return FDatabase->FindProcedure(key, refresh);
    case nkFunction: return FDatabase->FindFunction(key, refresh);
    case nkGenerator: return FDatabase->FindGenerator(key, refresh);
    case nkException: return FDatabase->FindException(key, refresh);
    case nkUDF: return FDatabase->FindUDF(key, refresh);
    case nkDomain: return FDatabase->FindDomain(key, refresh);
    // The journal has no object to find; RefreshList and SelectCurrent deal with it before they
    // would get here.
    case nkJournal: return nullptr;
    case nkTrigger:
    case nkIndex: {
        // The list item only tells which table the trigger or index belongs to; the full object
        // comes from that owner's collection. Info can't be null here, as both kinds are in
        // KindTable.
        auto* list = qobject_cast<TIFList*>(FDatabase->GetObjectCollection(Info(kind)->ModelKind));
        if (!list)
            return nullptr;
        // Even without a refresh request, a list not yet marked as refreshed is brought up to date
        // before the search.
        if (refresh || !list->IsRefreshed())
            list->CheckRefresh();
        TIFListItem* item = list->FindItem(key, {}, -1);
        if (!item)
            return nullptr;
        const QByteArray owner = item->GetTableName().trimmed();
        TMetaItemsCollection* owned = kind == nkTrigger ? FDatabase->GetRelationTriggers(owner, refresh)
                                                        : FDatabase->GetTableIndices(owner, refresh);
        return owned ? qobject_cast<TMetaObject*>(owned->FindByName(key, -1)) : nullptr;
    }
    default: {
        // A kind that isn't in the table also lands here, so Info is tested before use.
        const TKindInfo* info = Info(kind);
        auto* collection = info ? qobject_cast<TMetaItemsCollection*>(FDatabase->GetObjectCollection(info->ModelKind))
                                : nullptr;
        if (!collection)
            return nullptr;
        if (refresh || !collection->IsRefreshed())
            collection->CheckRefresh();
        return qobject_cast<TMetaObject*>(collection->FindByName(key, -1));
    }
    }
}

// ---- preparing

bool TdmIBFastRep::RefreshList(int kind, TPrepareResult& result, const std::atomic<bool>* cancel)
{
    // Brings the printed objects of one kind up to date and returns whether the whole collection
    // was reloaded. An empty print list costs no database work.
    const TPrintList& list = PrintList(kind);
    const TKindInfo* info = Info(kind);
    if (list.isEmpty() || !info || kind == nkJournal)
        return false;
    auto* collection = qobject_cast<TMetaItemsCollection*>(FDatabase->GetObjectCollection(info->ModelKind));
    bool whole = false;
    // Triggers and indices are fetched singly through their owners, so whole stays false for them.
    if (collection && kind != nkTrigger && kind != nkIndex) {
        // The names have to be current before the count. System objects are left out of the total
        // that the size of the print list is weighed against.
        collection->CheckRefreshNamesNow();
        int total = 0;
        for (int32_t i = 0; i < collection->Count(); ++i)
            if (auto* object = qobject_cast<TMetaObject*>(collection->GetItem(i)); object && !object->GetSystem())
                ++total;
        whole = RefreshWhole(list.size(), total, info->Threshold);
    }
    if (whole) {
        TIFDatabase::TRefreshHandlers handlers;
        // The flag is looked at as objects are reloaded, so a long refresh can end early; a stop
        // that is already set is kept.
        handlers.OnItemReloaded = [cancel](TRefreshableMetaCollection*, QObject*, bool& stop) {
            stop = stop || StopAsked(cancel);
        };
        // The shift turns the model kind into a mask with one bit, so only this kind is asked for;
        // a ModelKind of 3, say, gives 8.
        FDatabase->RefreshObjects(1u << info->ModelKind, 0, true, handlers);
        // A cancelled refresh may have covered only part of the kind, so it isn't recorded in
        // WholeKinds.
        if (StopAsked(cancel)) {
            result.Cancelled = true;
            return false;
        }
        result.WholeKinds << kind;
    }
    for (const TPrintEntry& entry : list) {
        if (StopAsked(cancel)) {
            result.Cancelled = true;
            return whole;
        }
        // After a whole reload the object is only looked up; otherwise it is refreshed on its own.
        TMetaObject* object = FindObject(kind, entry.Name, !whole);
        if (!object) {
            // A missing object is reported and skipped, so the rest of the list is still prepared.
            // Caption and name are filled in by one arg call, so a name that contains "%1" is left
            // as it is.
            result.Errors << (kind == nkTrigger
                                  ? QStringLiteral("%1 '%2' is not found in the database.").arg(info->Caption, entry.Name)
                                  : QStringLiteral("%1 '%2' not found in current database.\r\nProbably it has "
                                                   "been deleted or renamed from outside.")
                                        .arg(info->Caption, entry.Name));
            continue;
        }
        // The parts the layouts print.
        if (auto* table = qobject_cast<TIFTable*>(object)) {
            // The parts of a table are collections of their own. LoadDetails reads them without a
            // refresh, so they have to be brought up to date here.
            table->GetFields()->CheckRefresh();
            table->GetIndices()->CheckRefresh();
            table->GetConstraints()->CheckRefresh();
            if (table->GetTriggerCollection())
                table->GetTriggerCollection()->CheckRefresh();
        } else if (auto* view = qobject_cast<TIFView*>(object)) {
            if (view->GetFields())
                view->GetFields()->CheckRefresh();
            if (view->GetTriggers())
                view->GetTriggers()->CheckRefresh();
        } else if (auto* procedure = qobject_cast<TIFProcedure*>(object)) {
            procedure->CheckRefresh();
        }
    }
    return whole;
}

TdmIBFastRep::TPrepareResult TdmIBFastRep::PrepareObjects(const std::atomic<bool>* cancel)
{
    TPrepareResult result;
    // RefreshList uses FDatabase without a test of its own and relies on this one.
    if (!FDatabase)
        return result;
    for (int kind : ReportKinds()) {
        if (StopAsked(cancel)) {
            result.Cancelled = true;
            break;
        }
        // The return value isn't needed, as result collects the outcome. If the call ends on a
        // cancel, the next turn of the loop sees the flag and stops.
        RefreshList(kind, result, cancel);
    }
    return result;
}

// ---- the walk

bool TdmIBFastRep::First(int kind)
{
    // Starts the walk over the print list of a kind. An empty list returns false and leaves the
    // values of the previous object in place, so nothing should be read then.
    FKind = kind;
    FRow = 0;
    if (Eof())
        return false;
    SelectCurrent();
    return true;
}

bool TdmIBFastRep::Next()
{
    // After the last entry FRow is no longer a valid index, but the last object's values can still
    // be read until the next First.
    ++FRow;
    if (Eof())
        return false;
    SelectCurrent();
    return true;
}

bool TdmIBFastRep::Eof() const
{
    return FRow >= PrintList(FKind).size();
}

void TdmIBFastRep::SelectCurrent()
{
    // FRow has to be valid here, which is why First and Next test Eof before they call this. The
    // lists of the previous object are cleared because LoadDetails only appends.
    const TPrintEntry& entry = PrintList(FKind).at(FRow);
    FFlags = entry.Flags;
    FObjectName = entry.Name;
    FFields.clear();
    FInParams.clear();
    FOutParams.clear();
    FKeys.clear();
    FForeignKeys.clear();
    FChecks.clear();
    FTriggers.clear();
    FIndices.clear();
    // Row positions go back to 0, so a first row can be read without SetRow, as ObjectHtml does
    // for an index.
    std::fill(std::begin(FDetailRows), std::end(FDetailRows), 0);
    // The journal is printed with fixed texts; nothing is looked up and no error is added.
    if (FKind == nkJournal) {
        FObject = nullptr;
        FObjectName = QStringLiteral("Journal");
        FDescription = QStringLiteral("(none)");
        FDefinition = QStringLiteral("(none)");
        return;
    }
    FObject = FindObject(FKind, entry.Name, false);
    if (!FObject) {
        // A missing object stays in the walk under its listed name, with "(none)" for its texts
        // and no detail rows. The error is gathered in FWalkErrors and doesn't end the walk.
        FDescription = FDefinition = QStringLiteral("(none)");
        FWalkErrors << QStringLiteral("%1 '%2' not found in current database.\r\nProbably it has been deleted or "
                                      "renamed from outside.")
                           .arg(KindCaption(FKind), entry.Name);
        return;
    }
    FDescription = NoneIfBlank(FObject->GetCommentText());
    FDefinition = NoneIfBlank(DefinitionOf(FObject, FKind));
    LoadDetails();
}

QString TdmIBFastRep::DefinitionOf(TMetaObject* object, int kind)
{
    // Tables and indices have their own ways to a definition; the other kinds share the common
    // call, with the options set below.
    if (kind == nkTable)
        return TableDefinition(object);
    // An index writes no definition of its own through the common call.
    if (auto* index = qobject_cast<TIFIndex*>(object))
        return index->GetCreateSQL();
    QString text;
    // The option changes are bracketed by push and pop; a return added between them would skip the
    // pop and leave the options of the next definition changed.
    FDatabase->PushDefinitionOptions();
    FDatabase->DisableSetTerm();
    FDatabase->SetDefinitionOption(TIBOptionEnums::odoDisableSetTerm, true);
    if (kind == nkRole)
        FDatabase->SetDefinitionOption(TIBOptionEnums::odoShowPrivileges, true);
    object->GetDefinitionText(text);
    FDatabase->PopDefinitionOptions();
    return text;
}

QString TdmIBFastRep::TableDefinition(TMetaObject* table)
{
    // An object that isn't a table gives an empty text, which SelectCurrent shows as "(none)". The
    // test comes before the push, so this early return leaves nothing to pop.
    auto* t = qobject_cast<TIFTable*>(table);
    if (!t)
        return {};
    FDatabase->PushDefinitionOptions();
    FDatabase->SetDefinitionOption(TIBOptionEnums::odoDisableSetTerm, true);
    const QString text = t->GetCreateSQL();
    FDatabase->PopDefinitionOptions();
    return text;
}

void TdmIBFastRep::LoadDetails()
{
    // Shared by tables and views; it appends one row for each column that isn't a system one.
    const auto fields = [this](TMetaItemsCollection* collection) {
        for (TIFField* field : CollectionItems<TIFField>(collection)) {
            if (field->GetSystem())
                continue;
            QString defaultValue = field->GetDefaultValue();
            // The domain's default is used only when the column has none of its own.
            if (defaultValue.isEmpty())
                defaultValue = DomainDefault(FDatabase, field);
            // The eight characters cut are the keyword and its space, in any letter case: "DEFAULT
            // 0" is shown as "0". The cut comes after the domain lookup, so it covers both
            // sources.
            if (defaultValue.startsWith(QLatin1String("DEFAULT "), Qt::CaseInsensitive))
                defaultValue.remove(0, 8);
            FFields << TPrField{QString::fromUtf8(field->GetName()), TypeText(field->FieldType()),
                                field->GetCommentText(), defaultValue, Yes(field->NotNull()),
                                Yes(!field->ComputedBy().isEmpty())};
        }
    };
    const auto triggers = [this](TMetaItemsCollection* collection) {
        for (TIFTrigger* trigger : CollectionItems<TIFTrigger>(collection)) {
            if (trigger->GetSystem())
                continue;
            // The printed source is the declarations followed by the body, joined by line feeds.
            QStringList source = trigger->GetDeclare();
            source << trigger->GetBody();
            FTriggers << TPrTrigger{QString::fromUtf8(trigger->GetName()),
                                    trigger->GetBefore() ? QStringLiteral("BEFORE") : QStringLiteral("AFTER"),
                                    TriggerEventsToText(trigger->GetEvents()).simplified(), source.join(QLatin1Char('\n')),
                                    Yes(trigger->GetInactive()), trigger->GetCommentText(),
                                    QString::number(trigger->GetPosition())};
        }
    };
    // The class of the object, not FKind, decides what is loaded, and the flags of the print entry
    // then leave out unwanted parts. An index fills its one row whatever the flags.
    if (auto* table = qobject_cast<TIFTable*>(FObject)) {
        if (FFlags & pfFields)
            fields(table->GetFields());
        // This flag covers the primary and unique keys as well as the indices; PRINT_KEYS in
        // GetValue tests the same one.
        if (FFlags & pfIndices) {
            // An index row tells whether the index is active, so Inactive is negated. A trigger
            // row tells the opposite, whether the trigger is disabled.
            for (TIFIndex* index : CollectionItems<TIFIndex>(table->GetIndices()))
                if (!index->GetSystem())
                    FIndices << TPrIndex{QString::fromUtf8(index->GetName()), Yes(index->IsUnique()),
                                         index->FieldList().join(QLatin1String(", ")), Yes(index->Desc()),
                                         Yes(!index->Inactive()), index->GetCommentText()};
            for (TIFConstraint* constraint : CollectionItems<TIFConstraint>(table->GetConstraints())) {
                auto* key = qobject_cast<TIFKey*>(constraint);
                const bool primary = qobject_cast<TIFPrimary*>(constraint) != nullptr;
                const bool unique = qobject_cast<TIFUnique*>(constraint) != nullptr;
                // Other constraints share the collection, so only primary and unique keys pass,
                // and system ones are dropped.
                if (!key || (!primary && !unique) || constraint->GetSystem())
                    continue;
                FKeys << TPrKey{QString::fromUtf8(constraint->GetName()), key->KeyFields().join(QLatin1String(", ")),
                                Yes(primary), Yes(unique), constraint->GetCommentText()};
            }
        }
        if (FFlags & pfForeignKeys)
            for (TIFForeign* key : CollectionItems<TIFForeign>(table->GetConstraints()))
                FForeignKeys << TPrForeignKey{QString::fromUtf8(key->GetName()),
                                              key->KeyFields().join(QLatin1String(", ")),
                                              QString::fromUtf8(key->RefTableName()),
                                              key->RefFields().join(QLatin1String(", ")),
                                              ForeignKeyRuleToClause(key->UpdateRule()),
                                              ForeignKeyRuleToClause(key->DeleteRule()), key->GetCommentText()};
        if (FFlags & pfChecks)
            for (TIFCheck* check : CollectionItems<TIFCheck>(table->GetConstraints()))
                if (!check->GetSystem())
                    FChecks << TPrCheck{QString::fromUtf8(check->GetName()), check->GetCheckSource(),
                                        check->GetCommentText()};
        if (FFlags & pfTriggers)
            triggers(table->GetTriggerCollection());
    } else if (auto* view = qobject_cast<TIFView*>(FObject)) {
        if (FFlags & pfFields)
            fields(view->GetFields());
        if (FFlags & pfTriggers)
            triggers(view->GetTriggers());
    } else if (auto* procedure = qobject_cast<TIFProcedure*>(FObject)) {
        // Inputs and outputs go into two lists that may differ in length, which matters because
        // they share one row position.
        if (FFlags & pfFields) {
            for (TIFParameter* parameter : CollectionItems<TIFParameter>(procedure->GetInputParameters()))
                FInParams << TPrParam{QString::fromUtf8(parameter->GetName()), TypeText(parameter->GetDataType())};
            for (TIFParameter* parameter : CollectionItems<TIFParameter>(procedure->GetOutputParameters()))
                FOutParams << TPrParam{QString::fromUtf8(parameter->GetName()), TypeText(parameter->GetDataType())};
        }
    } else if (auto* index = qobject_cast<TIFIndex*>(FObject)) {
        // The index describes itself in the form used for a table's indices, so the INDEX_ names
        // serve both cases.
        FIndices << TPrIndex{QString::fromUtf8(index->GetName()), Yes(index->IsUnique()),
                             index->FieldList().join(QLatin1String(", ")), Yes(index->Desc()),
                             Yes(!index->Inactive()), index->GetCommentText()};
    }
}

int TdmIBFastRep::RowCount(TReportDataset dataset) const
{
    // The counts are those of the current object and change with each First or Next; a list left
    // out by the flags counts as empty.
    switch (dataset) {
    case rdFields: return int(FFields.size());
    case rdIndices: return int(FIndices.size());
    case rdKeys: return int(FKeys.size());
    case rdForeignKeys: return int(FForeignKeys.size());
    case rdChecks: return int(FChecks.size());
    case rdTriggers: return int(FTriggers.size());
    case rdInParams: return int(FInParams.size());
    case rdOutParams: return int(FOutParams.size());
    }
    return 0;
}

void TdmIBFastRep::SetRow(TReportDataset dataset, int row)
{
    // The row isn't checked against the list here; GetValue does that when it reads. The dataset
    // indexes the array directly, so it has to be a valid TReportDataset.
    FDetailRows[dataset] = row;
    // The two parameter datasets share one position.
    if (dataset == rdInParams)
        FDetailRows[rdOutParams] = row;
    else if (dataset == rdOutParams)
        FDetailRows[rdInParams] = row;
}

QVariant TdmIBFastRep::GetValue(const QString& name)
{
    const auto row = [this](TReportDataset dataset) { return FDetailRows[dataset]; };
    // Gives null when the position is outside the list, so reading from an empty dataset yields
    // blanks instead of going out of range.
    const auto at = [&](const auto& list, TReportDataset dataset) -> const auto* {
        const int r = row(dataset);
        return r >= 0 && r < list.size() ? &list.at(r) : nullptr;
    };
    // Matched exactly.
    if (name == QLatin1String("OBJECT_NAME"))
        return FObjectName;
    if (name == QLatin1String("OBJECT_DESCRIPTION"))
        return FDescription;
    if (name == QLatin1String("TABLE_NAME"))
        return FObjectName;
    if (name == QLatin1String("TABLE_DESCRIPTION"))
        return FDescription;
    if (name == QLatin1String("OBJECT_DDL"))
        return FDefinition;
    // The prefix only picks the list. A name that has the prefix but matches none of the tests
    // falls through to the common variables further down.
    if (name.startsWith(QLatin1String("INDEX_"))) {
        const TPrIndex* index = at(FIndices, rdIndices);
        if (name == QLatin1String("INDEX_NAME")) return index ? index->Name : QString();
        if (name == QLatin1String("INDEX_UNIQUE")) return index ? index->Unique : QString();
        if (name == QLatin1String("INDEX_ON_FIELD")) return index ? index->OnField : QString();
        if (name == QLatin1String("INDEX_DESC")) return index ? index->Desc : QString();
        if (name == QLatin1String("INDEX_ACTIVE")) return index ? index->Active : QString();
        if (name == QLatin1String("INDEX_DESCR")) return index ? index->Descr : QString();
    }
    if (name.startsWith(QLatin1String("KEY_"))) {
        const TPrKey* key = at(FKeys, rdKeys);
        if (name == QLatin1String("KEY_NAME")) return key ? key->Name : QString();
        if (name == QLatin1String("KEY_ON_FIELD")) return key ? key->OnField : QString();
        if (name == QLatin1String("KEY_PRIMARY")) return key ? key->Primary : QString();
        if (name == QLatin1String("KEY_UNIQUE")) return key ? key->Unique : QString();
        if (name == QLatin1String("KEY_DESCR")) return key ? key->Descr : QString();
    }
    if (name.startsWith(QLatin1String("FK_"))) {
        const TPrForeignKey* key = at(FForeignKeys, rdForeignKeys);
        if (name == QLatin1String("FK_NAME")) return key ? key->Name : QString();
        if (name == QLatin1String("FK_ON_FIELD")) return key ? key->OnField : QString();
        if (name == QLatin1String("FK_FK_TABLE")) return key ? key->FKTable : QString();
        if (name == QLatin1String("FK_FK_FIELD")) return key ? key->FKField : QString();
        if (name == QLatin1String("FK_ON_UPDATE")) return key ? key->OnUpdate : QString();
        if (name == QLatin1String("FK_ON_DELETE")) return key ? key->OnDelete : QString();
        if (name == QLatin1String("FK_DESCR")) return key ? key->Descr : QString();
    }
    if (name.startsWith(QLatin1String("CHECK_"))) {
        const TPrCheck* check = at(FChecks, rdChecks);
        if (name == QLatin1String("CHECK_NAME")) return check ? check->Name : QString();
        if (name == QLatin1String("CHECK_CONDITION")) return check ? check->Condition : QString();
        if (name == QLatin1String("CHECK_DESCR")) return check ? check->Descr : QString();
    }
    if (name.startsWith(QLatin1String("TRIGGER_"))) {
        const TPrTrigger* trigger = at(FTriggers, rdTriggers);
        if (name == QLatin1String("TRIGGER_NAME")) return trigger ? trigger->Name : QString();
        if (name == QLatin1String("TRIGGER_TYPE")) return trigger ? trigger->Type : QString();
        if (name == QLatin1String("TRIGGER_EVENT")) return trigger ? trigger->Event : QString();
        if (name == QLatin1String("TRIGGER_SQL")) return trigger ? trigger->SQL : QString();
        if (name == QLatin1String("TRIGGER_DISABLED")) return trigger ? trigger->Disabled : QString();
        if (name == QLatin1String("TRIGGER_DESCR")) return trigger ? trigger->Descr : QString();
        if (name == QLatin1String("TRIGGER_POSITION")) return trigger ? trigger->Position : QString();
    }
    // These two names are answered with an empty text and don't reach the common variables.
    if (name == QLatin1String("DEP_ON_NAME") || name == QLatin1String("DEP_ON_TYPE"))
        return QString();

    // Matched without regard to case.
    const QString upper = name.toUpper();
    const TPrField* field = at(FFields, rdFields);
    // The common variables are asked before the names below, so one with the same name would win.
    // Names such as PRINT_DDL and PRINT_FIELDS have no test in this method, so only this call can
    // give them a value.
    if (QVariant common; GetCommonVariable(name, common))
        return common;
    if (upper == QLatin1String("FIELD_NAME")) return field ? field->Name : QString();
    if (upper == QLatin1String("FIELD_TYPE")) return field ? field->Type : QString();
    if (upper == QLatin1String("FIELD_DESCR")) return field ? field->Descr : QString();
    if (upper == QLatin1String("FIELD_DEF_VALUE")) return field ? field->DefValue : QString();
    if (upper == QLatin1String("FIELD_NOT_NULL")) return field ? field->NotNull : QString();
    if (upper == QLatin1String("FIELD_COMPUTED")) return field ? field->Computed : QString();
    // This is a true or false value for use in conditions, unlike FIELD_COMPUTED, which is "Yes"
    // or empty.
    if (upper == QLatin1String("FIELD_FORMULA")) return field && !field->Computed.isEmpty();
    const auto param = [&](const QList<TPrParam>& list, bool type) {
        // The input position serves both lists, as SetRow keeps the two equal. With one input and
        // three outputs, row 2 gives an empty input name and the third output name.
        const int r = row(rdInParams);
        return r >= 0 && r < list.size() ? (type ? list.at(r).Type : list.at(r).Name) : QString();
    };
    if (upper == QLatin1String("INPARAM_NAME")) return param(FInParams, false);
    if (upper == QLatin1String("INPARAM_TYPE")) return param(FInParams, true);
    if (upper == QLatin1String("OUTPARAM_NAME")) return param(FOutParams, false);
    if (upper == QLatin1String("OUTPARAM_TYPE")) return param(FOutParams, true);
    // True only if the part was asked for and has rows, so a heading isn't printed over an empty
    // table.
    if (upper == QLatin1String("PRINT_KEYS")) return (FFlags & pfIndices) && !FKeys.isEmpty();
    if (upper == QLatin1String("PRINT_FOREIGN_KEYS")) return (FFlags & pfForeignKeys) && !FForeignKeys.isEmpty();
    if (upper == QLatin1String("PRINT_CHECKS")) return (FFlags & pfChecks) && !FChecks.isEmpty();
    if (upper == QLatin1String("PRINT_TRIGGERS")) return (FFlags & pfTriggers) && !FTriggers.isEmpty();
    return QString();
}

// ---- layouts

QString TdmIBFastRep::Html(const QString& text) const
{
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

QString TdmIBFastRep::DdlHtml(const QString& text)
{
    if (!FAnalyzer) {
        FOwnAnalyzer = CreateExportAnalyzer(nullptr);
        FAnalyzer = FOwnAnalyzer.get();
    }
    // Only the body is kept. The classes it uses get their colours from the style sheet that
    // CreateReport takes from the same exporter.
    QString body;
    SplitHtmlDocument(THTMLSyntExport(FAnalyzer).Export(text + QStringLiteral("\n ")), nullptr, &body);
    return QStringLiteral("<div class=\"s0\">%1</div>").arg(body);
}

QString TdmIBFastRep::ObjectHtml(int kind)
{
    // Values are read through GetValue, so the object has to be selected with First or Next before
    // this method is called.
    const auto v = [this](const char* name) { return GetValue(QLatin1String(name)).toString(); };
    const auto on = [this](const char* name) { return GetValue(QLatin1String(name)).toBool(); };
    // The dataset is moved to a row before the row function runs, because that function reads its
    // cells through GetValue. The position stays on the last row afterwards.
    const auto rows = [this](TReportDataset dataset, const std::function<QString()>& row) {
        QString out;
        for (int r = 0; r < RowCount(dataset); ++r) {
            SetRow(dataset, r);
            out += row();
        }
        return out;
    };
    QString html = QStringLiteral("<h3>%1 %2</h3>").arg(KindCaption(kind).toHtmlEscaped(), Html(v("OBJECT_NAME")));
    // The flag alone isn't enough: a role, for instance, gets no description heading even if its
    // entry asks for one.
    if (on("PRINT_DESCRIPTION") && CategoryApplies(2, kind))
        html += Heading(QStringLiteral("Description")) + QStringLiteral("<p>%1</p>").arg(Html(v("OBJECT_DESCRIPTION")));
    // A table or view with no loaded columns gets no heading here, while the parameter lists below
    // print "(none)" when empty.
    if (on("PRINT_FIELDS") && (kind == nkTable || kind == nkView) && RowCount(rdFields) > 0) {
        html += Heading(QStringLiteral("Fields")) + TableStart +
                HeaderRow({"Name", "Type", "Not null", "Default", "Computed", "Description"});
        html += rows(rdFields, [&] {
            return QStringLiteral("<tr>") + Cell(v("FIELD_NAME")) + Cell(v("FIELD_TYPE")) + Cell(v("FIELD_NOT_NULL")) +
                   Cell(v("FIELD_DEF_VALUE")) + Cell(v("FIELD_COMPUTED")) + Cell(v("FIELD_DESCR")) +
                   QStringLiteral("</tr>");
        });
        html += QStringLiteral("</table>");
    }
    if (on("PRINT_FIELDS") && (kind == nkProcedure || kind == nkFunction)) {
        // Writes one parameter list, heading included. The two names passed in are variable names
        // that GetValue resolves again for each row.
        const auto params = [&](TReportDataset dataset, const char* caption, const char* n, const char* t) {
            html += Heading(QLatin1String(caption));
            if (RowCount(dataset) == 0) {
                html += QStringLiteral("<p>(none)</p>");
                return;
            }
            html += TableStart + HeaderRow({"Name", "Type"});
            html += rows(dataset, [&] { return QStringLiteral("<tr>") + Cell(v(n)) + Cell(v(t)) + QStringLiteral("</tr>"); });
            html += QStringLiteral("</table>");
        };
        params(rdInParams, "Input parameters", "INPARAM_NAME", "INPARAM_TYPE");
        params(rdOutParams, "Output parameters", "OUTPARAM_NAME", "OUTPARAM_TYPE");
    }
    if (kind == nkTable) {
        if (on("PRINT_KEYS")) {
            html += Heading(QStringLiteral("Primary and unique keys")) + TableStart +
                    HeaderRow({"Name", "Fields", "Primary", "Unique", "Description"});
            html += rows(rdKeys, [&] {
                return QStringLiteral("<tr>") + Cell(v("KEY_NAME")) + Cell(v("KEY_ON_FIELD")) + Cell(v("KEY_PRIMARY")) +
                       Cell(v("KEY_UNIQUE")) + Cell(v("KEY_DESCR")) + QStringLiteral("</tr>");
            });
            html += QStringLiteral("</table>");
        }
        if (on("PRINT_INDICES")) {
            html += Heading(QStringLiteral("Indices")) + TableStart +
                    HeaderRow({"Name", "Fields", "Unique", "Descending", "Active", "Description"});
            html += rows(rdIndices, [&] {
                return QStringLiteral("<tr>") + Cell(v("INDEX_NAME")) + Cell(v("INDEX_ON_FIELD")) +
                       Cell(v("INDEX_UNIQUE")) + Cell(v("INDEX_DESC")) + Cell(v("INDEX_ACTIVE")) +
                       Cell(v("INDEX_DESCR")) + QStringLiteral("</tr>");
            });
            html += QStringLiteral("</table>");
        }
        if (on("PRINT_FOREIGN_KEYS")) {
            html += Heading(QStringLiteral("Foreign keys")) + TableStart +
                    HeaderRow({"Name", "Fields", "References", "Referenced fields", "On update", "On delete",
                               "Description"});
            html += rows(rdForeignKeys, [&] {
                return QStringLiteral("<tr>") + Cell(v("FK_NAME")) + Cell(v("FK_ON_FIELD")) + Cell(v("FK_FK_TABLE")) +
                       Cell(v("FK_FK_FIELD")) + Cell(v("FK_ON_UPDATE")) + Cell(v("FK_ON_DELETE")) +
                       Cell(v("FK_DESCR")) + QStringLiteral("</tr>");
            });
            html += QStringLiteral("</table>");
        }
        if (on("PRINT_CHECKS")) {
            html += Heading(QStringLiteral("Checks")) + TableStart + HeaderRow({"Name", "Condition", "Description"});
            html += rows(rdChecks, [&] {
                return QStringLiteral("<tr>") + Cell(v("CHECK_NAME")) + Cell(v("CHECK_CONDITION")) +
                       Cell(v("CHECK_DESCR")) + QStringLiteral("</tr>");
            });
            html += QStringLiteral("</table>");
        }
    }
    // The single row is at position 0, where SelectCurrent left it. An index that wasn't found has
    // no row and so gets no table.
    if (kind == nkIndex && RowCount(rdIndices) > 0) {
        html += TableStart + HeaderRow({"Fields", "Unique", "Descending", "Active"});
        html += QStringLiteral("<tr>") + Cell(v("INDEX_ON_FIELD")) + Cell(v("INDEX_UNIQUE")) + Cell(v("INDEX_DESC")) +
                Cell(v("INDEX_ACTIVE")) + QStringLiteral("</tr></table>");
    }
    if ((kind == nkTable || kind == nkView) && on("PRINT_TRIGGERS")) {
        html += Heading(QStringLiteral("Triggers"));
        // Each trigger gets a small table of its own, because its source follows directly beneath
        // it.
        html += rows(rdTriggers, [&] {
            return TableStart + HeaderRow({"Name", "Type", "Events", "Position", "Inactive", "Description"}) +
                   QStringLiteral("<tr>") + Cell(v("TRIGGER_NAME")) + Cell(v("TRIGGER_TYPE")) +
                   Cell(v("TRIGGER_EVENT")) + Cell(v("TRIGGER_POSITION")) + Cell(v("TRIGGER_DISABLED")) +
                   Cell(v("TRIGGER_DESCR")) + QStringLiteral("</tr></table>") + DdlHtml(v("TRIGGER_SQL"));
        });
    }
    // FDefinition is never blank after SelectCurrent, so a kind without a definition, such as the
    // journal, prints "(none)" here.
    if (on("PRINT_DDL"))
        html += Heading(QStringLiteral("Definition")) + DdlHtml(FDefinition);
    return html + QStringLiteral("<hr>");
}

std::vector<TReportSection> TdmIBFastRep::BuildSections(const std::atomic<bool>* cancel)
{
    std::vector<TReportSection> sections;
    // Stays false when the run is cancelled, which tells a partial result from a full one. The
    // lists of missing kinds and walk errors start afresh with each build.
    FBuildComplete = false;
    FMissing.clear();
    FWalkErrors.clear();
    for (int kind : ReportKinds()) {
        // Kinds with a template are left out here; CreateComposite prints them from the loaded
        // template.
        if (PrintList(kind).isEmpty() || TemplateKinds().contains(kind))
            continue;
        if (!HasLayout(kind)) {
            FMissing << kind;
            continue;
        }
        TReportSection section{kind, KindPluralCaption(kind), {}};
        for (bool more = First(kind); more; more = Next()) {
            // On a cancel the section in progress is dropped and only the finished ones are
            // returned.
            if (StopAsked(cancel))
                return sections;
            section.Html += ObjectHtml(kind);
        }
        sections.push_back(std::move(section));
    }
    FBuildComplete = true;
    return sections;
}

QString TdmIBFastRep::MissingLayoutsWarning() const
{
    QStringList names;
    // The names follow MissingOrder, not the order in which the kinds were met. An empty result
    // means there is nothing to warn about.
    for (int kind : MissingOrder)
        if (FMissing.contains(kind))
            names << KindCaption(kind);
    return names.isEmpty() ? QString()
                           : QStringLiteral("Report templates are not found for %1").arg(names.join(QLatin1String(", ")));
}

std::unique_ptr<TReportDocument> TdmIBFastRep::CreateReport(const std::vector<TReportSection>& sections)
{
    auto report = std::make_unique<TReportDocument>();
    report->Name = QStringLiteral("MetadataReport");
    report->Paper = ReportPaper(FPaperSize);
    QString style;
    if (!FAnalyzer) {
        FOwnAnalyzer = CreateExportAnalyzer(nullptr);
        FAnalyzer = FOwnAnalyzer.get();
    }
    // Only the style block is wanted, so an empty text is exported and the body is ignored.
    SplitHtmlDocument(THTMLSyntExport(FAnalyzer).Export(QString()), &style, nullptr);
    // Only the quoted font name is replaced; the rest of the style sheet is used as exported.
    report->StyleSheet = style.replace(QStringLiteral("\"Courier New\""), QStringLiteral("\"DejaVu Sans Mono\""));
    // The handlers call back into this object, so it has to outlive the report.
    report->GetValue = [this](const QString& name) { return GetValue(name); };
    report->OnBeforeLayout = [this] { ResetPageCounter(); };
    for (const TReportSection& section : sections)
        report->AddSection(section.Caption, section.Html);
    return report;
}

TdmIBFastRep::TComposite TdmIBFastRep::CreateComposite(const std::vector<TReportSection>& sections)
{
    TComposite composite;
    composite.LoadErrors = LoadErrors();
    // Load errors are shown if a handler is set, and kept in the composite either way; they don't
    // stop the run.
    for (const QString& error : composite.LoadErrors)
        if (ShowLoadError)
            ShowLoadError(error);
    ResetPageCounter();
    auto document = std::make_unique<TCompositeReport>();
    // Consecutive built-in sections share one laid-out part.
    TReportDocument* builtIn = nullptr;
    // Finds the built section of a kind, or null when sections has none, as for kinds that
    // BuildSections left to a template.
    const auto section = [&](int kind) -> const TReportSection* {
        for (const TReportSection& s : sections)
            if (s.Kind == kind)
                return &s;
        return nullptr;
    };
    // Parts are added in the order of ReportKinds. If tables and views are built in, procedures
    // have a template and triggers are built in, the document gets three parts: tables with views,
    // procedures, triggers.
    for (int kind : ReportKinds()) {
        if (PrintList(kind).isEmpty())
            continue;
        if (TfrxReport* report = TemplateKinds().contains(kind) ? LoadedTemplate(kind) : nullptr) {
            // Ends the shared part; otherwise a later built-in section would join it and be
            // printed ahead of this template's pages.
            builtIn = nullptr;
            auto pages = std::make_shared<TfrxPreviewPages>();
            // On a cancel the composite goes back without a Document, though it may already hold
            // parts and pages.
            if (!PrepareTemplate(kind, *report, *pages) || Cancelled()) {
                composite.Cancelled = true;
                return composite;
            }
            // A template that yields no pages adds no part.
            if (pages->Count() == 0)
                continue;
            // The part is given a plain pointer to the pages, and the document one to the part.
            // Both are therefore kept in the composite, and moving their owners there leaves the
            // addresses unchanged.
            auto part = std::make_unique<TfrxPreparedReport>(pages.get());
            document->AddPart(part.get());
            composite.Pages.push_back(std::move(pages));
            composite.Parts.push_back(std::move(part));
            continue;
        }
        const TReportSection* built = section(kind);
        if (!built)
            continue;
        if (!builtIn) {
            std::vector<TReportSection> one{*built};
            std::unique_ptr<TReportDocument> report = CreateReport(one);
            // The composite restarts the page numbers once per layout run.
            report->OnBeforeLayout = nullptr;
            builtIn = report.get();
            document->AddPart(builtIn);
            composite.Parts.push_back(std::move(report));
        } else {
            // The pointer is still valid although the report was moved into Parts, since only its
            // ownership moved.
            builtIn->AddSection(built->Caption, built->Html);
        }
    }
    // With nothing to print, Document stays empty, so callers have to test it.
    if (document->PartCount() == 0)
        return composite;
    // The page numbers are restarted through the document as a whole, since the built-in parts had
    // their own handler taken away above. The handler uses this object, which has to outlive the
    // composite.
    document->OnBeforeLayout = [this] { ResetPageCounter(); };
    composite.Document = std::move(document);
    return composite;
}

} // namespace harlock
