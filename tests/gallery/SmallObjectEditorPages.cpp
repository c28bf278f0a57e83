// Gallery pages of the generator, exception and BLOB filter editors over an offline database
// whose collections hold the shown objects.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBExternalItems.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBSmallObjects.h"
#include "objeditors/SmallObjectEditors.h"
#include "shell/dialogs/dnDialogs.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>

using namespace harlock;

namespace {

// The database the pages show: one exception and one BLOB filter, as if read just now.
TIFDatabase* GalleryDatabase(bool local)
{
    // Created without a parent, so the caller has to take ownership: Editor() makes the database a
    // child of the editor, RestoreQuestion() holds it in a unique_ptr.
    auto* db = CreateMetaObject<TIFDatabase>(nullptr);
    // Alias and protocol follow the same flag, so the name on display agrees with the kind of
    // connection.
    db->SetAlias(local ? "Employee (local)" : "Employee");
    db->SetProtocol(local ? TFibEnums::Local : TFibEnums::TCP);
    auto* exceptions = qobject_cast<TMetaCollection*>(db->GetObjectCollection(ifobException));
    // Add() hands out the collection's general item type; the cast reaches the setters of an
    // exception.
    auto* exception = qobject_cast<TIFException*>(exceptions->Add());
    exception->SetName("CUSTOMER_ON_HOLD");
    exception->SetExceptMessage(QStringLiteral("This customer is on hold."));
    exception->SetComment(QStringLiteral("Raised by the order checks"));
    // Cleared after the setters, so that the values above count as stored and not as edits; a
    // setter called below this line would leave the object modified. The filters follow the same
    // order, and the database is cleared last, after both.
    exceptions->ClearModifications(false);
    exceptions->SetRefreshed(true);
    auto* filters = qobject_cast<TMetaCollection*>(db->GetObjectCollection(ifobBlobFilter));
    auto* filter = qobject_cast<TIFBlobFilter*>(filters->Add());
    filter->SetName("DESC_FILTER");
    filter->SetEntryPoint(QStringLiteral("desc_filter"));
    filter->SetLibName(QStringLiteral("filterlib"));
    filter->SetInputType(1);
    filter->SetOutputType(-4);
    filters->ClearModifications(false);
    filters->SetRefreshed(true);
    db->ClearModifications(false);
    return db;
}

// Offline the editor's project reads nothing from the database: the page loads the stored
// object into the controls itself, as the project would have.
void ShowStored(TfmDBObject* editor, TIFDatabase* db, int32_t objectType)
{
    // Takes the first item whatever its name. That fits because GalleryDatabase puts one object
    // into each of the two collections; with a second one, this item and the name given to
    // OpenObject could differ.
    auto* collection = qobject_cast<TMetaCollection*>(db->GetObjectCollection(objectType));
    // Loading writes into the controls, which would otherwise look like typing by the user. The
    // lock has to be released again, or later real changes would go unnoticed.
    editor->LockChangeHandlers();
    editor->LoadFromObject(collection->GetItem(0));
    editor->UnlockChangeHandlers();
}

// Common start of the editor pages. AfterConstruction runs by hand before anything else is asked
// of the editor, and the connection check is switched off before the caller creates or opens an
// object, as the database is not connected.
template <typename T>
T* Editor(TIFDatabase* db)
{
    auto* editor = new T;
    editor->AfterConstruction();
    editor->SetSkipConnectCheck(true);
    // As a QObject child the database lives as long as the editor and is deleted with it, so a
    // page has to return nothing but the editor.
    db->setParent(editor);
    editor->resize(720, 480);
    return editor;
}

QWidget* NewGeneratorOn(int tab)
{
    TIFDatabase* db = GalleryDatabase(false);
    auto* editor = Editor<TfmViewGenerator>(db);
    editor->NewObject(QStringLiteral("NEW_GENERATOR"), db);
    // This is 2^63 - 1, the largest signed 64-bit number: 19 digits, the longest positive value
    // the field has to show. It is entered after NewObject, so the preparation of the new object
    // cannot replace it.
    editor->edGenValue->setText(QStringLiteral("9223372036854775807"));
    // The tab is switched last, so that the DDL page is entered with the value already in place.
    editor->Pages->setCurrentIndex(tab);
    return editor;
}

// The name opens the editor on the exception; ShowStored then fills the controls from the same
// object.
QWidget* OpenedException()
{
    TIFDatabase* db = GalleryDatabase(false);
    auto* editor = Editor<TfmViewException>(db);
    editor->OpenObject(QStringLiteral("CUSTOMER_ON_HOLD"), db);
    ShowStored(editor, db, ifobException);
    return editor;
}

QWidget* NewBlobFilter(bool local)
{
    TIFDatabase* db = GalleryDatabase(local);
    auto* editor = Editor<TfmViewBlobFilter>(db);
    editor->NewObject(QStringLiteral("NEW_FILTER"), db);
    // The controls are filled directly after NewObject, as a user would do it. The stored
    // DESC_FILTER in the database is left alone.
    editor->edEntry->setText(QStringLiteral("convert_text"));
    editor->LibraryBox()->setText(QStringLiteral("filterlib"));
    editor->edFrom->setValue(-2);
    editor->edTo->setValue(1);
    return editor;
}

QWidget* OpenedBlobFilter()
{
    TIFDatabase* db = GalleryDatabase(false);
    auto* editor = Editor<TfmViewBlobFilter>(db);
    editor->OpenObject(QStringLiteral("DESC_FILTER"), db);
    ShowStored(editor, db, ifobBlobFilter);
    return editor;
}

// The editor serves just to word the question. The text is kept in a QString of its own, so the
// dialog needs neither the editor nor the database, and both are gone when this function returns.
QWidget* RestoreQuestion()
{
    TfmViewException editor;
    editor.AfterConstruction();
    editor.SetSkipConnectCheck(true);
    std::unique_ptr<TIFDatabase> db(GalleryDatabase(false));
    editor.NewObject(QString(), db.get());
    editor.RenameObject(QStringLiteral("CUSTOMER_ON_HOLD"));
    const QString text = editor.RestoreQuestion();
    return CreateMessageDialog(text, mtConfirmation, MsgButton(mbYes) | MsgButton(mbNo),
                               TfmDBObject::NeverRestoreText());
}

} // namespace

HARLOCK_GALLERY_PAGE("GeneratorEditor", "new", [] { return NewGeneratorOn(0); });
HARLOCK_GALLERY_PAGE("GeneratorEditor", "new-ddl-tab", [] { return NewGeneratorOn(3); });
HARLOCK_GALLERY_PAGE("ExceptionEditor", "opened", [] { return OpenedException(); });
HARLOCK_GALLERY_PAGE("BlobFilterEditor", "new-remote-host", [] { return NewBlobFilter(false); });
HARLOCK_GALLERY_PAGE("BlobFilterEditor", "new-local-host", [] { return NewBlobFilter(true); });
HARLOCK_GALLERY_PAGE("BlobFilterEditor", "existing", [] { return OpenedBlobFilter(); });
HARLOCK_GALLERY_PAGE("ObjectEditor", "restore-question", [] { return RestoreQuestion(); });
