// Gallery pages of the object editor base: a small editor on each of its tabs.
#include "tests/gallery/Gallery.h"

#include "metamodel/core/MetaDatabases.h"
#include "objeditors/BaseDBObjectF.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

using namespace harlock;

namespace {

// Gives the object editor base fixed generator data to show and opens it on a chosen tab. The
// subclass answers the base's virtual calls with constant texts and holds a database object that
// has just an alias. EditorOn relies on order: construction is completed and the connection check
// turned off before OpenObject, and the tab is picked once the object is open.
class TGalleryEditor : public TfmBaseDBObject {
public:
    TGalleryEditor()
    {
        FDatabase.SetAlias("Employee");
        resize(720, 480);
    }
    TBarManager* GetToolbars() const override { return nullptr; }
    int32_t GetObjectKind() const override { return 38; }
    QString GetKindCaption() const override { return QStringLiteral("Generator"); }
    QString GetDDLText() const override
    {
        return QStringLiteral("CREATE GENERATOR EMP_NO_GEN;\r\nALTER GENERATOR EMP_NO_GEN RESTART WITH 145;\r\n\r\n"
                              "COMMENT ON GENERATOR EMP_NO_GEN IS 'Employee numbers';");
    }
    QString GetStoredDescription() override { return QStringLiteral("Employee numbers\nfor SET_EMP_NO"); }
    // Takes the name from the base, so it shows the one passed to OpenObject.
    void LoadObjectState() override { edName->setText(GetObjectName()); }
    TManagerDatabase FDatabase;
};

QWidget* EditorOn(int tab)
{
    auto* editor = new TGalleryEditor;
    editor->AfterConstruction();
    editor->SetSkipConnectCheck(true);
    editor->OpenObject(QStringLiteral("EMP_NO_GEN"), &editor->FDatabase);
    // A plain tab index, so it depends on the order of the tabs in the base; the entries below use
    // 0, 2 and 3.
    editor->Pages->setCurrentIndex(tab);
    return editor;
}

} // namespace

HARLOCK_GALLERY_PAGE("ObjectEditorBase", "object-tab", [] { return EditorOn(0); });
HARLOCK_GALLERY_PAGE("ObjectEditorBase", "description-tab", [] { return EditorOn(2); });
HARLOCK_GALLERY_PAGE("ObjectEditorBase", "ddl-tab", [] { return EditorOn(3); });
