// Gallery pages of the trigger editors over an offline Firebird 3 database: a table trigger
// in the visual editor, a DDL trigger with its event grid, a system trigger's Messages tab.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBMetaItems.h"
#include "objeditors/TriggerViewF.h"

#include <QTabWidget>

using namespace harlock;

namespace {

// Opens trigger editors on source text alone, over a database that exists in memory. Each page
// prepares an editor, creates the database with that editor as its parent, so the two are freed
// together, and passes the trigger's text to NewObjectFromText. The collections are marked as
// refreshed beforehand, since there is no server to load them from. The table page can also raise
// the Messages tab afterwards.
TIFDatabase* OfflineDatabase(QObject* owner)
{
    auto* db = CreateMetaObject<TIFDatabase>(nullptr);
    db->setParent(owner);
    db->SetAlias("Employee");
    db->SetServerIdentity(skFirebird, 3.0);
    db->SetIsParamCollationSupported(true);
    db->SetIsParamOfColumnSupported(true);
    // Collections that are missing or of another class give null from the cast and are skipped.
    for (int kind : {ifobTable, ifobView, ifobTrigger, ifobDBTrigger})
        if (auto* items = qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(kind)))
            items->SetRefreshed(true);
    // Three table names for the editor to offer. ORDERS has to be among them, as the sample
    // trigger belongs to it.
    if (auto* tables = qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(ifobTable)))
        for (const char* name : {"CUSTOMER", "ORDERS", "SALES"})
            qobject_cast<TMetaObject*>(tables->Add())->SetName(name);
    // Comes last, so that the names just added do not count as changes.
    db->ClearModifications(false);
    return db;
}

// Creates an editor of the given class and runs AfterConstruction by hand, as plain new does not.
// The connection check is switched off before the editor is given a database, because that
// database is offline.
template <typename T> T* Prepared()
{
    auto* editor = new T;
    editor->AfterConstruction();
    editor->SetSkipConnectCheck(true);
    editor->resize(900, 640);
    return editor;
}

QWidget* TableTrigger(bool messages)
{
    auto* editor = Prepared<TfmViewTrigger>();
    TIFDatabase* db = OfflineDatabase(editor);
    // Must name the same table as the FOR clause in the text below.
    editor->SetRelationName(QStringLiteral("ORDERS"));
    const QString text =
        QStringLiteral("CREATE TRIGGER ORDERS_BIU FOR ORDERS\r\nACTIVE BEFORE INSERT OR UPDATE POSITION 2\r\nAS\r\n"
                       "DECLARE VARIABLE TOTAL NUMERIC(15,2);\r\nBEGIN\r\n  TOTAL = NEW.AMOUNT * NEW.QTY;\r\n"
                       "  IF (TOTAL < 0) THEN\r\n    EXCEPTION NEGATIVE_TOTAL;\r\n  NEW.TOTAL = TOTAL;\r\nEND");
    editor->NewObjectFromText(db, QString(), text);
    if (messages) {
        editor->ShowMessages({QStringLiteral("Column does not belong to referenced table"),
                              QStringLiteral("Cannot delete PRIMARY KEY used in FOREIGN KEY"),
                              QStringLiteral("Cannot rename column used in a view or a check constraint")});
        // The tab is made visible first and then brought to the front.
        editor->Pages->setTabVisible(editor->Pages->indexOf(editor->tsMessages), true);
        editor->Pages->setCurrentWidget(editor->tsMessages);
    }
    return editor;
}

QWidget* DDLTrigger()
{
    auto* editor = Prepared<TfmDBTriggerView>();
    TIFDatabase* db = OfflineDatabase(editor);
    // Joins four events with OR, three on tables and one on views, so the event grid has several
    // marks in more than one group.
    editor->NewObjectFromText(db, QString(),
                              QStringLiteral("CREATE TRIGGER DDL_AUDIT\r\nACTIVE AFTER CREATE TABLE OR ALTER TABLE OR "
                                             "DROP TABLE OR CREATE VIEW POSITION 0\r\nAS\r\nBEGIN\r\n"
                                             "  /* audit */\r\nEND"));
    return editor;
}

} // namespace

HARLOCK_GALLERY_PAGE("TriggerEditor", "table-trigger", [] { return TableTrigger(false); });
HARLOCK_GALLERY_PAGE("TriggerEditor", "system-messages", [] { return TableTrigger(true); });
HARLOCK_GALLERY_PAGE("DBTriggerEditor", "ddl-events", [] { return DDLTrigger(); });
