// Gallery pages of the database properties dialog: the server's information, the settings
// and the attached users, as a Firebird 3 database reports them.
#include "Gallery.h"

#include "servers/DatabasePropertiesF.h"

#include "servers/SecondaryDBFilesFm.h"
#include "shell/TolvBaseF.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"
#include "widgets/vgrid/VerticalGrid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

using namespace harlock;

namespace {

// The page number indexes the pages array without a check, so it must be 0, 1 or 2.
QWidget* NewPropertiesDialog(int page)
{
    auto* dialog = CreateForm<TfmDatabaseProperties>();
    dialog->setWindowTitle(QStringLiteral("Database Properties - EMPLOYEE"));
    dialog->SetConnectedState(true, true);
    // The values are filled in by hand and passed to ShowInfo, so the dialog needs no connection.
    TDatabaseInfoValues info;
    info.Version = QStringLiteral("LI-V3.0.11.33703 Firebird 3.0");
    info.Implementation = QStringLiteral("60.1.1");
    info.FileName = QStringLiteral("/var/lib/firebird/data/employee.fdb");
    info.SiteName = QStringLiteral("dbserver");
    info.PageSize = 8192;
    info.Allocated = 412;
    info.CurrentMemory = 19663104;
    info.MaxMemory = 19878912;
    info.Marks = 12;
    info.Fetches = 5120;
    info.Reads = 318;
    info.Writes = 6;
    info.OdsMajor = 12;
    info.Dialect = 3;
    info.SweepInterval = 20000;
    info.Buffers = 2048;
    info.ForcedWrites = true;
    dialog->ShowInfo(info);
    dialog->gbEUA->hide();
    // Both rows are looked up by name, and a name that the grid does not have is skipped. The text
    // is the same as the entry selected in cbCharset below.
    for (const char* row : {"vgrDefaultCharset", "vgrDefaultCollation"})
        if (TcxVerticalGridRow* r = dialog->vgInfo->RowByName(QString::fromLatin1(row)))
            r->SetValue(QStringLiteral("UTF8"));
    dialog->cbCharset->addItems({QStringLiteral("NONE"), QStringLiteral("UTF8"), QStringLiteral("WIN1252")});
    // Index 1 is UTF8 in the list just added.
    dialog->cbCharset->setCurrentIndex(1);
    dialog->edDeltaFile->setText(QStringLiteral("/var/lib/firebird/data/employee.delta"));
    // Each user has exactly four texts, one per tree column, which the inner loop relies on. ANN
    // has an empty third text and an apostrophe in the fourth, so the page shows a gap and a quote
    // character.
    const char* const users[][4] = {{"SYSDBA", "Sql", "Server", "Administrator"}, {"ANN", "Ann", "", "O'Brien"}};
    for (const auto& user : users) {
        TcxTreeListNode* node = dialog->tlUsers->Add();
        for (int column = 0; column < 4; ++column)
            node->SetTexts(column, QString::fromUtf8(user[column]));
    }
    dialog->frmDesc->setPlainText(QStringLiteral("The sample database of the sales department."));
    // The order here gives the page numbers their meaning: 0 is info, 1 general and 2 users, as
    // the registrations below pass them.
    TTabSheet* pages[] = {dialog->tsInfo, dialog->tsGeneral, dialog->tsActiveUsers};
    dialog->SelectPage(pages[page]);
    return dialog;
}

} // namespace

HARLOCK_GALLERY_PAGE("DatabaseProperties", "info", [] { return NewPropertiesDialog(0); });
HARLOCK_GALLERY_PAGE("DatabaseProperties", "general", [] { return NewPropertiesDialog(1); });
HARLOCK_GALLERY_PAGE("DatabaseProperties", "users", [] { return NewPropertiesDialog(2); });
