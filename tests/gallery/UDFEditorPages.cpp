// Gallery pages of the external function editor over an offline Firebird 3 database: a new
// function with the argument popup open, and an existing function with its signature locked.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBExternalItems.h"
#include "ibmodel/IBMeta.h"
#include "objeditors/UDFViewF.h"
#include "widgets/treelist/TreeList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

using namespace harlock;

namespace {

// Shows the external function editor in two states: a new function filled in through the editor's
// own controls, and a stored one loaded from a model object. Both start from an offline database,
// which becomes a child of the editor and is freed with it. The new function follows the steps a
// user would take, including the type popup; the stored one is built in the model first, marked as
// refreshed and unmodified, and then opened.
TIFDatabase* OfflineDatabase()
{
    auto* db = CreateMetaObject<TIFDatabase>(nullptr);
    db->SetAlias("Employee");
    db->SetServerIdentity(skFirebird, 3.0);
    db->SetIsArgOfColumnSupported(true);
    return db;
}

// Size 0 means the type has no length and leaves both length setters uncalled. Otherwise the same
// number serves as size and as character count, which fits one byte per character.
void AddArgument(TIFUDF* udf, int position, TIFFieldType type, int size, int mechanism, bool input = true)
{
    TIFArgument* argument = udf->Arguments()->Add();
    argument->SetPos(position);
    argument->SetIsInput(input);
    argument->SetMechanism(mechanism);
    argument->FieldData()->SetDataType(type);
    if (size) {
        argument->FieldData()->SetSize(size);
        argument->FieldData()->SetCharacterLen(size);
    }
}

QWidget* NewFunction()
{
    TIFDatabase* db = OfflineDatabase();
    auto* editor = new TfmViewUDF;
    editor->AfterConstruction();
    editor->SetSkipConnectCheck(true);
    db->setParent(editor);
    editor->resize(760, 560);
    editor->NewObject(QStringLiteral("STR_LEFT"), db);
    editor->edEntry->setText(QStringLiteral("str_left"));
    editor->LibraryBox()->setText(QStringLiteral("my_udf"));
    // Appends two arguments; the first is given a type below and the second keeps its defaults.
    for (int i = 0; i < 2; ++i)
        editor->aInsertExecute(TfmViewUDF::aaAppend);
    // The popup works on the focused row, so the focus comes first. InitPopup then loads the
    // controls, the next two lines change them, and CloseQuery(true) accepts the result: a C
    // string of length 80.
    editor->tlInput->SetFocusedNode(editor->tlInput->Items(0));
    editor->tlInputTypePropertiesInitPopup();
    // The type codes are stored with the entries as plain integers, hence the cast before the
    // lookup.
    editor->cbInput->setCurrentIndex(editor->cbInput->findData(int(ibftCString)));
    editor->edInpLen->setValue(80);
    editor->tlInputTypePropertiesCloseQuery(true);
    editor->ChooseOutputType(ibftCString);
    editor->edLen->setValue(80);
    // Comes after all the edits above, so the page opens without a pending change.
    editor->SetModifiedState(false);
    return editor;
}

QWidget* LockedFunction()
{
    TIFDatabase* db = OfflineDatabase();
    auto* functions = qobject_cast<TMetaCollection*>(db->GetObjectCollection(ifobUDF));
    auto* udf = qobject_cast<TIFUDF*>(functions->Add());
    udf->SetName("ADDDAY");
    udf->SetEntryPoint(QStringLiteral("addDay"));
    udf->SetLibName(QStringLiteral("fbudf"));
    // Position 0 with input false is the returned value; the two after it are the parameters.
    // Together they describe ADDDAY(timestamp, integer) giving a timestamp, with everything passed
    // by reference.
    AddArgument(udf, 0, ibftTimeStamp, 0, TIFArgument::mchByReference, false);
    AddArgument(udf, 1, ibftTimeStamp, 0, TIFArgument::mchByReference);
    AddArgument(udf, 2, ibftInteger, 0, TIFArgument::mchByReference);
    udf->SetRefreshed(true);
    // Clears the marks left by the setters above, first on the collection and then on the
    // database, so the function counts as stored and not as new.
    functions->ClearModifications(false);
    functions->SetRefreshed(true);
    db->ClearModifications(false);
    auto* editor = new TfmViewUDF;
    editor->AfterConstruction();
    editor->SetSkipConnectCheck(true);
    db->setParent(editor);
    editor->resize(760, 560);
    editor->OpenObject(QStringLiteral("ADDDAY"), db);
    // Offline, the opened copy has no source to read: the function is shown as stored.
    editor->LockChangeHandlers();
    editor->LoadFromObject(udf);
    editor->UnlockChangeHandlers();
    return editor;
}

} // namespace

HARLOCK_GALLERY_PAGE("UDFEditor", "argument-popup", [] { return NewFunction(); },
                     [](QWidget* window) {
                         auto* editor = static_cast<TfmViewUDF*>(window);
                         // The popup opens for the focused argument, so the first row is focused
                         // again before it is shown.
                         editor->tlInput->SetFocusedNode(editor->tlInput->Items(0));
                         editor->ShowTypePopup();
                     });
HARLOCK_GALLERY_PAGE("UDFEditor", "signature-locked", [] { return LockedFunction(); });
