// Gallery page of the collation editor over an offline Firebird 3 database: an ICU
// collation with its special attributes on.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBCollations.h"
#include "ibmodel/IBMeta.h"
#include "objeditors/ViewCollationF.h"

#include <QComboBox>

using namespace harlock;

namespace {

// Opens the collation editor on a database that exists only in memory and is filled by hand. The
// database class answers the two version questions with a fixed yes, and the collection is
// stocked, cleared of modifications and marked as refreshed before the editor sees it. The
// collation is opened by name first; then the character set combo gets its entries, and the object
// is loaded into the controls with those entries in place.
class TGalleryDatabase : public TIFDatabase {
public:
    explicit TGalleryDatabase(TCollection* collection) : TIFDatabase(collection) {}
    bool IsFirebird25Capable() override { return true; }
    bool IsFirebird3Capable() override { return true; }
};

TIFCollation* AddCollation(TMetaCollection* collations, const char* name, int charset, int id)
{
    // The cast gives null for a collection of another kind, and the result is used untested, so
    // collations must be the ifobCollation collection.
    auto* collation = qobject_cast<TIFCollation*>(collations->Add());
    collation->SetName(name);
    collation->SetCharsetID(charset);
    collation->SetCollationID(id);
    collation->SetRefreshed(true);
    return collation;
}

QWidget* OpenedCollation()
{
    auto* db = CreateMetaObject<TGalleryDatabase>(nullptr);
    db->SetAlias("Employee");
    db->SetServerIdentity(skFirebird, 3.0);
    auto* collations = qobject_cast<TMetaCollection*>(db->GetObjectCollection(ifobCollation));
    AddCollation(collations, "UTF8", 4, 0);
    AddCollation(collations, "UCS_BASIC", 4, 1);
    AddCollation(collations, "UNICODE", 4, 2);
    AddCollation(collations, "UNICODE_CI", 4, 3);
    TIFCollation* edited = AddCollation(collations, "DE_DE_CI_NUM", 4, 126);
    edited->SetIsExternal(false);
    edited->SetBase(QStringLiteral("UNICODE"));
    edited->SetCaseInsensitive(true);
    edited->SetAccentInsensitive(false);
    edited->SetSpecificAttributes(
        QStringLiteral("LOCALE=de_DE;ICU-VERSION=default;NUMERIC-SORT=1;MULTI-LEVEL=0"));
    collations->ClearModifications(false);
    collations->SetRefreshed(true);
    db->ClearModifications(false);
    auto* editor = new TfmViewCollation;
    editor->AfterConstruction();
    editor->SetSkipConnectCheck(true);
    // The database was created without a parent; from here on the editor owns it and deletes it
    // with itself.
    db->setParent(editor);
    editor->resize(720, 620);
    editor->OpenObject(QStringLiteral("DE_DE_CI_NUM"), db);
    // Offline there are no character sets to read: the few the page needs.
    editor->BeginLoad();
    editor->cbCharset->clear();
    // The id is stored as the item's data. UTF8 carries 4, the number that AddCollation gave the
    // edited collation as its character set.
    for (const auto& [name, id] :
         {std::pair{"ISO8859_1", 21}, {"NONE", 0}, {"UTF8", 4}, {"WIN1252", 53}})
        editor->cbCharset->addItem(QString::fromLatin1(name), id);
    editor->LoadFromObject(edited);
    editor->EndLoad();
    editor->Pages->setCurrentWidget(editor->tsObject);
    return editor;
}

} // namespace

HARLOCK_GALLERY_PAGE("CollationEditor", "special attributes", [] { return OpenedCollation(); });
