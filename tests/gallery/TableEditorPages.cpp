// The table editor over an offline database whose tables were read just now: the Table tab
// with its Fields and Constraints sub-tabs, the Indices, Triggers, Data and DDL tabs, and a
// global temporary table.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "objeditors/TableViewF.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "shell/ImagesDm.h"

#include <QTabWidget>

#include <memory>

using namespace harlock;

namespace {

// Returns the table with its refreshing flag still raised, so the caller can go on filling it as
// part of the same read. The caller has to drop the flag when it is done.
TIFTable* AddTable(TIFDatabase* db, const char* name)
{
    TIFTable* table = db->GetTables()->Add();
    table->SetStateFlag(mstRefreshing, true);
    table->SetName(name);
    // A size of 0 marks a type without a length: SetSize is then skipped, so ID stays a plain
    // integer while CODE gets 10.
    const struct {
        const char* Name;
        TIFFieldType Type;
        int Size;
        bool NotNull;
    } columns[] = {
        {"ID", ibftInteger, 0, true},       {"CUSTOMER_ID", ibftInteger, 0, false},
        {"CODE", ibftVarchar, 10, false},   {"QTY", ibftInteger, 0, true},
        {"NOTE", ibftVarchar, 60, false},
    };
    int position = 0;
    for (const auto& c : columns) {
        TIFField* field = table->GetFields()->Add();
        field->SetStandaloneDatabase(db);
        field->SetStandaloneOwnerName(name);
        field->SetStateFlag(mstRefreshing, true);
        field->SetName(c.Name);
        field->FieldType()->SetDataType(c.Type);
        if (c.Size)
            field->FieldType()->SetSize(c.Size);
        field->SetNotNull(c.NotNull);
        field->SetPos(position++);
        field->SetStateFlag(mstRefreshing, false);
    }
    return table;
}

void AddKeysIndicesAndTriggers(TIFDatabase* db, TIFTable* table)
{
    // Makes a constraint of the given type and fills what the three kinds have in common. The cast
    // to TIFKey holds for primary, foreign and unique keys, the types passed below; another
    // constraint type would need its own code. The index behind the key takes the name of the
    // constraint.
    const auto key = [&](TIFConstraintType type, const char* name, const QStringList& fields) {
        auto* made = static_cast<TIFKey*>(table->GetConstraints()->AddConstraint(type));
        made->SetStateFlag(mstRefreshing, true);
        made->SetName(name);
        made->SetKeyFields(fields);
        made->SetIndexName(name);
        made->SetStateFlag(mstRefreshing, false);
        return made;
    };
    key(ibctPrimary, "PK_ORDERS", {"ID"});
    auto* foreign = static_cast<TIFForeign*>(key(ibctForeign, "FK_ORDERS_CUSTOMER", {"CUSTOMER_ID"}));
    // The lambda has already dropped the flag, so it is raised once more for the part that just a
    // foreign key has. CUSTOMERS is a name here: the database contains no table of that name.
    foreign->SetStateFlag(mstRefreshing, true);
    foreign->SetRefTableName("CUSTOMERS");
    foreign->SetRefFields({"ID"});
    foreign->SetStateFlag(mstRefreshing, false);
    key(ibctUnique, "UQ_ORDERS_CODE", {"CODE"});
    // A row has either fields or an expression, not both: IX_ORDERS_NOTE leaves its list empty and
    // computes UPPER(NOTE), the other two list columns.
    const struct {
        const char* Name;
        QStringList Fields;
        const char* Expression;
        bool Unique;
    } indices[] = {
        {"IX_ORDERS_CODE_QTY", {"CODE", "QTY"}, "", false},
        {"IX_ORDERS_NOTE", {}, "UPPER(NOTE)", false},
        {"IX_ORDERS_QTY", {"QTY"}, "", true},
    };
    for (const auto& row : indices) {
        TIFIndex* index = table->GetIndices()->Add();
        index->SetStandaloneDatabase(db);
        index->SetStandaloneOwnerName(table->GetName());
        index->SetStateFlag(mstRefreshing, true);
        index->SetName(row.Name);
        index->SetFieldList(row.Fields);
        index->SetExpressionValue(QString::fromLatin1(row.Expression));
        index->SetUnique(row.Unique);
        index->SetStateFlag(mstRefreshing, false);
    }
    // The events are a set of bits, so a row could combine several; here each trigger has one,
    // insert for ORDERS_BI and update for ORDERS_AU.
    const struct {
        const char* Name;
        bool Before;
        TTriggerEvents Events;
    } triggers[] = {
        {"ORDERS_BI", true, TriggerEventBit(teInsert)},
        {"ORDERS_AU", false, TriggerEventBit(teUpdate)},
    };
    for (const auto& row : triggers) {
        TIFTrigger* trigger = table->GetTriggerCollection()->Add();
        trigger->SetStateFlag(mstRefreshing, true);
        trigger->SetName(row.Name);
        // The table's name is held as bytes, while the trigger expects a QString, hence the
        // conversion.
        trigger->SetRelationName(QString::fromUtf8(table->GetName()));
        trigger->SetBefore(row.Before);
        trigger->SetEvents(row.Events);
        trigger->SetBody({"AS", "BEGIN", "  /* Trigger body */", "END"});
        trigger->SetStateFlag(mstRefreshing, false);
    }
}

// An editor that brings its own surroundings: server, class factory, images and database are
// members, so a page can return the window alone and all of it goes when the window goes.
class TGalleryTableEditor : public TfmTableView {
public:
    TGalleryTableEditor(QWidget* tab, bool temporary) : TfmTableView(nullptr)
    {
        // The images are created just when none exist yet; otherwise the member stays null and the
        // existing ones are used.
        if (!dmImages())
            Images = std::make_unique<TdmImages>();
        Database.reset(CreateMetaObject<TIFDatabase>(nullptr));
        Database->SetAlias("Orders");
        Database->SetOffline(true);
        Database->SetServerIdentity(skFirebird, 3.0);
        TIFTable* table = AddTable(Database.get(), temporary ? "SESSION_ORDERS" : "ORDERS");
        // The temporary table gets no keys, indices or triggers, whose names are made for ORDERS.
        if (temporary)
            table->SetTemporaryType(tttPreserve);
        else
            AddKeysIndicesAndTriggers(Database.get(), table);
        // Closes the read that AddTable began. Then the table and the list of tables are marked as
        // read, and the modifications are cleared last, so that nothing above counts as an edit.
        table->SetStateFlag(mstRefreshing, false);
        table->SetRefreshed(true);
        Database->GetTables()->SetRefreshed(true);
        Database->ClearModifications(false);
        // Has to come before OpenObject. The connection check is switched off in between, because
        // the database is offline.
        AfterConstruction();
        SetSkipConnectCheck(true);
        resize(820, 520);
        OpenObject(QString::fromUtf8(table->GetName()), Database.get());
        // Offline, the window's project holds the table by name only: it takes the
        // source's copy as a read would.
        if (TIFTable* copy = GetTable()) {
            // Copying into the project's table could itself count as a change, so the project's
            // modifications are cleared right after. The controls are then loaded under the lock,
            // and the editor's own modified state is reset as the last step.
            copy->LoadFrom(table);
            Project()->ClearModifications(false);
            LockChangeHandlers();
            LoadFromObject(copy);
            UnlockChangeHandlers();
            SetModifiedState(false);
        }
        if (tab)
            Pages->setCurrentWidget(tab);
    }
    ~TGalleryTableEditor() override
    {
        // Runs while the members still exist, so the editor reaches its base destructor without
        // pending changes, whatever was altered while it was shown.
        SetModifiedState(false);
    }

    TIFServer Server;
    TIBClassFactory Factory;
    // Declared after the server and the factory because it takes their addresses. Members are
    // destroyed in reverse order, so the installer goes before the two objects it points to.
    TServerKindInstaller Installer{&Server, &Factory};
    std::unique_ptr<TdmImages> Images;
    // Declared last and therefore destroyed first among the members, while the server and the
    // factory are still there.
    std::unique_ptr<TIFDatabase> Database;
};

// The tab comes as a pointer to a member, since the tab widget itself does not exist until the
// editor has been built. With &TfmTableView::tsIndices, editor->*tab is the Indices tab of the new
// editor. For the same reason the constructor is given null as its tab.
QWidget* EditorOn(QWidget* TfmTableView::*tab, bool temporary = false, bool constraints = false)
{
    auto* editor = new TGalleryTableEditor(nullptr, temporary);
    if (tab)
        editor->Pages->setCurrentWidget(editor->*tab);
    // The constraints are a sub-tab within the Table tab, so their page passes tsObject as well:
    // the outer tab is chosen first, the inner one here.
    if (constraints)
        editor->pcSubitems->setCurrentWidget(editor->tsConstraints);
    return editor;
}

} // namespace

HARLOCK_GALLERY_PAGE("TableEditor", "fields", [] { return EditorOn(&TfmTableView::tsObject); });
HARLOCK_GALLERY_PAGE("TableEditor", "constraints", [] { return EditorOn(&TfmTableView::tsObject, false, true); });
HARLOCK_GALLERY_PAGE("TableEditor", "indices", [] { return EditorOn(&TfmTableView::tsIndices); });
HARLOCK_GALLERY_PAGE("TableEditor", "triggers", [] { return EditorOn(&TfmTableView::tsTriggers); });
HARLOCK_GALLERY_PAGE("TableEditor", "data", [] { return EditorOn(&TfmTableView::tsResults); });
HARLOCK_GALLERY_PAGE("TableEditor", "ddl", [] { return EditorOn(&TfmTableView::tsDDL); });
HARLOCK_GALLERY_PAGE("TableEditor", "connection-gtt", [] { return EditorOn(&TfmTableView::tsObject, true); });
