/*
 * Shows the columns of a table or view as rows of a tree list and, for a table, lets the user add,
 * edit, copy and reorder them. GetItemsCollection picks the field collection of the owner, and
 * LoadItems turns it into rows, adding key state images from the table's constraints and
 * autoincrement marks asked from the server. That answer is cached per table, so a refill after a
 * local change needs no new query. The editing methods change the model first and then have the
 * list refilled; they do not touch the rows themselves.
 */
#include "subeditors/FieldsFm.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBViews.h"
#include "metamodel/servers/NodeKinds.h"
#include "shell/BaseDBDependF.h"
#include "shell/ImagesDm.h"
#include "subeditors/AddColumnF.h"
#include "subeditors/IBReorderColumnsF.h"
#include "subeditors/SubEditorDialogs.h"
#include "subeditors/SubObjTabImages.h"
#include "widgets/core/Actions.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>

namespace harlock {

namespace {

bool IsStringType(TIFFieldType type)
{
    return type == ibftChar || type == ibftVarchar || type == ibftBlob || type == ibftCString;
}

// 'text' or _CHARSET 'text': already a string constant.
bool IsStringLiteral(const QString& text)
{
    QString value = text.trimmed();
    if (value.startsWith(QLatin1Char('_'))) {
        // With a charset prefix the check starts at the first quote: _UTF8 'abc' is cut to 'abc',
        // while _UTF8 alone has no quote and is no literal.
        const qsizetype blank = value.indexOf(QLatin1Char('\''));
        if (blank < 0)
            return false;
        value = value.mid(blank);
    }
    // The length test rejects a lone quote character, which would otherwise count as both the
    // opening and the closing one. Quotes inside the text are not looked at.
    return value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\''));
}

// The name, else the name with the lowest number appended that no column of the model
// has; pending columns count, so the collection is not read again.
QString UniqueColumnName(TIFFields* fields, const QString& name)
{
    auto taken = [&](const QString& candidate) { return fields->FindByName(candidate.toUtf8()) != nullptr; };
    if (!taken(name))
        return name;
    // With ID and ID1 present, ID gives ID2. The number is appended to the name as it stands, so a
    // taken ID1 gives ID11, not ID2.
    for (int number = 1;; ++number)
        if (const QString candidate = name + QString::number(number); !taken(candidate))
            return candidate;
}

} // namespace

TFieldsFrame::TFieldsFrame(QWidget* parent) : TIFSubObjFrame(parent)
{
    setObjectName(QStringLiteral("FieldsFrame"));
    tlObjectsName->SetCaption(Loc("sFieldName", "Field Name"));
    tlObjectsName->SetWidth(150);
    struct TColumnDef {
        TcxTreeListColumn** Column;
        const char* Name;
        const char* Id;
        const char* Caption;
        int Width;
        bool Check;
    };
    const TColumnDef columns[] = {
        {&tlObjectsType, "tlObjectsType", "sFieldType", "Field Type", 90, false},
        {&tlObjectsDomain, "tlObjectsDomain", "sDomain", "Domain", 80, false},
        {&tlObjectsNotNull, "tlObjectsNotNull", "sNotNull", "Not Null", 60, true},
        {&tlObjectsAutoinc, "tlObjectsAutoinc", "sAutoInc", "Auto Inc", 60, true},
        {&tlObjectsIdentity, "tlObjectsIdentity", "sIdentity", "Identity", 60, true},
        {&tlObjectsDefault, "tlObjectsDefault", "sDefaultSource", "Default Source", 140, false},
        {&tlObjectsComputed, "tlObjectsComputed", "sComputedSource", "Computed Source", 140, false},
    };
    // Each created column is stored through the pointer in its entry, so these members are null
    // until the loop has run.
    for (const TColumnDef& def : columns)
        *def.Column = AddReadOnlyColumn(tlObjects, Loc(def.Id, def.Caption),
                                        QString::fromLatin1(def.Name), def.Width, def.Check);
    tlObjectsComment->SetCaption(Loc("sDescription", "Description"));
    // Has to follow the loop: tlObjectsComment existed before the new columns and is moved behind
    // them.
    PlaceCommentLast(tlObjects, tlObjectsComment);
    if (TImageList* images = KeyStateImages())
        tlObjects->SetImages(images);

    aDuplicate->SetCaption(Loc("sDuplicateField", "Duplicate Field"));
    aDuplicate->SetHint(aDuplicate->Caption());
    aDuplicate->SetImageIndex(58);
    aReorder->SetCaption(Loc("sReorderFields", "Re&order Fields"));
    aReorder->SetHint(aReorder->Caption());
    aReorder->SetImageIndex(200);
    // BuildPopupMenu tests this pointer; until the action exists, a menu build yields the base
    // menu alone.
    aCopyToClpb = FrameActions()->Add(QStringLiteral("aCopyToClpb"),
                                      Loc("sCopyFieldNames", "Copy List of Field Names to Clipboard"));
    aCopyToClpb->OnExecute = [this](TAction*) { aCopyToClpbExecute(); };
    addAction(aCopyToClpb);
}

TFieldsFrame::~TFieldsFrame() = default;

bool TFieldsFrame::IsSwitchableShortcut(TAction* action) const
{
    return action == aCopyToClpb || IsListShortcut(action);
}

bool TFieldsFrame::InTableEditor() const
{
    return GetOwnerKind() == ogTables;
}

// The five editing actions are shown for a table owner alone, so the columns of a view can be
// looked at and copied as names but not changed from here.
void TFieldsFrame::SetupActions()
{
    const bool table = InTableEditor();
    for (TAction* action : {aNew, aEdit, aDrop, aDuplicate, aReorder})
        action->setVisible(table);
    BuildPopupMenu();
}

void TFieldsFrame::BuildPopupMenu()
{
    if (!aCopyToClpb)
        return TIFSubObjFrame::BuildPopupMenu();
    TIFSubObjFrame::BuildPopupMenu();
    // The menu ends with the group Copy List ..., Export List ...
    QMenu* menu = PopupMenuWithoutExportSeparator();
    menu->insertSeparator(aExportMetadata);
    menu->insertAction(aExportMetadata, aCopyToClpb);
}

void TFieldsFrame::UpdateActionStates()
{
    // The base runs first because the lines below read the enabled states of aEdit and
    // aExportMetadata that it leaves behind.
    TIFSubObjFrame::UpdateActionStates();
    // Duplicating is the tab's own: a focused column of a table.
    aDuplicate->setEnabled(aEdit->isEnabled() && OwnerTable() != nullptr);
    aReorder->setEnabled(OwnerTable() != nullptr);
    aExportMetadata->setEnabled(aExportMetadata->isEnabled() && tlObjects->Count() > 0);
}

// Null without a database, with an empty owner name, or when the name belongs to something other
// than a table, such as a view. The duplicate and reorder actions are disabled on that null.
TIFTable* TFieldsFrame::OwnerTable() const
{
    TIFDatabase* db = GetDatabase();
    return db && !OwnerName().isEmpty() ? db->FindTable(OwnerName().toUtf8(), false) : nullptr;
}

TMetaObject* TFieldsFrame::FindItem(const QString& name)
{
    return FindItemOf(
        name, [](TIFProject* project, const QByteArray& owner, const QByteArray& item) {
            return static_cast<TMetaObject*>(project->FindTableField(owner, item, false));
        });
}

TMetaItemsCollection* TFieldsFrame::GetItemsCollection() const
{
    TIFDatabase* db = GetDatabase();
    if (!db || OwnerName().isEmpty())
        return nullptr;
    if (TIFTable* table = db->FindTable(OwnerName().toUtf8(), false))
        return table->GetFields();
    if (auto* view = qobject_cast<TIFView*>(db->FindView(OwnerName().toUtf8(), false)))
        return view->GetFields();
    return nullptr;
}

// When ParseDefaultValue rejects a string default that is no literal either, the text is quoted
// here: O'Brien becomes 'O''Brien', and an existing but empty default becomes '', which tells it
// from a column without a default. Defaults of other types are not quoted.
QString TFieldsFrame::DefaultCellText(TIFField* field)
{
    QString text = field->GetDefaultValue();
    const TIFFieldType type = field->FieldType()->DataType();
    if (IsStringType(type) && (field->DefaultExists() || !text.isEmpty())) {
        // The parser gets a copy, so whatever it writes there does not reach the cell.
        QString parsed = text;
        int precision = -1;
        if (!ParseDefaultValue(field->GetIFDatabase(), parsed, precision, true, type) &&
            !IsStringLiteral(text)) {
            text.replace(QLatin1Char('\''), QStringLiteral("''"));
            text = QLatin1Char('\'') + text + QLatin1Char('\'');
        }
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("  "));
    return text;
}

// Builds the whole map to answer for one column; for many columns call KeyStates once, as
// LoadItems does.
int TFieldsFrame::KeyStateImage(TIFTable* table, const QString& column)
{
    return KeyStates(table).value(column, StateNone);
}

// A column in a unique, then a primary, then a foreign key goes 49, 46, 47, and no later key
// changes it again. Columns in no key have no entry, so lookups pass StateNone as the default.
QHash<QString, int> TFieldsFrame::KeyStates(TIFTable* table)
{
    // Walked in collection order: a foreign key wins, a primary key wins over a unique one.
    QHash<QString, int> states;
    if (!table)
        return states;
    TIFConstraints* constraints = table->GetConstraints();
    for (int32_t i = 0; i < constraints->Count(); ++i) {
        auto* key = qobject_cast<TIFKey*>(constraints->GetItem(i));
        if (!key)
            continue;
        const int kind = qobject_cast<TIFForeign*>(key)   ? StateForeign
                         : qobject_cast<TIFPrimary*>(key) ? StatePrimary
                         : qobject_cast<TIFUnique*>(key)  ? StateUnique
                                                          : StateNone;
        for (const QString& column : key->KeyFields()) {
            // operator[] inserts 0 for a column met for the first time; it becomes StateNone at
            // once, so that 0 does not end up as an image index.
            int& state = states[column];
            if (state == 0)
                state = StateNone;
            if (state == StateForeign)
                continue;
            if (kind == StateForeign || kind == StatePrimary || (kind == StateUnique && state == StateNone))
                state = kind;
        }
    }
    return states;
}

// Appends one row per field of the model; the list is not emptied here. For a view the table
// pointer is null, which gives no key states and no autoincrement marks.
void TFieldsFrame::LoadItems(bool refresh)
{
    auto* fields = qobject_cast<TIFFields*>(GetItemsCollection());
    if (!fields)
        return;
    auto* table = qobject_cast<TIFTable*>(fields->GetOwner());
    // The server is asked again on a reload, or for another table; a refill from the model
    // keeps what it answered (pending changes reach the server only with the owner's compile).
    const bool readAutoinc = refresh || !FAutoincKnown || FAutoincTable != table;
    TIFDatabase* db = GetDatabase();
    if (refresh || (readAutoinc && table)) {
        QSet<QByteArray> found;
        const auto read = [&] {
            if (refresh)
                fields->Refresh();
            if (readAutoinc && table)
                found = table->FindAutoincrementColumns();
        };
        bool done = true;
        // The server is read in a worker; the rows fill from the model.
        if (db && db->GetConnected() && !db->IsOffline())
            done = RunModelWork(
                db, read,
                [db] {
                    if (TpFIBDatabase* fib = db->GetFIBDatabase())
                        fib->CancelOperation();
                },
                this, 300);
        else
            read();
        // A run that reports false leaves the cache alone, so a cancelled query is not remembered
        // as an answer.
        if (readAutoinc && done) {
            FAutoincColumns = found;
            FAutoincTable = table;
            FAutoincKnown = true;
        }
    } else if (readAutoinc) {
        // A view filled from the model has nothing to ask, but the names kept for the previous
        // table must go or they would mark rows here.
        FAutoincColumns.clear();
        FAutoincTable = table;
        FAutoincKnown = true;
    }
    const QSet<QByteArray>& autoinc = FAutoincColumns;
    const QHash<QString, int> states = KeyStates(table);
    const QString empty = Loc("sEmptyTillCompiling", "empty till compiling");
    // The rows are made whole before they join the list: one insertion for all.
    QList<QTreeWidgetItem*> rows;
    rows.reserve(fields->Count());
    for (int32_t i = 0; i < fields->Count(); ++i) {
        TIFField* field = fields->GetItem(i);
        auto* node = new TcxTreeListNode;
        const QString name = QString::fromUtf8(field->GetName());
        node->SetTexts(tlObjectsName->ItemIndex(), name);
        // The row to focus is found again by name, since each fill makes new nodes.
        if (!SelectName.isEmpty() && SelectName == name)
            FNodeToFocus = node;
        const bool fresh = field->IsNew();
        // A new computed column has no type to show before it is compiled, hence the placeholder;
        // a new plain column already has one.
        node->SetTexts(tlObjectsType->ItemIndex(), fresh && !field->ComputedBy().isEmpty()
                                                       ? empty
                                                       : field->FieldType()->GetTypeName());
        const QString domain = QString::fromUtf8(field->Domain());
        node->SetTexts(tlObjectsDomain->ItemIndex(), fresh && domain.isEmpty() ? empty : domain);
        node->SetValues(tlObjectsNotNull->ItemIndex(), field->NotNull());
        node->SetValues(tlObjectsAutoinc->ItemIndex(), autoinc.contains(field->GetName()));
        node->SetValues(tlObjectsIdentity->ItemIndex(), field->Identity());
        node->SetTexts(tlObjectsDefault->ItemIndex(), DefaultCellText(field));
        node->SetTexts(tlObjectsComputed->ItemIndex(), field->ComputedBy());
        node->SetTexts(tlObjectsComment->ItemIndex(), OneLine(field->GetCommentText()));
        node->SetImageIndex(nkField);
        node->SetSelectedIndex(nkField);
        node->SetStateIndex(states.value(name, StateNone));
        rows.append(node);
    }
    // From here on the tree owns the nodes.
    tlObjects->addTopLevelItems(rows);
}

void TFieldsFrame::NewItem()
{
    if (NewColumn(OwnerName(), GetDatabase(), false))
        RefillChanged();
}

void TFieldsFrame::EditItem()
{
    EditFocusedWith(
        [this](QString& name) { return EditColumn(OwnerName(), name, GetDatabase(), false); });
}

// Asks for a name until it is free or the user cancels, then copies the focused field into a new
// one in the model. Nothing is created before the name is accepted, so cancelling leaves the table
// unchanged.
void TFieldsFrame::DuplicateItem()
{
    TIFDatabase* db = GetDatabase();
    TIFTable* table = OwnerTable();
    const QString focused = GetFocusedName();
    TIFField* source = table && !focused.isEmpty() ? table->GetFields()->FindByName(focused.toUtf8()) : nullptr;
    if (!source)
        return;
    TIFFields* fields = table->GetFields();
    QString name = UniqueColumnName(fields, focused);
    for (;;) {
        if (!InputSubEditorText(Loc("sNewField", "New Field..."), Loc("sName", "Name"), name))
            return;
        // Upper-casing comes before the lookup, so that a typed id is compared as ID.
        if (db->CapitalizeNames())
            name = name.toUpper();
        name = name.trimmed();
        if (name.isEmpty()) {
            // An empty entry brings back the suggestion built from the source column; a taken name
            // is extended instead, for example CODE to CODE1.
            name = UniqueColumnName(fields, focused);
            continue;
        }
        if (!fields->FindByName(name.toUtf8()))
            break;
        name = UniqueColumnName(fields, name);
    }
    TIFField* copy = table->NewField(name.toUtf8());
    {
        const bool was = copy->State() & mstRefreshing;
        // The flag is up while the properties are copied and then returns to its earlier value,
        // not simply to off, in case it was already set.
        copy->SetStateFlag(mstRefreshing, true);
        copy->Assign(source);
        // Set after Assign, so the copy carries the new name whatever Assign brought over from the
        // source.
        copy->SetName(name.toUtf8());
        copy->SetStateFlag(mstRefreshing, was);
    }
    RefillChanged(name);
}

void TFieldsFrame::ReorderItems()
{
    if (ReorderTableColumns(OwnerName(), GetDatabase(), false))
        RefillChanged();
}

QString TFieldsFrame::FieldNamesText() const
{
    QString text;
    for (int i = 0; i < tlObjects->Count(); ++i)
        text += tlObjects->Items(i)->Texts(tlObjectsName->ItemIndex()) + QStringLiteral("\r\n");
    return text;
}

void TFieldsFrame::aCopyToClpbExecute()
{
    auto* data = new QMimeData;
    data->setText(FieldNamesText());
    // The clipboard takes ownership of data, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(data);
}

} // namespace harlock
