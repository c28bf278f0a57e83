/*
 * Hosts the report designer in a child window and carries out its file commands on one owned
 * report. The designer calls back for New, Open, Save, Save As, Preview and Close, and the window
 * decides what happens. New, Open and closing first pass through CheckSaved, which may run a save
 * and can stop the command. Two file flags decide whether a save writes straight to FFileName or
 * asks for a file. The report object stays the same for the window's whole life: loading replaces
 * its contents, and the designer is then given it again.
 */
#include "reports/BaseReportToolDm.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "reports/BaseEditReportF.h"
#include "reports/BaseReportViewerF.h"
#include "reports/designer/frxDesigner.h"
#include "reports/engine/frxDocument.h"
#include "settings/IBOptions.h"
#include "shell/CommonFunx.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Controls.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace harlock {

namespace {

QString ReportFilter()
{
    return Loc("sReportFiles", "Report Files") + QStringLiteral(" (*.fr3)");
}

// The last folder used for report files; before there is one, the report folder of the
// database (the window's, else the current one), where the wizard saves its files.
QString ReportFolder(TMetaDatabase* database)
{
    // The setting holds UTF-8 bytes, and a blank value counts as unset, so the database's folders
    // get their turn.
    if (TIBAppSettings* settings = GetAppSettings();
        settings && !settings->ReportDir.trimmed().isEmpty())
        return QString::fromUtf8(settings->ReportDir.trimmed());
    if (!database && ChildWindowHooks().GetCurrentDatabase)
        database = ChildWindowHooks().GetCurrentDatabase();
    // ReportLastDir is tried before ReportDir: with the first blank and the second "/srv/reports",
    // the result is "/srv/reports". Without a database, or with one of another class, the cast
    // gives null and the folder stays empty.
    if (auto* managed = qobject_cast<TManagerDatabase*>(database))
        for (const QByteArray& folder : {managed->ReportLastDir, managed->ReportDir})
            if (!folder.trimmed().isEmpty())
                return QString::fromUtf8(folder.trimmed());
    return {};
}

void SetReportFolder(const QString& file)
{
    if (TIBAppSettings* settings = GetAppSettings())
        settings->ReportDir = QFileInfo(file).absolutePath().toUtf8();
}

} // namespace

TdmBaseReportTool::TdmBaseReportTool(QWidget* parent) : TfmBaseChild(parent), frxRep(std::make_unique<TfrxReport>())
{
    setObjectName(QStringLiteral("dmBaseReportTool"));
    resize(1000, 720);
    bm = new TBarManager(this, QStringLiteral("bm"));
    auto* dock = new TBarDockControl(bm, this, QStringLiteral("dcTop"), dsTop);
    dock->setProperty(kFormFrameProperty, true);
    auto* box = Unpadded(new QVBoxLayout(ClientPanel()));
    box->setSpacing(0);
    // The dock goes to the top of the window's own layout where that is a box layout; otherwise it
    // is the first widget of the client panel, above the designer added below.
    if (auto* frame = qobject_cast<QBoxLayout*>(layout()))
        frame->insertWidget(0, dock);
    else
        box->addWidget(dock);
    frxDesigner = Named("paDesignerPanel", new TfrxDesigner(ClientPanel()));
    box->addWidget(frxDesigner, 1);
    // The designer's menus as the window's menu bar.
    FMenu = Named("mmDesigner", new QMenuBar(this));
    // The bar stays hidden because it only collects the designer's menus, which must all be in it
    // before they are merged into the window's bars.
    FMenu->hide();
    for (QMenu* menu : frxDesigner->Menus())
        FMenu->addMenu(menu);
    MergeMenuIntoBars(FMenu, bm, dock);

    frxDesigner->OnNew = [this] { NewReport(); };
    frxDesigner->OnOpen = [this] { OpenReport(); };
    frxDesigner->OnSave = [this] { SaveReport(); };
    frxDesigner->OnSaveAs = [this] { SaveReportAs(); };
    frxDesigner->OnPreview = [this] { PreviewReport(); };
    frxDesigner->OnClose = [this] { close(); };
    SetObjectName(Loc("sDesignReportCaption", "Report Designer"));
    // The document's change replaces a poll of its modified flag.
    connect(frxDesigner, &TfrxDesigner::ModifiedChanged, this, [this](bool) { UpdateModifiedState(); });
    UpdateCaption();
}

TdmBaseReportTool::~TdmBaseReportTool()
{
    // The members, frxRep among them, are destroyed before the base class deletes the child
    // widgets, so the designer has to let go of the report while it still exists.
    frxDesigner->SetReport(nullptr);
}

QString TdmBaseReportTool::GetStorageSection(int) const
{
    return QStringLiteral("ReportDesigner");
}

bool TdmBaseReportTool::IsModified() const
{
    return frxDesigner->Modified();
}

void TdmBaseReportTool::ModifiedChanged(bool modified)
{
    FLastModified = modified;
    if (WindowsManager())
        WindowsManager()->UpdateButtons();
}

void TdmBaseReportTool::UpdateCaption()
{
    QString caption = Loc("sDesignReportCaption", "Report Designer");
    if (!FFileName.isEmpty())
        caption += QStringLiteral(" - [%1]").arg(FFileName);
    setWindowTitle(caption);
    TfmBaseChild::UpdateCaption();
}

void TdmBaseReportTool::ShowDesigner()
{
    frxRep->Clear();
    // The cleared report has no page, so one with default settings is added before the designer
    // gets it. FFileName and the file flags are left to the callers.
    TfrxComponent* page = frxRep->Root().AddObject(QStringLiteral("TfrxReportPage"), QStringLiteral("Page1"));
    TfrxPageSettings().Apply(*page);
    frxRep->FileName.clear();
    frxDesigner->SetReport(frxRep.get());
    UpdateModifiedState();
}

void TdmBaseReportTool::ShowError(const QString& text, const QString& details)
{
    if (ReportToolDialogs().Error)
        ReportToolDialogs().Error(text, details);
    else
        ErrorMessage(text, details);
}

bool TdmBaseReportTool::CheckSaved()
{
    if (!frxDesigner->Modified())
        return true;
    // Yes counts as settled only when the save succeeds, so cancelling the save dialog also stops
    // the caller. No lets the caller go on with the changes still unsaved.
    switch (AskSaveReportChanges()) {
    case mrYes: return SaveReport();
    case mrNo: return true;
    default: return false;
    }
}

void TdmBaseReportTool::NewReport()
{
    if (!CheckSaved())
        return;
    // FFileChosen may stay true here, since SaveReport asks for a file as soon as either flag is
    // false.
    FFileName.clear();
    FHasFileName = false;
    ShowDesigner();
    UpdateCaption();
}

void TdmBaseReportTool::OpenReport()
{
    if (!CheckSaved())
        return;
    // Read after CheckSaved, because a Save As made there can change the remembered folder.
    const QString folder = ReportFolder(GetDatabase());
    const QString file = ReportToolDialogs().OpenFile
                             ? ReportToolDialogs().OpenFile(folder)
                             : QFileDialog::getOpenFileName(this, QStringLiteral("Open Report"), folder, ReportFilter());
    if (file.isEmpty()) {
        // The report stays; the next Save asks for a file.
        FHasFileName = false;
        return;
    }
    LoadReportFile(file);
}

bool TdmBaseReportTool::LoadReportFile(const QString& fileName)
{
    const QString text = QStringLiteral("Unable to load report from file '%1'.").arg(fileName);
    // The suffix is what follows the last dot, in either case: "sales.FR3" passes, while
    // "sales.txt" is refused before the file is read.
    if (QFileInfo(fileName).suffix().compare(QLatin1String("fr3"), Qt::CaseInsensitive) != 0) {
        ShowError(text, QStringLiteral("The report is in the old report format, which cannot be read."));
        return false;
    }
    // Read apart, so that a failure leaves the designed report and its file as they were.
    TfrxReport loaded;
    try {
        loaded.LoadFromFile(fileName);
    } catch (const Exception& e) {
        ShowError(text, e.Message());
        return false;
    }
    // The contents are copied into the existing report instead of replacing the object, so the
    // designer and holders of Report() keep a valid one.
    frxRep->LoadFromBytes(loaded.SaveToBytes());
    frxRep->FileName = fileName;
    SetReportFolder(fileName);
    FFileName = fileName;
    FHasFileName = true;
    FFileChosen = true;
    frxDesigner->SetReport(frxRep.get());
    UpdateCaption();
    UpdateModifiedState();
    return true;
}

void TdmBaseReportTool::DesignReport(const QByteArray& document, const QString& fileName, const QString& saveFileName)
{
    ShowDesigner();
    if (!document.isEmpty()) {
        try {
            frxRep->LoadFromBytes(document);
        } catch (const Exception& e) {
            ShowError(QStringLiteral("Unable to load report from file '%1'.").arg(fileName), e.Message());
        }
    }
    // The save file wins over the source: given "a.fr3" and "b.fr3", Save writes "b.fr3". Without
    // a save file the source name is used, and only when both are empty does the first save ask.
    FFileName = saveFileName.isEmpty() ? fileName : saveFileName;
    FHasFileName = !FFileName.isEmpty();
    FFileChosen = FHasFileName;
    frxRep->FileName = FFileName;
    frxDesigner->SetReport(frxRep.get());
    UpdateCaption();
}

bool TdmBaseReportTool::SaveTo(const QString& fileName)
{
    try {
        // mkpath creates missing parent folders and also succeeds when the folder exists. Throwing
        // here sends a failure through the same message as a failed write.
        if (const QString folder = QFileInfo(fileName).absolutePath(); !QDir().mkpath(folder))
            throw Exception(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
        frxRep->SaveToFile(fileName);
    } catch (const Exception& e) {
        ShowError(QStringLiteral("Unable to save report to file '%1'.").arg(fileName), e.Message());
        return false;
    }
    // Reached only after a successful write, so a failed save leaves the changes marked as
    // unsaved.
    frxDesigner->SetModified(false);
    return true;
}

bool TdmBaseReportTool::SaveReport()
{
    if (!FHasFileName || !FFileChosen)
        return SaveReportAs();
    return SaveTo(FFileName);
}

bool TdmBaseReportTool::SaveReportAs()
{
    const QString folder = ReportFolder(GetDatabase());
    // Only the bare name is proposed, and the dialog opens in the remembered folder:
    // "/a/sales.fr3" with the folder "/b" proposes "/b/sales.fr3".
    const QString proposed = FFileName.isEmpty() ? QString() : QFileInfo(FFileName).fileName();
    QString file = ReportToolDialogs().SaveFile
                       ? ReportToolDialogs().SaveFile(folder, proposed)
                       : QFileDialog::getSaveFileName(this, Loc("sSaveReportAs", "Save Report As"),
                                                      QDir(folder).filePath(proposed), ReportFilter());
    if (file.isEmpty())
        return false;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".fr3");
    // The new name is taken over only after the write succeeds, so a failed Save As leaves the
    // report tied to its earlier file.
    if (!SaveTo(file))
        return false;
    FFileName = file;
    frxRep->FileName = file;
    FHasFileName = true;
    FFileChosen = true;
    SetReportFolder(file);
    UpdateCaption();
    return true;
}

void TdmBaseReportTool::PreviewReport()
{
    // The report's queries run on the current database when the window has none.
    TMetaDatabase* database = GetDatabase();
    if (!database && ChildWindowHooks().GetCurrentDatabase)
        database = ChildWindowHooks().GetCurrentDatabase();
    ShowReportViewer(frxRep.get(), nullptr, database, this);
}

bool TdmBaseReportTool::FormCloseQuery()
{
    FDesignerCanClose = CheckSaved();
    return FDesignerCanClose;
}

TdmBaseReportTool* ShowReportDesigner()
{
    if (auto* open = FindOpenFormByClass<TdmBaseReportTool>()) {
        if (open->isMinimized())
            open->showNormal();
        open->raise();
        open->activateWindow();
        return open;
    }
    const TFormCreator* creator = FindFormCreator(creators::kCreateReportTool);
    if (!creator || !*creator)
        return nullptr;
    auto* window = qobject_cast<TdmBaseReportTool*>((*creator)(nullptr));
    if (!window)
        return nullptr;
    // The constructor gives the designer no report, so the empty page is set up before the window
    // is shown.
    window->ShowDesigner();
    if (WindowsManager() && WindowsManager()->Host())
        WindowsManager()->Host()->ShowChild(window);
    else
        window->show();
    if (WindowsManager())
        WindowsManager()->AddWindow(window);
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace harlock
