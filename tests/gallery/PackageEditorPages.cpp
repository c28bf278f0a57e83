// Gallery pages of the package editor over an offline database holding one package.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPackages.h"
#include "objeditors/PackageViewF.h"
#include "sqleditor/EditFm.h"

#include <QTabWidget>

using namespace harlock;

namespace {

// Builds a package in memory, opens it by name in a package editor and then writes its texts into
// the editor's two text frames. The database is filled and marked as refreshed and unmodified
// before the editor sees it, so the order of these steps matters. Both pages run the same code,
// and the flag only decides whether the body tab is brought to the front.
QWidget* OpenedPackage(bool body)
{
    auto* db = CreateMetaObject<TIFDatabase>(nullptr);
    db->SetAlias("Employee");
    auto* packages = qobject_cast<TMetaCollection*>(db->GetObjectCollection(ifobPackage));
    auto* package = qobject_cast<TIFPackage*>(packages->Add());
    package->SetName("PKG_ORDERS");
    package->SetHeader(QStringLiteral("BEGIN\r\n  FUNCTION ORDER_TOTAL (PO_NUMBER CHAR(8)) RETURNS NUMERIC(15, 2);\r\n"
                                      "  PROCEDURE SHIP_ORDER (PO_NUMBER CHAR(8));\r\nEND"));
    package->SetBody(QStringLiteral(
        "BEGIN\r\n  FUNCTION ORDER_TOTAL (PO_NUMBER CHAR(8)) RETURNS NUMERIC(15, 2)\r\n  AS\r\n  BEGIN\r\n"
        "    RETURN (SELECT TOTAL_VALUE FROM SALES WHERE PO_NUMBER = :PO_NUMBER);\r\n  END\r\n\r\n"
        "  PROCEDURE SHIP_ORDER (PO_NUMBER CHAR(8))\r\n  AS\r\n  BEGIN\r\n"
        "    UPDATE SALES SET ORDER_STATUS = 'shipped' WHERE PO_NUMBER = :PO_NUMBER;\r\n  END\r\nEND"));
    package->SetRefreshed(true);
    // Comes after the name, header and body are set, so that the sample data does not count as
    // pending changes when the editor opens it.
    packages->ClearModifications(false);
    packages->SetRefreshed(true);
    db->ClearModifications(false);
    auto* editor = new TfmPackageView;
    editor->AfterConstruction();
    editor->SetSkipConnectCheck(true);
    // The database was created without a parent; from here the editor owns it, and it lives as
    // long as the window.
    db->setParent(editor);
    editor->resize(760, 520);
    editor->OpenObject(QStringLiteral("PKG_ORDERS"), db);
    // Offline, the opened copy has no source to read: the texts are shown as stored.
    editor->LockChangeHandlers();
    // Both texts come from the package built above, not from the copy the editor opened. The
    // handlers stay locked across both calls, so filling the frames is not handled as typing.
    editor->frmHeader->SetText(package->GetHeader());
    editor->frmBody->SetText(package->GetBody());
    editor->UnlockChangeHandlers();
    if (body)
        editor->Pages->setCurrentWidget(editor->tsBody);
    return editor;
}

} // namespace

HARLOCK_GALLERY_PAGE("PackageEditor", "header", [] { return OpenedPackage(false); });
HARLOCK_GALLERY_PAGE("PackageEditor", "body", [] { return OpenedPackage(true); });
