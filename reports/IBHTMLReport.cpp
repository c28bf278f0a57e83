/*
 * Turns a database's metadata into a tree of linked HTML pages: a main index, a folder with its
 * own index for each selected kind that has objects, and a page for each listed object.
 * WriteReport first fills a list of names and object pointers per kind, then writes the main
 * index, then hands each section's columns and a row writer to WriteSection. Object pages are
 * produced while their section's index is still being written, because the loop that adds a row
 * also writes the page it links to. Loading must come first: counts, previous/next links and
 * trigger owners are all read from what it gathered.
 */
#include "reports/IBHTMLReport.h"

#include "ibmodel/IBCollations.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBExternalItems.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBPackages.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "ibmodel/IBViews.h"
#include "reports/CollectionItems.h"

#include <QDir>

namespace harlock {

namespace {

using E = THTMLReportEnums;

// The order the sections are written in.
const THTMLReportObjectType WriteOrder[] = {
    E::moDomain,    E::moTable,     E::moView,       E::moProcedure, E::moDDLTrigger,
    E::moTrigger,   E::moGenerator, E::moException,  E::moFunction,  E::moSqlFunction,
    E::moPackage,   E::moIndex,     E::moForeignKey, E::moCheck,     E::moRole,
    E::moBlobFilter, E::moCollation};
// The order of the main index's entries.
const THTMLReportObjectType IndexOrder[] = {
    E::moCollation, E::moDomain,     E::moTable,  E::moView,   E::moProcedure, E::moDDLTrigger,
    E::moTrigger,   E::moGenerator,  E::moException, E::moFunction, E::moIndex, E::moForeignKey,
    E::moCheck,     E::moRole,       E::moBlobFilter, E::moSqlFunction, E::moPackage};

// Relative paths as seen from a page inside a section folder, one level below the report's root.
// The main index sits in the root itself, so it uses "Images/" without the step up. SectionIndex
// is also the main index's own file name.
const QString ImagesUp = QStringLiteral("../Images/");
const QString SectionIndex = QStringLiteral("Index.html");
const QString MainIndexUp = QStringLiteral("../Index.html");

QString Name(const TMetaObject* object)
{
    return QString::fromUtf8(object->GetName());
}

// Accepts null and answers an empty string, so a field, parameter or argument without type data
// gives an empty cell and the row keeps its number of cells.
QString TypeName(TIFFieldData* data)
{
    return data ? data->GetTypeName() : QString();
}

// Each prefix carries its own trailing space because the event text is joined on directly. DDL
// triggers do not go through here: their section prints the event text alone.
QString TriggerType(const TIFContextTrigger* trigger)
{
    return (trigger->GetBefore() ? QStringLiteral("BEFORE ") : QStringLiteral("AFTER ")) +
           TriggerEventsToText(trigger->GetEvents());
}

// Gives the DDL for an object page. The two special cases are tested by runtime type, so the
// caller needs no kind; any other object fills in the text through GetDefinitionText. The object
// must not be null.
QString Definition(TMetaObject* object)
{
    // A table's index or constraint has no text of its own: the statement that adds it.
    if (auto* index = qobject_cast<TIFIndex*>(object))
        return index->GetCreateSQL();
    if (auto* constraint = qobject_cast<TIFConstraint*>(object))
        return constraint->GetCreateSQL();
    QString text;
    object->GetDefinitionText(text);
    return text;
}

} // namespace

// Sets the default selection. SQL functions and packages are not part of it, so they appear in the
// report if they are selected afterwards. A null database is accepted here, but the loading steps
// of WriteReport use the pointer directly and need a real one.
TibHTMLReport::TibHTMLReport(TIFDatabase* database) : FDatabase(database)
{
    for (auto kind : {E::moDomain, E::moTable, E::moView, E::moProcedure, E::moTrigger,
                      E::moGenerator, E::moException, E::moFunction, E::moIndex, E::moForeignKey,
                      E::moCheck, E::moRole, E::moBlobFilter})
        ObjectTypes.set(kind);
    // The connection is made before the server's capabilities are asked for below.
    // RaiseConnectErrors is set first so that it is in force for this attempt, and it stays set on
    // the database afterwards.
    if (FDatabase && !FDatabase->GetConnected()) {
        FDatabase->RaiseConnectErrors = true;
        FDatabase->Connect();
    }
    // These two kinds join the defaults on servers that report the Firebird 2.1 capability; on
    // others they stay unselected, and WriteReport does not try to load them.
    if (FDatabase && FDatabase->IsFirebird21Capable()) {
        ObjectTypes.set(E::moDDLTrigger);
        ObjectTypes.set(E::moCollation);
    }
}

TibHTMLReport::~TibHTMLReport() = default;

// Looks the kind up with find, so asking about a kind that was never loaded answers 0 and adds no
// empty list to the map.
int TibHTMLReport::ListCount(THTMLReportObjectType kind) const
{
    const auto found = FLists.find(kind);
    return found == FLists.end() ? 0 : int(found->second.size());
}

// The text serves as the section's title, its folder name on disk and the folder part of links to
// it, so changing a string here moves the folder and the links together. A kind without a case
// gives an empty string, which would put its pages in the report's root; a new kind therefore
// needs an entry here.
QString TibHTMLReport::SectionName(THTMLReportObjectType kind)
{
    switch (kind) {
    case E::moDomain: return QStringLiteral("Domains");
    case E::moTable: return QStringLiteral("Tables");
    case E::moView: return QStringLiteral("Views");
    case E::moProcedure: return QStringLiteral("Procedures");
    case E::moDDLTrigger: return QStringLiteral("DDL Triggers");
    case E::moTrigger: return QStringLiteral("Triggers");
    case E::moGenerator: return QStringLiteral("Generators");
    case E::moException: return QStringLiteral("Exceptions");
    case E::moFunction: return QStringLiteral("Functions");
    case E::moSqlFunction: return QStringLiteral("SQL Functions");
    case E::moPackage: return QStringLiteral("Packages");
    case E::moIndex: return QStringLiteral("Indices");
    case E::moForeignKey: return QStringLiteral("Foreign Keys");
    case E::moCheck: return QStringLiteral("Check Constraints");
    case E::moRole: return QStringLiteral("Roles");
    case E::moBlobFilter: return QStringLiteral("Blob Filters");
    case E::moCollation: return QStringLiteral("Collations");
    default: return {};
    }
}

// Links from one section's page to an object in another section: up to the root, then down into
// the target's folder. For table CUSTOMER the folder is "../Tables" and the page comes from
// LinkPage, while the name is passed along as the visible text.
void TibHTMLReport::WriteObjectLinkCell(THTMLWriter& w, THTMLReportObjectType kind,
                                        const QString& name) const
{
    w.WriteFolderLinkCell(QLatin1String("../") + SectionName(kind), LinkPage(kind, name), name);
}

// An unselected kind gets no pages in this run, so its page name is left empty instead of naming a
// file the run does not write. Callers can pass a kind without checking the selection first.
QString TibHTMLReport::LinkPage(THTMLReportObjectType kind, const QString& name) const
{
    return Selected(kind) ? GetObjectPage(kind, name) : QString();
}

// Reduces the connect string to a bare database name. For "server:C:\data\sales.fdb" the last
// separator is the backslash before "sales.fdb", and cutting at the last dot leaves "sales". An
// alias such as "employee" has no separator, so cut is -1, mid(0) keeps the whole string, and
// without a dot it is returned unchanged. "my.data.fdb" becomes "my.data", since the last dot is
// the one that counts.
QString TibHTMLReport::GetTitle()
{
    if (!FDatabase)
        return {};
    QString title = FDatabase->GetConnectString();
    const qsizetype cut = std::max(title.lastIndexOf(QLatin1Char('\\')),
                                   std::max(title.lastIndexOf(QLatin1Char('/')),
                                            title.lastIndexOf(QLatin1Char(':'))));
    title = title.mid(cut + 1);
    const qsizetype dot = title.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? title.left(dot) : title;
}

// ---- loading

void TibHTMLReport::AddObject(THTMLReportObjectType kind, TMetaObject* object)
{
    // System objects are left out of the lists, and so get no row and no page, except constraints,
    // which are kept even when flagged as system. Code that links to an object has to allow for
    // this, as the table page does for system triggers and indices.
    if (!object || (object->GetSystem() && !qobject_cast<TIFConstraint*>(object)))
        return;
    const QString name = Name(object);
    List(kind).append({name, object});
    // The result is dropped on purpose: the call is made here so that the file name is asked for
    // once per object, in list order, before any page is written.
    GetObjectFileName(kind, name);
}

// Clears the list before looking for the collection, so a database that offers no such collection
// leaves the kind empty and its section is skipped. CheckRefresh comes before Count, because the
// loop relies on the count being current.
void TibHTMLReport::LoadCollection(THTMLReportObjectType kind, int collectionKind)
{
    List(kind).clear();
    auto* collection = qobject_cast<TIFMetaItemsCollection*>(
        FDatabase->GetObjectCollection(collectionKind));
    if (!collection)
        return;
    collection->CheckRefresh();
    for (int32_t i = 0; i < collection->Count(); ++i)
        AddObject(kind, collection->IFItem(i));
}

// Indices, foreign keys and checks belong to their tables, so they are gathered by walking the
// tables, and the list comes out grouped by table. The tables are not refreshed here; WriteReport
// has done that before it calls this.
void TibHTMLReport::LoadTableParts(THTMLReportObjectType kind)
{
    List(kind).clear();
    TIFTables* tables = FDatabase->GetTables();
    if (!tables)
        return;
    for (int32_t t = 0; t < tables->Count(); ++t) {
        TIFTable* table = tables->GetItem(t);
        if (kind == E::moIndex) {
            for (TIFIndex* index : CollectionItems<TIFIndex>(table->GetIndices()))
                AddObject(kind, index);
            continue;
        }
        // A kind other than moIndex and moForeignKey is taken as a request for checks, so this
        // loader must be called with one of those three kinds.
        const TIFConstraintType wanted = kind == E::moForeignKey ? ibctForeign : ibctCheck;
        for (TIFConstraint* constraint : CollectionItems<TIFConstraint>(table->GetConstraints()))
            if (constraint->GetConstraintType() == wanted)
                AddObject(kind, constraint);
    }
}

// Gathers the triggers of tables first, then those of views, and remembers the owner of each one.
// The Triggers section later reads FTriggerOwners to link back to the table or view.
void TibHTMLReport::LoadTriggers()
{
    List(E::moTrigger).clear();
    auto add = [&](TMetaItemsCollection* triggers, THTMLReportObjectType owner,
                   const QString& ownerName) {
        for (TIFTrigger* trigger : CollectionItems<TIFTrigger>(triggers)) {
            const int before = int(List(E::moTrigger).size());
            AddObject(E::moTrigger, trigger);
            // AddObject does not say whether it took the object, so the list's growth tells. A
            // system trigger leaves the size as it was and gets no owner entry.
            if (List(E::moTrigger).size() > before)
                FTriggerOwners.insert(trigger, {owner, ownerName});
        }
    };
    if (TIFTables* tables = FDatabase->GetTables())
        for (int32_t t = 0; t < tables->Count(); ++t)
            add(tables->GetItem(t)->GetTriggerCollection(), E::moTable, Name(tables->GetItem(t)));
    if (auto* views = qobject_cast<TMetaItemsCollection*>(FDatabase->GetObjectCollection(ifobView)))
        for (TIFView* view : CollectionItems<TIFView>(views))
            add(view->GetTriggers(), E::moView, Name(view));
}

// ---- the run

void TibHTMLReport::WriteReport()
{
    // The loads below are wider than the selection. Choosing tables alone also loads domains,
    // triggers, indices, foreign keys and checks, the kinds a table page shows or links to. These
    // extra lists produce no sections of their own, because Selected is tested again before
    // anything is counted or written.
    auto any = [&](std::initializer_list<THTMLReportObjectType> kinds) {
        for (auto kind : kinds)
            if (Selected(kind))
                return true;
        return false;
    };
    if (any({E::moDomain, E::moTable}))
        LoadCollection(E::moDomain, ifobDomain);
    // The refresh here also serves LoadTableParts, which walks the same collection without
    // refreshing it. This block therefore has to stay ahead of those calls, and its condition has
    // to include every kind that leads to them.
    if (any({E::moTable, E::moTrigger, E::moIndex, E::moForeignKey, E::moCheck})) {
        List(E::moTable).clear();
        if (TIFTables* tables = FDatabase->GetTables()) {
            tables->CheckRefresh();
            for (int32_t i = 0; i < tables->Count(); ++i)
                AddObject(E::moTable, tables->GetItem(i));
        }
    }
    if (any({E::moView, E::moTrigger}))
        LoadCollection(E::moView, ifobView);
    if (any({E::moProcedure}))
        LoadCollection(E::moProcedure, ifobProcedure);
    if (any({E::moTrigger, E::moTable, E::moView}))
        LoadTriggers();
    if (any({E::moGenerator}))
        LoadCollection(E::moGenerator, ifobGenerator);
    if (any({E::moException}))
        LoadCollection(E::moException, ifobException);
    if (any({E::moFunction}))
        LoadCollection(E::moFunction, ifobUDF);
    if (any({E::moIndex, E::moTable}))
        LoadTableParts(E::moIndex);
    if (any({E::moForeignKey, E::moTable}))
        LoadTableParts(E::moForeignKey);
    if (any({E::moCheck, E::moTable}))
        LoadTableParts(E::moCheck);
    if (any({E::moRole}))
        LoadCollection(E::moRole, ifobRole);
    if (any({E::moBlobFilter}))
        LoadCollection(E::moBlobFilter, ifobBlobFilter);
    if (any({E::moDDLTrigger}))
        LoadCollection(E::moDDLTrigger, ifobDBTrigger);
    if (any({E::moCollation}))
        LoadCollection(E::moCollation, ifobCollation);
    if (any({E::moSqlFunction}))
        LoadCollection(E::moSqlFunction, ifobFunction);
    if (any({E::moPackage}))
        LoadCollection(E::moPackage, ifobPackage);

    // The total covers the selected kinds alone and is reported after all loading and before the
    // first page. It equals the number of DoProgress calls to come, one per listed object; index
    // pages are not counted. With 10 tables and 4 views selected, it is 14.
    if (OnTotal) {
        int total = 0;
        for (auto kind : WriteOrder)
            if (Selected(kind))
                total += ListCount(kind);
        OnTotal(this, total);
    }
    // The main index's "next" link goes to the first selected section that has objects, in the
    // index's order and not the writing order, for example "Domains/Index.html". Empty sections
    // are passed over because they get no folder. If no section has objects, the link stays on the
    // main index itself.
    QString next = SectionIndex;
    for (auto kind : IndexOrder)
        if (Selected(kind) && ListCount(kind) > 0) {
            next = SectionName(kind) + QLatin1Char('/') + SectionIndex;
            break;
        }
    const QString title = GetTitle();
    // Previous and up both point back to this same page, as nothing lies above it. The final -1
    // marks a page that is not an entry of a list; object pages pass their position there.
    WritePage(GetFolder() + SectionIndex, title, QStringLiteral("HTMLReport.css"), title,
              SectionIndex, SectionIndex, next, QStringLiteral("Images/"),
              [this](THTMLWriter& w, int) { WriteMainIndex(w); }, -1);

    using C = TColumn;
    // Row writers add the cells after the first one: WriteSectionRows has already written the name
    // cell with its link. Each column list below must therefore have exactly one more entry than
    // its row writer has cells. This one suits the sections with just a name and a description.
    const TRowWriter commentCell = [](THTMLWriter& w, const TEntry& e) {
        w.WriteCommentCell(e.Object->GetCommentText());
    };
    for (auto kind : WriteOrder) {
        if (!Selected(kind) || ListCount(kind) == 0)
            continue;
        switch (kind) {
        case E::moDomain:
            WriteSection(kind, QStringLiteral("90%"),
                         {C{"3%", "Domain"}, C{"3%", "Data type"}, C{"1%", "Not null"},
                          C{"3%", "Default"}, C{"6%", "Description"}},
                         [](THTMLWriter& w, const TEntry& e) {
                             // The casts in these row writers are unchecked. They hold because
                             // each list was filled from the collection that belongs to its kind,
                             // so a change to what a loader puts in a list must be matched here.
                             auto* domain = static_cast<TIFDataMetaItem*>(e.Object);
                             w.WriteTextCell(TypeName(domain->GetDataType()));
                             w.WriteCheckCell(domain->GetNotNull(), QStringLiteral("../"));
                             w.WriteTextCell(domain->GetDefaultValue());
                             w.WriteCommentCell(domain->GetCommentText());
                         });
            break;
        case E::moTable:
        case E::moProcedure:
        case E::moSqlFunction:
        case E::moPackage: {
            // Looked up with at(), which throws for a missing key, so a kind added to this group
            // of cases needs a caption here too.
            static const std::map<THTMLReportObjectType, const char*> captions = {
                {E::moTable, "Table"},
                {E::moProcedure, "Procedure"},
                {E::moSqlFunction, "SQL Function"},
                {E::moPackage, "Package"}};
            WriteSection(kind, QStringLiteral("90%"),
                         {C{"30%", captions.at(kind)}, C{"", "Description"}}, commentCell);
            break;
        }
        case E::moBlobFilter:
        case E::moCollation:
            WriteSection(kind, QStringLiteral("90%"),
                         {C{"30%", kind == E::moCollation ? "Collation" : "Blob Filter"},
                          C{"60%", "Description"}},
                         commentCell);
            break;
        case E::moView:
            WriteSection(kind, QStringLiteral("90%"), {C{"30%", "View"}, C{"60", "Description"}},
                         commentCell);
            break;
        case E::moDDLTrigger:
            WriteSection(kind, QStringLiteral("90%"),
                         {C{"30%", "Trigger"}, C{"25%", "Trigger type"}, C{"5%", "Position"},
                          C{"5%", "Active"}, C{"", "Description"}},
                         [](THTMLWriter& w, const TEntry& e) {
                             auto* trigger = static_cast<TIFContextTrigger*>(e.Object);
                             w.WriteTextCell(TriggerEventsToText(trigger->GetEvents()));
                             w.WriteTextCell(QString::number(trigger->GetPosition()));
                             w.WriteCheckCell(!trigger->GetInactive(), QStringLiteral("../"));
                             w.WriteCommentCell(trigger->GetCommentText());
                         });
            break;
        case E::moTrigger:
            WriteSection(kind, QStringLiteral("90%"),
                         {C{"15%", "Trigger"}, C{"15%", "Table"}, C{"25%", "Trigger type"},
                          C{"5%", "Position"}, C{"5%", "Active"}, C{"", "Description"}},
                         [this](THTMLWriter& w, const TEntry& e) {
                             auto* trigger = static_cast<TIFContextTrigger*>(e.Object);
                             // The owner's kind is stored next to its name, since the link must
                             // lead to the Tables or the Views folder. LoadTriggers recorded an
                             // owner for each trigger it listed, so the lookup finds one.
                             const auto owner = FTriggerOwners.value(e.Object);
                             WriteObjectLinkCell(w, owner.first, owner.second);
                             w.WriteTextCell(TriggerType(trigger));
                             w.WriteTextCell(QString::number(trigger->GetPosition()));
                             w.WriteCheckCell(!trigger->GetInactive(), QStringLiteral("../"));
                             w.WriteCommentCell(trigger->GetCommentText());
                         });
            break;
        case E::moGenerator:
            WriteSection(kind, QStringLiteral("45%"), {C{"2%", "Generator"}, C{"1%", "Value"}},
                         [](THTMLWriter& w, const TEntry& e) {
                             w.WriteTextCell(QString::number(
                                 static_cast<TIFGenerator*>(e.Object)->GetGenValue()));
                         });
            break;
        case E::moException:
            WriteSection(kind, QStringLiteral("90%"),
                         {C{"2%", "Exception"}, C{"3%", "Text"}, C{"3%", "Description"}},
                         [](THTMLWriter& w, const TEntry& e) {
                             auto* exception = static_cast<TIFException*>(e.Object);
                             w.WriteTextCell(exception->GetExceptMessage());
                             w.WriteCommentCell(exception->GetCommentText());
                         });
            break;
        case E::moFunction:
            WriteSection(kind, QStringLiteral("90%"),
                         {C{"10%", "UDF"}, C{"10%", "Entry Point"}, C{"10%", "Library Name"},
                          C{"30%", "Input params"}, C{"10%", "Returns"}, C{"", "Description"}},
                         [](THTMLWriter& w, const TEntry& e) {
                             auto* udf = static_cast<TIFUDF*>(e.Object);
                             QStringList inputs;
                             QString returns;
                             // Splits one argument list into two cells. Input types are collected
                             // in order, so two integer arguments read "INTEGER, INTEGER"; an
                             // input without type data still takes its place as an empty item. A
                             // non-input argument supplies the return type, and if there are
                             // several with type data, the last one is shown.
                             for (TIFArgument* argument : CollectionItems<TIFArgument>(udf->Arguments())) {
                                 if (argument->GetIsInput())
                                     inputs << TypeName(argument->FieldData());
                                 else if (argument->FieldData())
                                     returns = argument->FieldData()->GetTypeDefinition();
                             }
                             w.WriteTextCell(udf->GetEntryPoint());
                             w.WriteTextCell(udf->GetLibName());
                             w.WriteTextCell(inputs.join(QLatin1String(", ")));
                             w.WriteTextCell(returns);
                             w.WriteCommentCell(udf->GetCommentText());
                         });
            break;
        case E::moIndex:
            WriteSection(kind, QStringLiteral("90%"),
                         {C{"15%", "Index"}, C{"15%", "Table"}, C{"40%", "Fields"},
                          C{"5%", "Active"}, C{"5%", "Unique"}, C{"10%", "Order"}},
                         [this](THTMLWriter& w, const TEntry& e) {
                             auto* index = static_cast<TIFIndex*>(e.Object);
                             const QString table = QString::fromUtf8(index->OwnerName());
                             WriteObjectLinkCell(w, E::moTable, table);
                             w.WriteTextCell(index->FieldList().join(QLatin1String(", ")));
                             w.WriteCheckCell(!index->Inactive(), QStringLiteral("../"));
                             w.WriteCheckCell(index->IsUnique(), QStringLiteral("../"));
                             w.WriteTextCell(index->GetSortOrderName());
                         });
            break;
        case E::moForeignKey:
            WriteSection(kind, QStringLiteral("90%"),
                         {C{"1%", "Foreign Key"}, C{"1%", "Table"}, C{"1%", "Fields"},
                          C{"1%", "FK Table"}, C{"1%", "FK Fields"}, C{"1%", "DEL Rule"},
                          C{"1%", "UPD Rule"}},
                         [this](THTMLWriter& w, const TEntry& e) {
                             auto* key = static_cast<TIFForeign*>(e.Object);
                             const QString table = QString::fromUtf8(key->OwnerName());
                             const QString target = QString::fromUtf8(key->RefTableName());
                             WriteObjectLinkCell(w, E::moTable, table);
                             w.WriteTextCell(key->KeyFields().join(QLatin1String(", ")));
                             // Both table cells are links, the first to the table that holds the
                             // key and this one to the table it points at. The field lists on
                             // either side are in the key's own order, so they can be read
                             // pairwise.
                             WriteObjectLinkCell(w, E::moTable, target);
                             w.WriteTextCell(key->RefFields().join(QLatin1String(", ")));
                             w.WriteTextCell(ForeignKeyRuleToClause(key->DeleteRule()));
                             w.WriteTextCell(ForeignKeyRuleToClause(key->UpdateRule()));
                         });
            break;
        case E::moCheck:
            WriteSection(kind, QStringLiteral("90%"),
                         {C{"30%", "Check Constraint"}, C{"30%", "Table"}, C{"", "Source"}},
                         [this](THTMLWriter& w, const TEntry& e) {
                             auto* check = static_cast<TIFCheck*>(e.Object);
                             const QString table = QString::fromUtf8(check->OwnerName());
                             WriteObjectLinkCell(w, E::moTable, table);
                             w.WriteTextCell(check->GetCheckSource());
                         });
            break;
        case E::moRole:
            WriteSection(kind, QStringLiteral("90%"), {C{"10%", "Role"}, C{"10%", "Owner"}},
                         [](THTMLWriter& w, const TEntry& e) {
                             w.WriteTextCell(QString::fromUtf8(
                                 static_cast<TIFRole*>(e.Object)->GetRoleOwner()).trimmed());
                         });
            break;
        default:
            break;
        }
    }
}

// Lists every selected kind, including those without objects; the count goes along with the name,
// so a zero reaches the writer too. The section name is passed twice, once as the folder and once
// as the caption.
void TibHTMLReport::WriteMainIndex(THTMLWriter& w)
{
    w.WriteText(QStringLiteral("<P CLASS=\"Base\">&nbsp;</P>"));
    for (auto kind : IndexOrder)
        if (Selected(kind))
            w.WriteSectionEntry(ListCount(kind), SectionName(kind), SectionName(kind));
}

// Writes one section: its folder, its index page and, through WriteSectionRows, the page of each
// object in it. The list must not be empty, because the "next" link is taken from its first entry;
// WriteReport skips kinds with a count of 0 before it gets here.
void TibHTMLReport::WriteSection(THTMLReportObjectType kind, const QString& width,
                                 const QList<TColumn>& columns, const TRowWriter& row)
{
    const QString section = SectionName(kind);
    const TList& list = List(kind);
    if (OnSectionStart)
        OnSectionStart(this, int(list.size()), section);
    // The section name is appended directly, so GetFolder has to end with a path separator. The
    // same holds wherever a file name is built from it.
    const QString folder = GetFolder() + section;
    // The folder must exist before the index and object pages are written into it. mkpath also
    // creates missing parents and returns true if the folder is already there, so repeating a
    // report into the same place works. A failure ends the run with an exception.
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("Cannot create the folder %1").arg(folder));
    // Previous and up both lead to the main index, and next leads to the section's first object.
    // The body captures locals by reference, so it must run before WritePage returns.
    WritePage(folder + QLatin1Char('/') + SectionIndex, section, QStringLiteral("../HTMLReport.css"),
              section, MainIndexUp, MainIndexUp, GetObjectPage(kind, list.first().Name), ImagesUp,
              [&](THTMLWriter& w, int) {
                  w.BeginTable(width);
                  w.BeginRow();
                  for (const TColumn& column : columns)
                      w.WriteHeaderCell(QLatin1String(column.Width), QLatin1String(column.Caption));
                  w.EndRow();
                  WriteSectionRows(kind, row, w);
                  w.EndTable();
                  w.WriteLine(QStringLiteral("<BR>"));
              },
              -1);
}

// Does two jobs per entry: it adds the row to the section's index through w and writes the
// object's page through a second writer. The index page stays open meanwhile, so two pages are in
// progress at once and the two writers must not be mixed up.
void TibHTMLReport::WriteSectionRows(THTMLReportObjectType kind, const TRowWriter& row,
                                     THTMLWriter& w)
{
    const QString folder = GetFolder() + SectionName(kind) + QLatin1Char('/');
    const TList& list = List(kind);
    for (int i = 0; i < list.size(); ++i) {
        // A reference into the list, which the page's body uses as well, so the list must not
        // change while its section is being written.
        const TEntry& entry = list[i];
        w.BeginRow();
        w.WriteLinkCell(GetObjectPage(kind, entry.Name), entry.Name);
        row(w, entry);
        w.EndRow();
        // Chains the pages in list order and closes both ends on the section's index. For A, B and
        // C, page A has the index as previous and B as next, while C has B as previous and the
        // index as next. A single entry points to the index both ways. No "../" is needed, as the
        // pages share one folder.
        const QString prev = i == 0 ? SectionIndex : GetObjectPage(kind, list[i - 1].Name);
        const QString next =
            i == list.size() - 1 ? SectionIndex : GetObjectPage(kind, list[i + 1].Name);
        DoProgress(entry.Name);
        WritePage(folder + GetObjectPage(kind, entry.Name), entry.Name,
                  QStringLiteral("../HTMLReport.css"), entry.Name, prev, MainIndexUp, next,
                  ImagesUp, [&](THTMLWriter& page, int) { WriteObjectPage(kind, page, entry); }, i);
    }
}

// ---- object pages

void TibHTMLReport::WriteDescription(THTMLWriter& w, const QString& caption, const TEntry& entry)
{
    w.WriteEmptyParagraph();
    w.WriteHeading(QStringLiteral("Descriptions"));
    const QString comment = entry.Object->GetCommentText();
    w.BeginParagraph(QStringLiteral("Base"));
    // WriteText passes markup through, so the fallback sentence is escaped here: a quoted
    // identifier may contain characters such as "<" or "&". The caption is lowered to fit
    // mid-sentence, as in "There is no description for table CUSTOMER".
    if (comment.isEmpty())
        w.WriteText(EscapeHTML(QStringLiteral("There is no description for %1 %2")
                                   .arg(caption.toLower(), entry.Name)));
    else
        w.WriteText(CommentToHTML(comment));
    w.EndParagraph();
    w.WriteLine(QStringLiteral("<BR>"));
    w.WriteEmptyParagraph();
}

void TibHTMLReport::WriteDefinition(THTMLWriter& w, TMetaObject* object)
{
    w.WriteHeading(QStringLiteral("Definition"));
    WriteDDL(w, Definition(object));
}

// Writes the input block and then the output block with the same code. Each heading appears even
// when its list is empty, followed by a sentence in place of the table. Both procedures and SQL
// functions come here, and both are handled as TIFProcedure.
void TibHTMLReport::WriteParameters(THTMLWriter& w, const QString& caption, const TEntry& entry)
{
    auto* procedure = static_cast<TIFProcedure*>(entry.Object);
    const std::pair<TIFParameters*, const char*> lists[] = {
        {procedure->GetInputParameters(), "input"}, {procedure->GetOutputParameters(), "output"}};
    for (const auto& [parameters, which] : lists) {
        const QString kind = QLatin1String(which);
        w.WriteHeading(kind == QLatin1String("input") ? QStringLiteral("Input Parameters")
                                                      : QStringLiteral("Output Parameters"));
        const QList<TIFParameter*> items = CollectionItems<TIFParameter>(parameters);
        if (items.isEmpty()) {
            w.WriteBaseParagraph(QStringLiteral("There are no %1 parameters for %2 %3")
                                     .arg(kind, caption.toLower(), entry.Name));
        } else {
            w.BeginTable(QStringLiteral("90%"));
            w.BeginRow();
            w.WriteHeaderCell(QStringLiteral("30%"), QStringLiteral("Parameter"));
            w.WriteHeaderCell({}, QStringLiteral("Type"));
            w.EndRow();
            for (TIFParameter* parameter : items) {
                w.BeginRow();
                w.WriteTextCell(Name(parameter));
                w.WriteTextCell(TypeName(parameter->GetDataType()));
                w.EndRow();
            }
            w.EndTable();
        }
        w.WriteLine(QStringLiteral("<BR>"));
        w.WriteEmptyParagraph();
    }
}

// Finds the domain by name and returns its default, or an empty string when the collection or the
// domain is not found. The table page uses it for fields that have no default of their own.
QString TibHTMLReport::DomainDefault(const QByteArray& domain)
{
    auto* domains = qobject_cast<TIFMetaItemsCollection*>(FDatabase->GetObjectCollection(ifobDomain));
    auto* item = domains ? qobject_cast<TIFDataMetaItem*>(domains->FindByName(domain, -1)) : nullptr;
    return item ? item->GetDefaultValue() : QString();
}

// Opens the table and leaves it open: the caller adds rows with WriteReferenceRow and must then
// call EndTable. The six captions match that method's six cells in order.
void TibHTMLReport::WriteReferenceHeader(THTMLWriter& w)
{
    w.BeginTable();
    w.BeginRow();
    for (const char* caption : {"Table", "Foreign Key", "Fields", "FK Fields", "DEL Rule", "UPD Rule"})
        w.WriteHeaderCell({}, QLatin1String(caption));
    w.EndRow();
}

// The table name is a parameter because the row is used in both directions. Under "References" it
// is the table the key points at; under "Referenced" it is the table that holds the key.
void TibHTMLReport::WriteReferenceRow(THTMLWriter& w, const QString& table, TIFForeign* key)
{
    w.BeginRow();
    WriteObjectLinkCell(w, E::moTable, table);
    WriteObjectLinkCell(w, E::moForeignKey, Name(key));
    w.WriteTextCell(key->KeyFields().join(QLatin1String(", ")));
    w.WriteTextCell(key->RefFields().join(QLatin1String(", ")));
    w.WriteTextCell(ForeignKeyRuleToClause(key->DeleteRule()));
    w.WriteTextCell(ForeignKeyRuleToClause(key->UpdateRule()));
    w.EndRow();
}

// The owner argument is more than wording: "view" also switches the layout and the link rule
// below, while the same word is used in the sentence for an empty list.
void TibHTMLReport::WriteTriggerTable(THTMLWriter& w, const QList<TIFTrigger*>& triggers,
                                      const QString& owner, const QString& ownerName)
{
    // A view's triggers are always links; a table's system triggers are text. The view page
    // gives the type column more room and aligns the positions right.
    const bool view = owner == QLatin1String("view");
    if (!triggers.isEmpty()) {
        w.BeginTable(QStringLiteral("90%"));
        w.BeginRow();
        // The first pair spells out the type, and the braces after it take the same one. The order
        // of the captions must follow the cells written in the loop, where active comes before
        // position, unlike in the Triggers section.
        for (const auto& [width, caption] :
             {std::pair{"15%", "Trigger"}, {view ? "25%" : "20%", "Type"}, {"5%", "Active"},
              {"5%", "Position"}, {"", "Description"}})
            w.WriteHeaderCell(QLatin1String(width), QLatin1String(caption));
        w.EndRow();
        for (TIFTrigger* trigger : triggers) {
            w.BeginRow();
            // AddObject keeps system triggers out of the list, so they have no page to link to and
            // their names are written as text.
            if (trigger->GetSystem() && !view)
                w.WriteTextCell(Name(trigger));
            else
                WriteObjectLinkCell(w, E::moTrigger, Name(trigger));
            w.WriteTextCell(TriggerType(trigger));
            w.WriteCheckCell(!trigger->GetInactive(), QStringLiteral("../"));
            w.WriteTextCell(QString::number(trigger->GetPosition()),
                            view ? QStringLiteral("right") : QString());
            w.WriteCommentCell(trigger->GetCommentText());
            w.EndRow();
        }
        w.EndTable();
    } else {
        w.WriteBaseParagraph(QStringLiteral("There are no triggers for %1 %2").arg(owner, ownerName));
    }
    w.WriteLine(QStringLiteral("<BR>"));
}

// Builds the whole table page: description, fields, triggers, indices, outgoing references,
// incoming references and definition. The triggers, indices and keys are read from the table
// itself and not from the report's lists, so system ones show up here although they have no row in
// a section.
void TibHTMLReport::WriteTablePage(THTMLWriter& w, const TEntry& entry)
{
    auto* table = static_cast<TIFTable*>(entry.Object);
    WriteDescription(w, QStringLiteral("Table"), entry);
    // The foreign keys among the table's constraints, used twice: for the FK mark on each field
    // and for the "References" block.
    const QList<TIFForeign*> foreign = CollectionItems<TIFForeign>(table->GetConstraints());

    w.WriteHeading(QStringLiteral("Fields"));
    w.BeginTable(QStringLiteral("90%"));
    w.BeginRow();
    for (const auto& [width, caption] : {std::pair{"1%", "PK"}, {"1%", "FK"}, {"1%", "Name"},
                                         {"1%", "Domain"}, {"10%", "Data type"}, {"1%", "Not null"},
                                         {"1%", "Default"}, {"", "Description"}})
        w.WriteHeaderCell(QLatin1String(width), QLatin1String(caption));
    w.EndRow();
    // May be null for a table without a primary key; the check below tests for this, and the PK
    // cell is then written unchecked for every field.
    const TIFPrimary* primary = table->GetPrimaryKey();
    for (TIFField* field : CollectionItems<TIFField>(table->GetFields())) {
        const QString name = Name(field);
        bool inForeign = false;
        // One match is enough, whatever the number of keys that use the field. The name must match
        // the key's field list exactly, including case.
        for (TIFForeign* key : foreign)
            inForeign = inForeign || key->KeyFields().contains(name);
        w.BeginRow();
        w.WriteCheckCell(primary && primary->KeyFields().contains(name), QStringLiteral("../"));
        w.WriteCheckCell(inForeign, QStringLiteral("../"));
        w.WriteTextCell(name);
        const QByteArray domain = field->Domain();
        // In Firebird a column declared with a plain type rests on a generated domain such as
        // RDB$5. A system name like that has no page, so it is not linked. The empty cell is still
        // written, as leaving it out would shift the type and later cells one column to the left.
        if (!domain.isEmpty() && !IsSystemObjectName(domain)) {
            const QString domainName = QString::fromUtf8(domain);
            WriteObjectLinkCell(w, E::moDomain, domainName);
        } else {
            w.WriteTextCell({});
        }
        w.WriteTextCell(TypeName(field->FieldType()));
        w.WriteCheckCell(field->NotNull(), QStringLiteral("../"));
        QString defaultValue = field->GetDefaultValue();
        // A field's own default takes precedence over its domain's. The domain is consulted even
        // when it is a system one and its name was left out of the row above.
        if (defaultValue.isEmpty() && !domain.isEmpty())
            defaultValue = DomainDefault(domain);
        // The column heading already says "Default", so the keyword is dropped in either case:
        // "DEFAULT 0" becomes "0". The 8 is the length of "DEFAULT " with its trailing space and
        // has to match the text being tested.
        if (defaultValue.startsWith(QLatin1String("DEFAULT "), Qt::CaseInsensitive))
            defaultValue.remove(0, 8);
        w.WriteTextCell(defaultValue);
        w.WriteCommentCell(field->GetCommentText());
        w.EndRow();
    }
    w.EndTable();
    w.WriteLine(QStringLiteral("<BR>"));

    w.WriteEmptyParagraph();
    w.WriteHeading(QStringLiteral("Triggers"));
    WriteTriggerTable(w, CollectionItems<TIFTrigger>(table->GetTriggerCollection()), QStringLiteral("table"),
                      entry.Name);
    w.WriteEmptyParagraph();
    w.WriteHeading(QStringLiteral("Indices"));
    const QList<TIFIndex*> indices = CollectionItems<TIFIndex>(table->GetIndices());
    if (!indices.isEmpty()) {
        w.BeginTable();
        w.BeginRow();
        for (const char* caption : {"Index", "Fields", "Active", "Unique", "Order"})
            w.WriteHeaderCell({}, QLatin1String(caption));
        w.EndRow();
        for (TIFIndex* index : indices) {
            w.BeginRow();
            // As with system triggers, a system index was never listed and has no page, so its
            // name is plain text.
            if (index->GetSystem())
                w.WriteTextCell(Name(index));
            else
                WriteObjectLinkCell(w, E::moIndex, Name(index));
            w.WriteTextCell(index->FieldList().join(QLatin1String(", ")));
            w.WriteCheckCell(!index->Inactive(), QStringLiteral("../"));
            w.WriteCheckCell(index->IsUnique(), QStringLiteral("../"));
            w.WriteTextCell(index->GetSortOrderName());
            w.EndRow();
        }
        w.EndTable();
    } else {
        w.WriteBaseParagraph(QStringLiteral("There are no indices for table %1").arg(entry.Name));
    }
    w.WriteLine(QStringLiteral("<BR>"));

    w.WriteEmptyParagraph();
    w.WriteHeading(QStringLiteral("References"));
    if (!foreign.isEmpty()) {
        WriteReferenceHeader(w);
        for (TIFForeign* key : foreign)
            WriteReferenceRow(w, QString::fromUtf8(key->RefTableName()), key);
        w.EndTable();
    } else {
        w.WriteBaseParagraph(QStringLiteral("There are no references for table %1").arg(entry.Name));
    }
    w.WriteLine(QStringLiteral("<BR>"));

    w.WriteEmptyParagraph();
    w.WriteHeading(QStringLiteral("Referenced"));
    // Finds incoming keys by scanning the constraints of all tables, so each table page costs a
    // pass over the whole schema. The flag delays the header until the first match and later
    // decides between closing the table and writing the sentence. If ORDERS has a key to
    // CUSTOMERS, the page of CUSTOMERS lists ORDERS here; a table with a key to itself appears in
    // both blocks.
    bool opened = false;
    if (TIFTables* tables = FDatabase->GetTables())
        for (int32_t t = 0; t < tables->Count(); ++t)
            for (TIFForeign* key : CollectionItems<TIFForeign>(tables->GetItem(t)->GetConstraints()))
                if (QString::fromUtf8(key->RefTableName()) == entry.Name) {
                    if (!opened)
                        WriteReferenceHeader(w);
                    opened = true;
                    WriteReferenceRow(w, Name(tables->GetItem(t)), key);
                }
    if (opened)
        w.EndTable();
    else
        w.WriteBaseParagraph(QStringLiteral("There are no tables referenced by table %1").arg(entry.Name));
    w.WriteLine(QStringLiteral("<BR>"));

    w.WriteEmptyParagraph();
    WriteDefinition(w, table);
}

// A shorter relative of the table page: columns, triggers and definition, with no key, index or
// reference blocks.
void TibHTMLReport::WriteViewPage(THTMLWriter& w, const TEntry& entry)
{
    auto* view = static_cast<TIFView*>(entry.Object);
    WriteDescription(w, QStringLiteral("View"), entry);
    w.WriteHeading(QStringLiteral("Columns"));
    w.BeginTable(QStringLiteral("90%"));
    w.BeginRow();
    w.WriteHeaderCell(QStringLiteral("10%"), QStringLiteral("Column"));
    w.WriteHeaderCell(QStringLiteral("10%"), QStringLiteral("Type"));
    w.WriteHeaderCell(QStringLiteral("70%"), QStringLiteral("Description"));
    w.EndRow();
    for (TIFField* field : CollectionItems<TIFField>(view->GetFields())) {
        w.BeginRow();
        w.WriteTextCell(Name(field));
        w.WriteTextCell(TypeName(field->FieldType()));
        w.WriteCommentCell(field->GetCommentText());
        w.EndRow();
    }
    w.EndTable();
    w.WriteLine(QStringLiteral("<BR>"));
    w.WriteEmptyParagraph();
    w.WriteHeading(QStringLiteral("Triggers"));
    WriteTriggerTable(w, CollectionItems<TIFTrigger>(view->GetTriggers()), QStringLiteral("view"), entry.Name);
    w.WriteEmptyParagraph();
    WriteDefinition(w, view);
}

void TibHTMLReport::WriteObjectPage(THTMLReportObjectType kind, THTMLWriter& w,
                                    const TEntry& entry)
{
    // Kinds whose page opens with a description, with the caption used in its text. Generators,
    // indices, foreign keys, checks and roles are absent, so their pages hold the definition
    // alone. Tables and views are absent because their own methods write the description.
    static const std::map<THTMLReportObjectType, const char*> described = {
        {E::moDomain, "Domain"},           {E::moTrigger, "Trigger"},
        {E::moDDLTrigger, "DDL Trigger"},  {E::moException, "Exception"},
        {E::moFunction, "Function"},       {E::moPackage, "Package"},
        {E::moBlobFilter, "Blob Filter"},  {E::moCollation, "Collation"},
        {E::moProcedure, "Procedure"},     {E::moSqlFunction, "SQL Function"}};
    switch (kind) {
    // Tables and views return early, since their methods already write both the description and
    // the definition; falling through would print the definition a second time.
    case E::moTable:
        WriteTablePage(w, entry);
        return;
    case E::moView:
        WriteViewPage(w, entry);
        return;
    default:
        break;
    }
    const auto caption = described.find(kind);
    if (caption != described.end())
        WriteDescription(w, QLatin1String(caption->second), entry);
    // Uses the caption found above without testing it again, so both kinds named here must keep
    // their entries in the map. The parameters come between the description and the definition.
    if (kind == E::moProcedure || kind == E::moSqlFunction)
        WriteParameters(w, QLatin1String(caption->second), entry);
    WriteDefinition(w, entry.Object);
}

} // namespace harlock
