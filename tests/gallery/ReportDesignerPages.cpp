// The Report Designer window with a two-band report, a selection and the inspector, and
// the modal report editor with "Edit Query" in its Edit menu.
#include "tests/gallery/Gallery.h"

#include "reports/BaseReportToolDm.h"
#include "reports/IBEditReportF.h"
#include "reports/designer/frxDesigner.h"
#include "reports/engine/frxDocument.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"

#include <QMenu>
#include <QMenuBar>
#include <QTimer>

using namespace harlock;

namespace {

// Feeds one XML report text to the design window and to the modal report editor, so that the same
// two bands can be seen in different states. A page first calls Install, which prepares the
// settings and the report windows once per process, then creates its window, hands over the report
// and only after that selects, switches or resizes. The editor page has a second callback that
// opens a menu on the finished window.
const char* const TwoBandReport = R"(<TfrxReport>
<TfrxDataPage Name="Data">
  <TfrxFIBQuery Name="RuvkQuery_1" UserName="Q" Tag="5" SQL.Text="select ID, NAME, CITY from CUSTOMERS" FieldAliases.Text="ID=ID&#13;&#10;NAME=NAME&#13;&#10;CITY=CITY"/>
</TfrxDataPage>
<TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
  <TfrxReportTitle Name="ReportTitle1" Height="36">
    <TfrxMemoView Name="Title" Width="718" Height="30" Text="Customers" Font.Height="-21" Font.Style="1" HAlign="haCenter"/>
  </TfrxReportTitle>
  <TfrxMasterData Name="MasterData1" Height="20" DataSet="RuvkQuery_1">
    <TfrxMemoView Name="Memo1" Width="80" Height="20" Text="[Q.&quot;ID&quot;]" Frame.Typ="15"/>
    <TfrxMemoView Name="Memo2" Left="80" Width="400" Height="20" Text="[Q.&quot;NAME&quot;]" Frame.Typ="15"/>
    <TfrxMemoView Name="Memo3" Left="480" Width="238" Height="20" Text="[Q.&quot;CITY&quot;]" Frame.Typ="15"/>
  </TfrxMasterData>
</TfrxReportPage></TfrxReport>)";

void Install()
{
    // The initialiser of the static runs once, so the pages can call Install freely. Settings made
    // earlier by another page are kept, because new ones are created only when there are none.
    static const bool installed = [] {
        if (!GetAppSettings())
            CreateAppSettings();
        InstallReportEditWindows();
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

HARLOCK_GALLERY_PAGE("ReportDesigner", "two bands, a selection and the inspector", [] {
    Install();
    auto* window = CreateForm<TdmIBReportTool>();
    window->DesignReport(TwoBandReport, {}, QStringLiteral("/home/user/reports/Customers.fr3"));
    // The lookup has to follow DesignReport, since Memo2 comes from the text loaded there.
    window->Designer()->Select({window->Report().FindObject(QStringLiteral("Memo2"))});
    window->resize(1100, 720);
    return window;
});

HARLOCK_GALLERY_PAGE("ReportDesigner", "data page", [] {
    Install();
    auto* window = CreateForm<TdmIBReportTool>();
    window->DesignReport(TwoBandReport, {}, {});
    window->Designer()->SetPageIndex(1);
    window->resize(1100, 720);
    return window;
});

HARLOCK_GALLERY_PAGE("ReportEditor", "Edit menu with Edit Query", [] {
    Install();
    struct THolder : QObject {
        TfrxReport Report;
    };
    auto* holder = new THolder;
    holder->Report.LoadFromBytes(TwoBandReport);
    auto* editor = new TfmIBEditReport;
    // As a child of the editor, the holder and the report inside it are deleted by the QWidget
    // base, after the editor's own destructor body has run.
    holder->setParent(editor);
    editor->SetReport(&holder->Report);
    editor->resize(1100, 760);
    return editor;
}, [](QWidget* window) {
    auto* editor = static_cast<TfmIBEditReport*>(window);
    QMenu* edit = editor->Designer()->miEdit;
    // popup returns at once, where exec would block, so the callback ends with the menu still
    // open.
    edit->popup(editor->mapToGlobal(editor->MenuBar()->geometry().bottomLeft() + QPoint(40, 0)));
});
