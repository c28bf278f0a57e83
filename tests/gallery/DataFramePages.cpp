// Gallery pages of the data grid frame: table and card views, a detail level,
// the toolbars and the data menu, the record form, the BLOB page, the column
// summary dialog and the Create Grid Level wizard's pages, over memory datasets.
#include "tests/gallery/Gallery.h"

#include "dataview/editors/ArrayPopupEdit.h"
#include "dataview/results/ParamsWarning.h"
#include "dataview/results/ResultsFm.h"
#include "ibmodel/IBGlobal.h"
#include "widgets/navbar/NavBar.h"
#include <QHBoxLayout>
#include "dataview/grid/BaseAddGridLevelF.h"
#include "dataview/grid/BaseDataFm.h"
#include "dataview/grid/GridSummaryF.h"
#include "metamodel/core/MetaDatabases.h"
#include "platform/db/Fields.h"
#include "platform/db/MemData.h"
#include "shell/TolvBaseF.h"
#include "widgets/bars/BarManager.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include <QComboBox>
#include <QDate>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

using namespace harlock;

namespace {

// The frame over two memory tables: CUSTOMERS and their ORDERS.
class TGalleryDataFrame : public TBaseDataFrame {
public:
    // The order of the AddField calls fixes the column positions, and DoOpenDataSet fills its rows
    // by position, so a field added here needs a value at the same place there. NOTES comes last
    // because it is optional.
    explicit TGalleryDataFrame(bool withNotes = false)
    {
        Data.AddField(QStringLiteral("ID"), ftInteger);
        Data.AddField(QStringLiteral("NAME"), ftString, 30);
        Data.AddField(QStringLiteral("BORN"), ftDate);
        Data.AddField(QStringLiteral("ACTIVE"), ftBoolean);
        if (withNotes)
            Data.AddField(QStringLiteral("NOTES"), ftBlob);
        resize(760, 420);
    }
    // DestroyData runs here rather than in the base destructor because Data is still alive at this
    // point and virtual calls still reach this class, for example FreeLevelDataSet. Once this body
    // ends, Data is destroyed and the overrides are out of reach.
    ~TGalleryDataFrame() override { DestroyData(); }
    TdxMemData Data;

protected:
    // The method is const but has to hand out a dataset that callers can move and edit, hence the
    // const_cast.
    TDataSet* GetDataSet() const override { return const_cast<TdxMemData*>(&Data); }
    // Rows are added only to the main table and only while it is empty, so running the query again
    // does not double them. A detail dataset passed in is just opened.
    void DoOpenDataSet(TDataSet* ds) override
    {
        ds->Open();
        if (ds == &Data && Data.IsEmpty())
            for (int i = 1; i <= 40; ++i) {
                // The leading null fills a slot that lies before ID in each record. Row 3 gets
                // 1963-04-04 and ACTIVE false; row 4 gets a null BORN, as 4 % 4 is 0, and ACTIVE
                // true. The day is at most 27, so the date is valid in every month.
                QVariantList row{QVariant(), i, QStringLiteral("Customer %1").arg(i),
                                 i % 4 == 0 ? QVariant()
                                            : QVariant(QDate(1960 + i, 1 + i % 12, 1 + i % 27)),
                                 i % 3 != 0};
                // The field count includes the slot before ID, so it is 5 without NOTES and 6 with
                // it. Adding another fixed field above means raising this limit too.
                if (Data.FieldCount() > 5)
                    row << QByteArray("Called on Monday.\nWants the spring catalogue.\n");
                Data.AppendRecord(row);
            }
        Data.First();
    }
    void ExecuteQuery(TDataSet* ds) override { DoOpenDataSet(ds); }
    void OpenTableQuery(bool) override {}
    void ApplySorting() override {}
    // The SQL argument is ignored. All six orders belong to customer 1, dated the 3rd of January
    // to June 2024 with amounts from 12.5 to 75, so only the first customer has detail rows to
    // show.
    TDataSet* CreateLevelDataSet(const QString&) override
    {
        auto* ds = new TdxMemData(this);
        ds->AddField(QStringLiteral("CUSTOMER_ID"), ftInteger);
        ds->AddField(QStringLiteral("ORDERED"), ftDate);
        ds->AddField(QStringLiteral("AMOUNT"), ftFloat);
        ds->Open();
        for (int i = 1; i <= 6; ++i)
            ds->AppendRecord({QVariant(), 1, QDate(2024, i, 3), i * 12.5});
        return ds;
    }
    // Counterpart of CreateLevelDataSet. The dataset is also a child of the frame, and deleting it
    // here takes it off the frame's list of children, so it is not deleted twice.
    void FreeLevelDataSet(TDataSet* ds) override { delete ds; }
    QString GetTableKeyFields(const QString&) override { return QStringLiteral("ID"); }
    // The keys must match the names given to AddField. NOTES is listed even when the frame was
    // built without that field.
    QHash<QString, QString> GetFieldTypeTexts() override
    {
        return {{QStringLiteral("ID"), QStringLiteral("INTEGER")},
                {QStringLiteral("NAME"), QStringLiteral("VARCHAR(30)")},
                {QStringLiteral("BORN"), QStringLiteral("DATE")},
                {QStringLiteral("ACTIVE"), QStringLiteral("BOOLEAN")},
                {QStringLiteral("NOTES"), QStringLiteral("BLOB SUB_TYPE 1")}};
    }
    void SetMasterSource(TDataSet*, TDataSource*) override {}
    // The query text is only stored and returned; nothing here parses it, so the rows shown are
    // the same whatever it says.
    QString GetSQLText(TDataSet*) override { return FSql; }
    void SetSQLText(TDataSet*, const QString& text) override { FSql = text; }
    bool InTransaction() override { return false; }
    int GetRowsAffected() override { return 0; }
    // Must stay equal to the number of rows that DoOpenDataSet appends.
    int GetRecordCount() override { return 40; }

private:
    QString FSql;
};

// Builds a frame with no parent, so whoever receives it has to own it. The view options are set
// before OpenQuery, while the frame has no data yet.
TGalleryDataFrame* MakeFrame(bool withNotes = false)
{
    auto* frame = new TGalleryDataFrame(withNotes);
    frame->SetSQL(QStringLiteral("select * from CUSTOMERS"));
    frame->ViewOptions.StripyGrid = true;
    frame->OpenQuery();
    return frame;
}

HARLOCK_GALLERY_PAGE("DataFrame", "table", [] { return MakeFrame(); });

HARLOCK_GALLERY_PAGE("DataFrame", "card", [] {
    TGalleryDataFrame* frame = MakeFrame();
    // One switch on the root level replaces the table view that the previous page shows.
    frame->SwitchLevelView(frame->RootView()->Level());
    return frame;
});

HARLOCK_GALLERY_PAGE(
    "DataFrame", "detail-level",
    [] {
        TGalleryDataFrame* frame = MakeFrame();
        TAddLevelResult level;
        level.Caption = QStringLiteral("ORDERS");
        level.TableName = QStringLiteral("ORDERS");
        // The master's ID is matched with the detail's CUSTOMER_ID, the first field that
        // CreateLevelDataSet defines.
        level.MasterFields = QStringLiteral("ID");
        level.DetailFields = QStringLiteral("CUSTOMER_ID");
        level.ParentLevel = frame->RootView()->Level();
        frame->AddLevel(level);
        return frame;
    },
    [](QWidget* w) {
        // The cast relies on the first lambda returning a TGalleryDataFrame.
        auto* frame = static_cast<TGalleryDataFrame*>(w);
        // Only a table view has master rows to expand, so any other view is left alone. Record 0
        // is customer 1, the one customer that has orders.
        if (auto* table = qobject_cast<TGridTableView*>(frame->RootView()))
            table->SetMasterRowExpanded(0, true);
    });

// A table editor's frame with its toolbars docked in a host's bar manager.
QWidget* MakeBarsHost(bool withNotes)
{
    // Everything below is created under this host, so deleting the host also deletes the manager,
    // the layout and the frame.
    auto* host = new QWidget;
    host->resize(780, 460);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* manager = new TBarManager(host, QStringLiteral("BarManager"));
    auto* frame = new TGalleryDataFrame(withNotes);
    frame->setObjectName(QStringLiteral("DataFrame"));
    layout->addWidget(frame);
    // The host kind and the table name are given before the bars are attached and the query is
    // opened, so both of those steps run on a frame that already knows it edits CUSTOMERS.
    frame->SetHost(hkTableEditor, nullptr);
    frame->SetTableName(QStringLiteral("CUSTOMERS"));
    frame->ViewOptions.StripyGrid = true;
    frame->AttachBars(manager);
    frame->SetSQL(QStringLiteral("select * from CUSTOMERS"));
    frame->OpenQuery();
    return host;
}

// TGalleryDataFrame has no Q_OBJECT, so findChild matches on the meta-object it inherits and would
// accept another frame of that base. This works because MakeBarsHost puts a single frame in the
// host.
TGalleryDataFrame* FrameOf(QWidget* host)
{
    return host->findChild<TGalleryDataFrame*>();
}

HARLOCK_GALLERY_PAGE("DataFrame", "toolbars", [] { return MakeBarsHost(false); });

HARLOCK_GALLERY_PAGE(
    "DataFrame", "data-menu", [] { return MakeBarsHost(false); },
    [](QWidget* host) {
        TGalleryDataFrame* frame = FrameOf(host);
        // Indexes start at 0 and ApplySorting does nothing, so this is Customer 3.
        frame->RootView()->SetFocusedRecordIndex(2);
        frame->RootView()->SetFocusedColumn(
            frame->RootView()->ColumnByFieldName(QStringLiteral("NAME")));
        // The menu opens at a screen position, so the offset inside the frame is converted first.
        frame->DataMenu()->Popup(frame->mapToGlobal(QPoint(160, 120)));
    });

HARLOCK_GALLERY_PAGE(
    "DataFrame", "record-form", [] { return MakeBarsHost(false); },
    [](QWidget* host) {
        TGalleryDataFrame* frame = FrameOf(host);
        // Index 3 is Customer 4, whose BORN is null, so the form also shows an empty date.
        frame->RootView()->SetFocusedRecordIndex(3);
        frame->SetActivePage(TBaseDataFrame::fpForm);
    });

// The page needs the variant with notes, since RequestBlobView asks for a field that exists only
// there.
HARLOCK_GALLERY_PAGE(
    "DataFrame", "blob-page", [] { return MakeBarsHost(true); },
    [](QWidget* host) {
        TGalleryDataFrame* frame = FrameOf(host);
        frame->RootView()->SetFocusedRecordIndex(0);
        frame->RequestBlobView(QStringLiteral("NOTES"));
    });

HARLOCK_GALLERY_PAGE(
    "DataFrame", "print-page", [] { return MakeBarsHost(false); },
    [](QWidget* host) { FrameOf(host)->SetActivePage(TBaseDataFrame::fpPrint); });

// Without a bar manager (the SQL editor's results): the print page's own toolbar.
HARLOCK_GALLERY_PAGE(
    "DataFrame", "print-page-own-bar",
    [] {
        TGalleryDataFrame* frame = MakeFrame();
        frame->resize(780, 460);
        return frame;
    },
    [](QWidget* w) { static_cast<TGalleryDataFrame*>(w)->SetActivePage(TBaseDataFrame::fpPrint); });

HARLOCK_GALLERY_PAGE("DataFrame", "summary-dialog", [] {
    // The dialog works on this frame's view, so the frame is static and outlives it. It is created
    // once and used again if the page is rebuilt.
    static TGalleryDataFrame* frame = MakeFrame();
    auto* dialog = new TfmGridSummary(frame->RootView());
    dialog->FocusColumn(frame->RootView()->ColumnByFieldName(QStringLiteral("BORN")));
    return dialog;
});

// The wizard over a frame's grid, with a fixed table list.
class TGalleryAddGridLevel : public TfmBaseAddGridLevel {
protected:
    void ApplyForeignKey(const QString&) override {}
    // Supplies the names directly, so the wizard's table page has a list without querying a
    // database.
    void FillTableList() override
    {
        cbDetailTable->addItems({QStringLiteral("ORDERS"), QStringLiteral("NOTES")});
    }
    void FillDetailFieldsFromQuery(const QString&) override {}
    void AddForeignKeyItems(const QString&, const QString&) override {}
    void CheckParamQuery(const QString&) override {}
    QStringList GetTableColumns(const QString&) override
    {
        // These are the same columns that CreateLevelDataSet builds for ORDERS; keep the two in
        // step.
        return {QStringLiteral("CUSTOMER_ID"), QStringLiteral("ORDERED"), QStringLiteral("AMOUNT")};
    }
    bool TableExists(const QString&) override { return false; }
};

// The step equals the number of Next calls made: 0 leaves the first page open, 3 walks to the
// last. Each page is reached by filling in the ones before it, as a user would.
QWidget* MakeWizard(int step)
{
    // The wizard is given pointers to these objects, so they are static and remain valid after
    // this function returns. All wizard pages share them.
    static TGalleryDataFrame* frame = MakeFrame();
    static std::vector<TLevelInfo> infos;
    static TManagerDatabase database;
    auto* w = CreateForm<TGalleryAddGridLevel>();
    w->Setup(&database, frame->Grid()->RootLevel(), frame->RootView()->Level(), &infos);
    if (step == 0)
        return w;
    w->Next();
    if (step == 1)
        return w;
    // The table has to be chosen while the table page is current, before Next moves on to binding
    // its fields.
    w->SetTableName(QStringLiteral("ORDERS"));
    w->Next();
    // The link is added before the step 2 return, so the bind-fields page already shows one pair
    // and the finish page is reached with a link in place.
    w->AddLink(QStringLiteral("ID"), QStringLiteral("CUSTOMER_ID"));
    if (step == 2)
        return w;
    w->Next();
    return w;
}

HARLOCK_GALLERY_PAGE("AddGridLevel", "begin", [] { return MakeWizard(0); });
HARLOCK_GALLERY_PAGE("AddGridLevel", "table", [] { return MakeWizard(1); });
HARLOCK_GALLERY_PAGE("AddGridLevel", "bind-fields", [] { return MakeWizard(2); });
HARLOCK_GALLERY_PAGE("AddGridLevel", "finish", [] { return MakeWizard(3); });

} // namespace

// ---------------------------------------------------------------- array popup

namespace {

QWidget* MakeArrayPopup(bool readOnly)
{
    // The popup is built on a pointer to its properties, so they must outlive it. There is one
    // object per mode, so opening the read-only page does not change an edit popup that is still
    // on screen.
    static TcxArrayPopupEditProperties properties[2];
    TcxArrayPopupEditProperties& p = properties[readOnly ? 1 : 0];
    TVariantArray a;
    // The bounds are inclusive and need not start at 0: 1 to 2 by 0 to 1 gives 2 x 2 elements,
    // which is why there are four values.
    a.Bounds = {{1, 2}, {0, 1}};
    a.Values = {10, 11, 20, 21};
    p.Dimensions().SetElementType(ftInteger);
    p.Dimensions().SetValues(QVariant::fromValue(a));
    p.ReadOnly = readOnly;
    auto* popup = new TcxArrayPopupEdit(&p);
    popup->Popup(QPoint(40, 40));
    return popup;
}

} // namespace

HARLOCK_GALLERY_PAGE("ArrayPopup", "edit", [] { return MakeArrayPopup(false); });
HARLOCK_GALLERY_PAGE("ArrayPopup", "read-only", [] { return MakeArrayPopup(true); });

// ---------------------------------------------------------------- results pane, dependents

namespace {

class TGalleryResultsHost : public QWidget, public IResultsHost {
public:
    int GetToolbarInsertIndex() const override { return 0; }
    TBar* GetToolbar() const override { return Toolbar; }
    void PrepareResultsPage() override {}
    void TransactionEnded(bool) override {}
    void ShowResultsText(const QString&) override {}
    void ActivateResults(int) override {}
    void RefreshResultsHost() override {}
    bool CanImportResults() const override { return true; }
    // The class has no Q_OBJECT or Q_INTERFACES, so this override is what lets qobject_cast find
    // the interface. The static_cast matters: the result travels as void*, and the IResultsHost
    // part lies at another address than the QWidget part.
    void* qt_metacast(const char* name) override
    {
        if (name && (qstrcmp(name, IResultsHost_iid) == 0 || qstrcmp(name, IBarControllerInterface_iid) == 0))
            return static_cast<IResultsHost*>(this);
        return QWidget::qt_metacast(name);
    }
    // Null until MakeResultsPane creates the bar; GetToolbar returns it as it is.
    TBar* Toolbar = nullptr;
};

QWidget* MakeResultsPane()
{
    auto* host = new TGalleryResultsHost;
    host->resize(620, 360);
    auto* layout = new QVBoxLayout(host);
    auto* manager = new TBarManager(host);
    auto* dock = new TBarDockControl(manager, host, QStringLiteral("dcTop"), dsTop);
    layout->addWidget(dock);
    // The toolbar is stored before CreateResultsPane receives the host, so GetToolbar already has
    // a bar to return.
    host->Toolbar = manager->AddBar(QStringLiteral("ToolBar"), QStringLiteral("Tool Bar"), dock);
    auto* row = new QHBoxLayout;
    auto* navBar = new TNavBar(host);
    navBar->setFixedWidth(180);
    row->addWidget(navBar);
    auto* panel = new QWidget(host);
    // Giving the layout its parent installs it on the panel, which then owns it; no variable is
    // needed.
    new QVBoxLayout(panel);
    row->addWidget(panel, 1);
    layout->addLayout(row, 1);
    // CreateResultsPane sets this pointer through its argument, and it is used straight
    // afterwards.
    TResultsFrame* frame = nullptr;
    CreateResultsPane(frame, host, panel, navBar, manager);
    frame->SetResultsGroupVisible(true);
    return host;
}

QWidget* MakeParamsWarning()
{
    auto* dialog = CreateForm<TfmParamsWarning>();
    // The first three entries form a loop, P_A to P_B to P_C and back to P_A, so the dialog has to
    // show a chain that returns to its start. The last entry adds a trigger as a second branch
    // under P_B.
    dialog->FillDependents(QStringLiteral("P_A"),
                           {{QStringLiteral("P_A"), QStringLiteral("P_B"), ifobProcedure},
                            {QStringLiteral("P_B"), QStringLiteral("P_C"), ifobProcedure},
                            {QStringLiteral("P_C"), QStringLiteral("P_A"), ifobProcedure},
                            {QStringLiteral("P_B"), QStringLiteral("T_LOG_BI"), ifobTrigger}});
    return dialog;
}

} // namespace

HARLOCK_GALLERY_PAGE("ResultsPane", "data-management", [] { return MakeResultsPane(); });
HARLOCK_GALLERY_PAGE("ParamsWarning", "chain-with-cycle", [] { return MakeParamsWarning(); });
