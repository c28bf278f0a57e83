/*
 * Drives the export wizard's pages and hands the chosen source to a worker thread. SetupSource
 * copies a control or data set into memory or opens a statement on the database, and TakeDataSet
 * passes the result to the export engine while the wizard keeps ownership. The engine holds the
 * shared state (format, file name, ExportedFields), which the radios, the name edit and the two
 * field lists write to and are refilled from. The pages must be built before the controls are
 * loaded, and the source members set before SetupSource runs. Next and Run settle what happens to
 * an existing file before the base class carries on.
 */
#include "dataio/export/DataExportF.h"

#include "dataio/export/ExportProgressFm.h"
#include "dataio/export/ExportXLSPage.h"
#include "exportkit/Halvane4XLS.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBMeta.h"
#include "platform/Registry.h"
#include "platform/db/FIBDataSet.h"
#include "platform/db/MemData.h"
#include "servers/BaseServer.h"
#include "shell/CommonFunx.h"
#include "shell/ExportViewSources.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"
#include "widgets/grid/Grid.h"
#include "widgets/grid/GridExport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace harlock {

namespace {

// The format choice in radio order; the index maps to the engine's type by the base rule.
const char* const kFormatCaptions[] = {
    "MS Excel 97-2003", "MS Access", "MS Word 97-2003", "RTF",   "HTML",  "PDF",
    "Text file",        "CSV file",  "DIF file",        "SYLK file", "LaTeX", "XML",
    "DBF",              "MS Excel",  "MS Word",         "ODF Spreadsheets", "ODF Text",
};
// 17 captions at present. The count bounds the radio ids as well as the index read back from the
// registry, so a new caption needs a matching engine type at the same place in the order.
constexpr int kFormatCount = int(std::size(kFormatCaptions));

// Reads back the data set index that FillFieldList stored in the item, not the row in the list; a
// null item gives -1.
int FieldIndexOf(const QListWidgetItem* item)
{
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

// The name with its last extension replaced by "." and ext.
QString ChangeFileExt(const QString& fileName, const QString& ext)
{
    // A dot counts as the start of an extension only after the last slash. In "/data.v2/report"
    // the dot is at 5 and the slash at 8, so the base stays whole and "xls" gives
    // "/data.v2/report.xls"; "a.b.csv" becomes "a.b.xls".
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > slash ? fileName.left(dot) : fileName;
    return ext.isEmpty() ? base : base + QLatin1Char('.') + ext;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The worker

TDataExportThread::TDataExportThread(TfmDataExport* wizard, TExportProgressFrame* frame)
    : TExportDataThread(wizard, frame), FParams(wizard->OpenAsIs || wizard->TableName.isEmpty() ? wizard->Params
                                                                                                 : TExportQueryParams())
{
}

// Runs for the worker's own data set. FParams was copied when the thread was built and is empty
// for a table source unless OpenAsIs is set, so a generated table SELECT goes straight to the
// base.
void TDataExportThread::OpenSource(TDataSet* dataSet, int value)
{
    auto* fib = qobject_cast<TpFIBDataSet*>(dataSet);
    // The statement is prepared before its parameters are looked up. A name the statement does not
    // contain is skipped, so the caller may hand over more values than the SQL uses.
    if (fib && !FParams.isEmpty()) {
        fib->Prepare();
        for (const auto& [name, param] : FParams)
            if (TFIBXSQLVAR* var = fib->FindParam(name))
                var->SetValue(param);
    }
    TExportDataThread::OpenSource(dataSet, value);
}

// ---------------------------------------------------------------------------------------
// The wizard

TfmDataExport::TfmDataExport(QWidget* parent) : TfmCustomExport(parent)
{
    setObjectName(QStringLiteral("fmDataExport"));
    setWindowTitle(QStringLiteral("Export Data Wizard"));
    // The XLS page lists the workbook's fields under their labels and offers charts; its
    // column lists show the labels while the items keep field names.
    XLSPage->XLSFields = [this](QStringList& names, QStringList& captions) {
        TDataSet* dataSet = GetEngine()->DataSet;
        names = XLSFieldList;
        // A name without a field still adds a caption, which keeps the two lists parallel by
        // index.
        for (const QString& name : XLSFieldList) {
            TField* field = dataSet ? dataSet->FindField(name) : nullptr;
            captions << (field ? field->DisplayLabel() : name);
        }
    };
    XLSPage->FieldNameOfLabel = [this](const QString& label) { return FieldNameOfLabel(label); };
    XLSPage->LabelOfFieldName = [this](const QString& name) { return LabelOfFieldName(name); };
    XLSPage->OffersCharts = true;
    // The order matters: SetIsQueryResult uses the buttons made by CreateHeaderFooterButtons, and
    // LoadControlsFromEngine sets the radios, the name edit and the captions box without testing
    // the latter two for null.
    CreateBeginPage();
    CreateFieldsPage();
    CreateHeaderFooterButtons();
    SetPageComment(PageIndexOf(tsFormats), QStringLiteral("Adjust formats for exported data if necessary"));
    SetPageComment(PageIndexOf(tsHeaderFooter), QStringLiteral("Define headers and footers for the result files"));
    SetPageComment(PageIndexOf(tsOptions), QStringLiteral("Specify common export options"));
    SetPageComment(PageIndexOf(tsFinish), QStringLiteral("Click \"Run\" to start export process"));
    SetIsQueryResult(false);
    // With false the format comes from the registry, so the focus below lands on the radio of the
    // last used format.
    LoadControlsFromEngine(false);
    if (QAbstractButton* first = rgExportType->button(ExportFormatIndex()))
        first->setFocus();
}

TfmDataExport::~TfmDataExport()
{
    // An exception leaving a destructor would end the program, so registry errors must stop here.
    try {
        TRegistry registry;
        if (registry.OpenKey(FormatIndexKey(), true))
            registry.WriteInteger(QStringLiteral("FormatIndex"), ExportFormatIndex());
    } catch (const std::exception&) {
        // A registry that cannot be written keeps the last choice.
    }
    // FOwnedDataSet deletes the data set after this body, so the engine has to let go of it first.
    GetEngine()->DataSet = nullptr;
}

// The choice is kept under the tools key of the current server kind, so kinds with different keys
// remember their formats separately. Without a server the key is just "\DataExport".
QString TfmDataExport::FormatIndexKey() const
{
    const TBaseServer* kind = GetBaseServer();
    return (kind ? kind->GetToolsKey() : QString()) + QStringLiteral("\\DataExport");
}

void TfmDataExport::CreateBeginPage()
{
    laWelcome->hide();
    laWill->hide();
    // The base must already have given tsBegin a QVBoxLayout; everything below is added to it.
    auto* layout = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    auto* gbFormat = new QGroupBox(QStringLiteral(" Destination format "), tsBegin);
    gbFormat->setObjectName(QStringLiteral("rgExportType"));
    auto* grid = new QGridLayout(gbFormat);
    rgExportType = new QButtonGroup(gbFormat);
    // Rounds up for three columns filled from top to bottom: 17 formats give (17 + 2) / 3 = 6
    // rows, and index 13 lands in row 13 % 6 = 1, column 13 / 6 = 2.
    const int rows = (kFormatCount + 2) / 3;
    for (int i = 0; i < kFormatCount; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(kFormatCaptions[i]), gbFormat);
        radio->setObjectName(QStringLiteral("raFormat%1").arg(i));
        rgExportType->addButton(radio, i);
        grid->addWidget(radio, i % rows, i / rows);
        // aeSQL has no radio, so indexes from its value on stand for the type one higher.
        // ExportFormatIndex does the reverse, and LoadControlsFromEngine repeats this rule; the
        // three must agree.
        const TAllowedExport type = TAllowedExport(i < TExportEnums::aeSQL ? i : i + 1);
        const QString reason = ExportUnavailableReason(type);
        if (!reason.isEmpty()) {
            // Shown, so that a user looking for it learns why it cannot be chosen.
            radio->setEnabled(false);
            radio->setText(radio->text() + QStringLiteral(" (not available)"));
            radio->setToolTip(reason);
        }
    }
    layout->addWidget(gbFormat);
    auto* label = new QLabel(QStringLiteral("&Destination file name"), tsBegin);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    edFileName = Named(tsBegin, "edFileName", new QLineEdit);
    label->setBuddy(edFileName);
    buFileName = Named(tsBegin, "buFileName", new QToolButton);
    buFileName->setText(QStringLiteral("..."));
    row->addWidget(edFileName, 1);
    row->addWidget(buFileName);
    layout->addLayout(row);
    layout->addStretch();
    SetPageComment(0, QStringLiteral("Specify destination file name and format for exporting your data"));

    // idClicked comes from a click and not from setChecked, so SetExportFormat can check a radio
    // without calling itself again.
    connect(rgExportType, &QButtonGroup::idClicked, this, [this](int index) {
        if (!Quiet())
            SetExportFormat(index);
    });
    // Each change of the text goes to the engine at once and withdraws an earlier consent to
    // overwrite, since that was given for another name. FSettingName exempts the refill in
    // LoadControlsFromEngine.
    connect(edFileName, &QLineEdit::textChanged, this, [this](const QString& text) {
        GetEngine()->FileName = text;
        if (!FSettingName)
            OverwriteConfirmed = false;
        UpdateButtons();
    });
    connect(buFileName, &QToolButton::clicked, this, [this] {
        const QString ext = GetEngine()->GetFileExtension();
        QString filter = GetEngine()->GetFileFilter();
        // Keeps the part before the first bar, as the Qt dialog does not take the
        // "description|pattern" form: "Text|*.txt" is cut to "Text".
        if (const qsizetype bar = filter.indexOf(QLatin1Char('|')); bar >= 0)
            filter = filter.left(bar);
        QFileDialog dialog(this, QString(), edFileName->text(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(ext);
        // The wizard puts its own question, with the extra choice of a unique name, in
        // aNextExecute and aReadyExecute; the dialog's would come on top of it.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            SetFileName(dialog.selectedFiles().constFirst());
    });
}

void TfmDataExport::CreateFieldsPage()
{
    tsFields = new QWidget;
    tsFields->setObjectName(QStringLiteral("tsFields"));
    auto* layout = new QVBoxLayout(tsFields);
    auto* title = new QLabel(QStringLiteral("&Fields for exporting"), tsFields);
    layout->addWidget(title);
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Available fields"), tsFields), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Selected fields"), tsFields), 0, 2);
    lbAvailable = new QListWidget(tsFields);
    lbAvailable->setObjectName(QStringLiteral("lbAvailable"));
    lbSelected = new QListWidget(tsFields);
    lbSelected->setObjectName(QStringLiteral("lbSelected"));
    for (QListWidget* list : {lbAvailable, lbSelected})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    title->setBuddy(lbAvailable);
    auto* buttons = new QVBoxLayout;
    auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), tsFields);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    buttons->addStretch();
    buAddAll = button("buAddAll", "Add all");
    buAddSelected = button("buAddSelected", "Add selected");
    buRemoveSelected = button("buRemoveSelected", "Remove selected");
    buRemoveAll = button("buRemoveAll", "Remove all");
    buttons->addStretch();
    lists->addWidget(lbAvailable, 1, 0);
    lists->addLayout(buttons, 1, 1);
    lists->addWidget(lbSelected, 1, 2);
    layout->addLayout(lists, 1);
    chAllowCaptions = new QCheckBox(QStringLiteral("Allow captions"), tsFields);
    chAllowCaptions->setObjectName(QStringLiteral("chAllowCaptions"));
    chAllowCaptions->setChecked(true);
    layout->addWidget(chAllowCaptions);
    // Goes in right after the begin page and moves the later pages up by one, which is why pages
    // are addressed through PageIndexOf instead of fixed numbers.
    InsertPageAt(1, tsFields,
                 QStringLiteral("Select fields for exporting. If none of fields are selected, all of them except "
                                "BLOBs will be exported"));

    connect(buAddAll, &QPushButton::clicked, this, [this] { MoveFields(true, true); });
    connect(buAddSelected, &QPushButton::clicked, this, [this] { MoveFields(true, false); });
    connect(buRemoveSelected, &QPushButton::clicked, this, [this] { MoveFields(false, false); });
    connect(buRemoveAll, &QPushButton::clicked, this, [this] { MoveFields(false, true); });
    // A double-click runs the same move as the "selected" button, so it takes whatever is selected
    // in the list at that moment.
    connect(lbAvailable, &QListWidget::itemDoubleClicked, this, [this] { MoveFields(true, false); });
    connect(lbSelected, &QListWidget::itemDoubleClicked, this, [this] { MoveFields(false, false); });
    connect(chAllowCaptions, &QCheckBox::toggled, this, [this](bool on) {
        if (!Quiet())
            GetEngine()->Options()->AllowCaptions = on;
    });
    connect(edExportRecCount, &QSpinBox::valueChanged, this, [this](int value) { RecordCount = value; });
}

void TfmDataExport::CreateHeaderFooterButtons()
{
    // One menu serves both buttons. FMarkedMemo carries which memo is meant, and AddQueryText
    // reads it when an action fires.
    pmQuery = new QMenu(this);
    pmQuery->setObjectName(QStringLiteral("pmQuery"));
    aQueryText = pmQuery->addAction(QStringLiteral("Query Text"));
    aQueryText->setObjectName(QStringLiteral("miQueryText"));
    aQueryTemplate = pmQuery->addAction(QStringLiteral("Query Template"));
    aQueryTemplate->setObjectName(QStringLiteral("miQueryTemplate"));
    connect(aQueryText, &QAction::triggered, this, [this] { AddQueryText(false); });
    connect(aQueryTemplate, &QAction::triggered, this, [this] { AddQueryText(true); });
    auto make = [this](const char* name, const char* caption, QPlainTextEdit* memo) {
        auto* b = new QToolButton(tsHeaderFooter);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromLatin1(caption));
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setMenu(pmQuery);
        // The menu acts on the memo of the button that dropped it.
        connect(b, &QToolButton::pressed, this, [this, memo] { FMarkedMemo = memo; });
        // pressed is emitted before clicked, so the memo is already marked when the click opens
        // the menu.
        connect(b, &QToolButton::clicked, b, &QToolButton::showMenu);
        connect(pmQuery, &QMenu::aboutToShow, b, [this, b, memo] {
            if (b->isDown())
                FMarkedMemo = memo;
        });
        // Inserting at the memo's own index pushes the memo down and puts the button directly
        // above it.
        if (auto* layout = qobject_cast<QVBoxLayout*>(tsHeaderFooter->layout()))
            layout->insertWidget(layout->indexOf(memo), b, 0, Qt::AlignRight);
        return b;
    };
    buAddToHeader = make("buAddToHeader", "Add to Header", memHeader);
    buAddToFooter = make("buAddToFooter", "Add to Footer", memFooter);
}

void TfmDataExport::AddQueryText(bool asTemplate)
{
    // The header is the target until a button has marked a memo.
    QPlainTextEdit* memo = FMarkedMemo ? FMarkedMemo : memHeader;
    // The placeholder continues the memo's last line, while the query text starts a new paragraph.
    if (asTemplate) {
        memo->moveCursor(QTextCursor::End);
        memo->insertPlainText(QStringLiteral("{query_text}"));
    } else {
        memo->appendPlainText(SQLText);
    }
}

// Needs both header and footer buttons, so it may be called only after CreateHeaderFooterButtons.
void TfmDataExport::SetIsQueryResult(bool value)
{
    IsQueryResult = value;
    GetEngine()->HasQueryText = value;
    buAddToHeader->setVisible(value);
    buAddToFooter->setVisible(value);
}

// Turns the engine's type back into a radio index by closing the gap at aeSQL: types below it keep
// their number and later ones lose 1. A result outside the captions gives 0, the first format.
int TfmDataExport::ExportFormatIndex() const
{
    const int type = GetEngine()->ExportType();
    const int index = type < TExportEnums::aeSQL ? type : type - 1;
    return index >= 0 && index < kFormatCount ? index : 0;
}

void TfmDataExport::SetExportFormat(int index)
{
    // The call must name the base class: SetExportTypeIndex is overridden to come here, and a
    // plain call would recurse without end.
    TfmCustomExport::SetExportTypeIndex(index);
    if (!rgExportType)
        return;
    // The base has set the engine's type by now, so the extension fetched here is that of the new
    // format.
    ApplyFileExtension();
    if (index >= 0 && index < kFormatCount && rgExportType->checkedId() != index)
        rgExportType->button(index)->setChecked(true);
    InitHelpContext();
}

void TfmDataExport::InitHelpContext()
{
    HelpContext = 8100;
    const std::pair<QWidget*, int> contexts[] = {{tsBegin, 8110},        {tsFields, 8120}, {tsFormats, 8130},
                                                 {tsHeaderFooter, 8140}, {tsOptions, 8170}, {tsFinish, 8180}};
    // Looked up by widget, so the contexts stay with their pages when a page is inserted before
    // them.
    for (const auto& [page, context] : contexts)
        SetPageHelpContext(PageIndexOf(page), context);
    struct TSheetContext {
        TAllowedExport Type;
        int Context;
    };
    static const TSheetContext sheets[] = {
        {aeXLS, 8151},  {aeMDB, 8152},  {aeDOC, 8153},   {aeRTF, 8153},   {aeHTML, 8154}, {aePDF, 8155},
        {aeTXT, 8156},  {aeCSV, 8157},  {aeXML, 8158},   {aeXlsx, 8160},  {aeDocx, 8159}, {aeODS, 8159},
        {aeODT, 8160},
    };
    // A format missing from the table, such as aeDBF, leaves 0 as the context of its options page.
    int sheet = 0;
    for (const TSheetContext& s : sheets)
        if (s.Type == GetEngine()->ExportType())
            sheet = s.Context;
    SetPageHelpContext(PageIndexOf(tsExportTypeOptions), sheet);
    UpdateHelpContext();
}

void TfmDataExport::UpdateExportTypePages()
{
    TfmCustomExport::UpdateExportTypePages();
    // Null until CreateFieldsPage has run, and the format can be set before that.
    if (!chAllowCaptions)
        return;
    const TAllowedExport type = GetEngine()->ExportType();
    chAllowCaptions->setVisible(type != aeMDB && type != aeXML && type != aeDBF && type != aeSQL);
}

// With formatsFromEngine set, the engine's format stands; otherwise the last used one is taken
// from the registry first. Either way the base then fills its controls, and the wizard's own
// follow.
void TfmDataExport::LoadControlsFromEngine(bool formatsFromEngine)
{
    if (!rgExportType) {
        // The base's constructor: the pages of this wizard come later.
        TfmCustomExport::LoadControlsFromEngine(formatsFromEngine);
        return;
    }
    if (!formatsFromEngine) {
        int stored = 0;
        try {
            TRegistry registry;
            if (registry.OpenKey(FormatIndexKey(), false) && registry.ValueExists(QStringLiteral("FormatIndex")))
                stored = registry.ReadInteger(QStringLiteral("FormatIndex"));
        } catch (const std::exception&) {
        }
        // The stored number is not taken on trust: one outside the captions, or one whose format
        // is not available here, falls back to index 0. A value that is missing or cannot be read
        // also ends up as 0.
        const bool usable = stored >= 0 && stored < kFormatCount &&
                            ExportUnavailableReason(TAllowedExport(stored < TExportEnums::aeSQL ? stored : stored + 1)).isEmpty();
        SetExportFormat(usable ? stored : 0);
    }
    TfmCustomExport::LoadControlsFromEngine(formatsFromEngine);
    // setText fires textChanged before it returns. The flag keeps that handler from dropping
    // OverwriteConfirmed, because the name is only being shown, not changed by the user.
    FSettingName = true;
    edFileName->setText(GetEngine()->FileName);
    FSettingName = false;
    if (QAbstractButton* radio = rgExportType->button(ExportFormatIndex()))
        radio->setChecked(true);
    chAllowCaptions->setChecked(GetEngine()->Options()->AllowCaptions);
}

void TfmDataExport::LoadTemplate(const QString& fileName)
{
    TfmCustomExport::LoadTemplate(fileName);
    // Rebuilds both lists from the engine's ExportedFields as they stand after the load; true
    // would overwrite them with every visible field.
    FillFieldList(false);
}

// ---------------------------------------------------------------------------------------
// Source

QString TfmDataExport::CleanFileStem(const QString& stem)
{
    // "[dbo].[Orders]" becomes "dbo_Orders". The dots have to go because ProposeFileName passes
    // the stem through ChangeFileExt, which would cut "dbo.Orders" down to "dbo".
    QString result = stem;
    result.remove(QLatin1Char('"'));
    result.replace(QLatin1Char('.'), QLatin1Char('_'));
    result.remove(QLatin1Char('['));
    result.remove(QLatin1Char(']'));
    return result;
}

// Takes ownership and frees the previous data set first, so the argument must not be the one
// already held. Null is allowed and leaves the engine without a source; OpenFromDatabase tests for
// that afterwards.
void TfmDataExport::TakeDataSet(TDataSet* dataSet, bool memoryCopy)
{
    FreeDataSet();
    FOwnedDataSet.reset(dataSet);
    GetEngine()->DataSet = dataSet;
    SourceIsMemoryCopy = memoryCopy;
    // The worker gets a copy of the wizard's rows, or opens the source on its own.
    SourceBelongsToWizard = memoryCopy;
}

void TfmDataExport::FreeDataSet()
{
    // The engine is detached before the object is deleted, so it is never left pointing at a
    // deleted data set.
    GetEngine()->DataSet = nullptr;
    FOwnedDataSet.reset();
}

// Picks the copy source by the control's runtime type. A control that is gone or of another type
// matches no branch and counts as a failed copy, which lets SetupSource try the database.
bool TfmDataExport::CopyControl(bool failOnFieldMismatch)
{
    QObject* control = SourceControl;
    TdxMemData* copy = nullptr;
    bool copied = false;
    if (auto* dataSet = qobject_cast<TDataSet*>(control)) {
        copied = MakeExportDataSet(dataSet, failOnFieldMismatch, ExportAllNodes, WantsWideText(), false, copy);
    } else if (auto* view = qobject_cast<TGridView*>(control)) {
        const TGridViewExportSource source(view);
        copied = MakeExportDataSet(&source, failOnFieldMismatch, ExportAllNodes, WantsWideText(), false, copy);
    } else if (auto* tree = qobject_cast<QTreeView*>(control)) {
        const TTreeViewExportSource source(tree);
        copied = MakeExportDataSet(&source, failOnFieldMismatch, ExportAllNodes, WantsWideText(), false, copy);
    } else if (auto* table = qobject_cast<QTableView*>(control)) {
        const TTableViewExportSource source(table);
        copied = MakeExportDataSet(&source, failOnFieldMismatch, ExportAllNodes, WantsWideText(), false, copy);
    }
    // Until TakeDataSet the copy belongs to this method, and a failed copy may still have created
    // one, so it is deleted here.
    if (!copied || !copy) {
        delete copy;
        return false;
    }
    TakeDataSet(copy, true);
    return true;
}

bool TfmDataExport::CopySourceDataSet()
{
    TdxMemData* copy = nullptr;
    if (!MakeExportDataSet(SourceDataSet.data(), false, false, WantsWideText(), false, copy) || !copy) {
        delete copy;
        return false;
    }
    // A copy that lost visible fields, say 9 of 10, is rejected, so that SetupSource goes on to
    // query the database instead of exporting an incomplete set.
    if (CountVisibleFields(copy) != CountVisibleFields(SourceDataSet.data())) {
        delete copy;
        return false;
    }
    TakeDataSet(copy, true);
    FillFieldList(true);
    return true;
}

TDataSet* TfmDataExport::CreateSourceDataSet(TMetaDatabase* database, const QString& sql)
{
    // Only a TIFDatabase can create the data set; another kind of database, or null, yields null.
    auto* ib = qobject_cast<TIFDatabase*>(database);
    return ib ? ib->CreateDataSet(sql) : nullptr;
}

void TfmDataExport::OpenSourceDataSet(TDataSet* dataSet, int recordLimit)
{
    Q_UNUSED(recordLimit);
    OpenExportSource(dataSet);
}

// Returns false when there is no database or it yields no data set; errors while opening reach the
// caller as exceptions, apart from the one case retried below.
bool TfmDataExport::OpenFromDatabase()
{
    TMetaDatabase* database = GetDatabase();
    if (!database)
        return false;
    QString sql = SQLText;
    // Without a record limit the LIMIT clause is stripped, so that the whole source is read. With
    // OpenAsIs the caller's text is used untouched.
    if (!OpenAsIs)
        GetSelectSQL(RecordLimit <= 0, sql);
    TakeDataSet(CreateSourceDataSet(database, sql), false);
    if (!FOwnedDataSet)
        return false;
    try {
        OpenSourceDataSet(FOwnedDataSet.get(), RecordLimit);
    } catch (const std::exception&) {
        // Only a stripped statement gets a second try, this time with its LIMIT kept. If nothing
        // was stripped (OpenAsIs or a positive RecordLimit), there is no other text to try and the
        // error is passed on.
        if (OpenAsIs || RecordLimit > 0)
            throw;
        GetSelectSQL(false, sql);
        // Frees the data set that failed to open and replaces it with a new one for the second
        // text.
        TakeDataSet(CreateSourceDataSet(database, sql), false);
        if (!FOwnedDataSet)
            return false;
        OpenSourceDataSet(FOwnedDataSet.get(), RecordLimit);
    }
    FillFieldList(true);
    return true;
}

// A control is tried first, then a data set, then the database. If none gives a source, the method
// returns early and proposes no file name.
void TfmDataExport::SetupSource()
{
    SourceIsMemoryCopy = false;
    const bool hasText = !SQLText.isEmpty() || !TableName.isEmpty();
    if (SourceControl) {
        // Field mismatches make the copy fail only if a table name or SQL text exists, because
        // only then can the database be used in its place.
        if (CopyControl(hasText))
            FillFieldList(true);
        else if (!hasText || !OpenFromDatabase())
            return;
    } else if (!(SourceDataSet && CopySourceDataSet()) && !OpenFromDatabase()) {
        return;
    }
    // MoveFields and FieldNameOfLabel find a field by its label and take the first match, so two
    // fields with one label would be mixed up. The earlier fill stored field names in
    // ExportedFields, so the refill keeps the same selection under the new labels.
    MakeFieldLabelsUnique(GetEngine()->DataSet.data());
    // The lists show the labels made unique.
    FillFieldList(false);
    ProposeFileName();
}

void TfmDataExport::ProposeFileName()
{
    // The database's ExportDir comes first, then the folder of its last export, then the current
    // directory.
    QString folder = QDir::currentPath();
    if (auto* database = qobject_cast<TManagerDatabase*>(GetDatabase())) {
        if (!database->ExportDir.isEmpty())
            folder = QString::fromUtf8(database->ExportDir);
        else if (!database->ExportLastDir.isEmpty())
            folder = QString::fromUtf8(database->ExportLastDir);
    }
    // The table name wins over FileStem. With the extension "xls", a table "SALES.ORDERS" is
    // proposed as "SALES_ORDERS.xls".
    const QString stem = !TableName.isEmpty()  ? CleanFileStem(TableName)
                         : !FileStem.isEmpty() ? CleanFileStem(FileStem)
                                               : QStringLiteral("export");
    const QString name =
        MakeValidFileName(ChangeFileExt(QFileInfo(stem).fileName(), GetEngine()->GetFileExtension()));
    QString fileName = folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
    // The proposal avoids an existing file, so accepting it does not raise the overwrite question.
    if (QFileInfo::exists(fileName))
        fileName = MakeNumberedFileName(fileName);
    SetFileName(fileName);
}

void TfmDataExport::ApplyFileExtension()
{
    const QString current = edFileName ? edFileName->text().trimmed() : QString();
    if (current.isEmpty())
        return;
    QString fileName = ChangeFileExt(current, GetEngine()->GetFileExtension());
    // Only a name altered by the new extension is moved aside for an existing file. A name that
    // stays the same is kept even if the file exists, and the user is asked about it later.
    if (fileName != current && QFileInfo::exists(fileName))
        fileName = MakeNumberedFileName(fileName);
    SetFileName(fileName);
}

void TfmDataExport::SetFileName(const QString& fileName)
{
    // Set directly, because the edit reports nothing when its text is already the same. When the
    // text does differ, its handler stores the name again and clears OverwriteConfirmed.
    GetEngine()->FileName = fileName;
    if (edFileName && edFileName->text() != fileName)
        edFileName->setText(fileName);
}

// ---------------------------------------------------------------------------------------
// Field lists

void TfmDataExport::FillFieldList(bool allSelected)
{
    // Both lists follow the data set's field order, whatever the order in ExportedFields.
    // Invisible fields appear in neither, and without a data set both stay empty.
    lbAvailable->clear();
    lbSelected->clear();
    TDataSet* dataSet = GetEngine()->DataSet;
    if (!dataSet)
        return;
    const QStringList& exported = GetEngine()->ExportedFields;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        const TField* field = dataSet->Field(i);
        if (!field->Visible())
            continue;
        auto* item = new QListWidgetItem(field->DisplayLabel());
        item->setData(Qt::UserRole, i);
        (allSelected || exported.contains(field->FieldName()) ? lbSelected : lbAvailable)->addItem(item);
    }
    // Writes the selection back to the engine. Every visible field is named here, BLOBs included;
    // they are left out only where ExportedFields is empty.
    if (allSelected) {
        QStringList names;
        for (int i = 0; i < lbSelected->count(); ++i)
            names << dataSet->Field(FieldIndexOf(lbSelected->item(i)))->FieldName();
        GetEngine()->ExportedFields = names;
    }
    // Has to come before the page is refreshed, since the page's XLSFields callback hands out
    // XLSFieldList.
    FillXLSFieldList();
    XLSPage->FillXLSOptionFormats();
    UpdateButtons();
}

void TfmDataExport::FillXLSFieldList()
{
    TDataSet* dataSet = GetEngine()->DataSet;
    if (!dataSet)
        return;
    XLSFieldList.clear();
    QStringList labels;
    std::vector<TField*> fields;
    const QStringList& exported = GetEngine()->ExportedFields;
    // With nothing chosen, the visible fields without BLOBs come in data set order. Otherwise the
    // order is that of ExportedFields, and names that no longer match a visible field are passed
    // over.
    if (exported.isEmpty()) {
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            if (TField* field = dataSet->Field(i); field->Visible() && !field->IsBlob())
                fields.push_back(field);
    } else {
        for (const QString& name : exported)
            if (TField* field = dataSet->FindField(name); field && field->Visible())
                fields.push_back(field);
    }
    TxlsFieldFormats& formats = GetEngine()->XLSComponent()->FieldFormats();
    for (TField* field : fields) {
        // An existing entry is left alone, so a width or aggregate set earlier survives moving
        // fields back and forth. Entries of fields no longer chosen are not removed here.
        if (formats.IndexOfField(field->FieldName()) < 0) {
            TxlsFieldFormat& format = formats.Add();
            format.FieldName = field->FieldName();
            format.Width = field->DisplayWidth();
            format.Aggregate = aggNone;
        }
        XLSFieldList << field->FieldName();
        labels << field->DisplayLabel();
    }
    XLSPage->FillXLSChartColumns(labels);
}

QString TfmDataExport::FieldNameOfLabel(const QString& label) const
{
    if (TDataSet* dataSet = GetEngine()->DataSet)
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            if (dataSet->Field(i)->DisplayLabel() == label)
                return dataSet->Field(i)->FieldName();
    return label;
}

QString TfmDataExport::LabelOfFieldName(const QString& name) const
{
    TDataSet* dataSet = GetEngine()->DataSet;
    TField* field = dataSet && !name.isEmpty() ? dataSet->FindField(name) : nullptr;
    return field ? field->DisplayLabel() : name;
}

// Moves items between the lists and keeps ExportedFields in step; the Excel field list is derived
// from it and is rebuilt once at the end.
void TfmDataExport::MoveFields(bool toSelected, bool all)
{
    TDataSet* dataSet = GetEngine()->DataSet;
    if (!dataSet)
        return;
    QListWidget* from = toSelected ? lbAvailable : lbSelected;
    QListWidget* to = toSelected ? lbSelected : lbAvailable;
    QStringList& exported = GetEngine()->ExportedFields;
    // The row advances only past items that stay, since taking one shifts the next into its place.
    // With items 0 and 2 of three selected, row 0 is taken, old item 1 is then skipped at row 0,
    // and old item 2 is taken at row 1.
    for (int row = 0; row < from->count();) {
        QListWidgetItem* item = from->item(row);
        if (!all && !item->isSelected()) {
            ++row;
            continue;
        }
        // takeItem leaves the item without an owner until addItem below gives it to the other
        // list.
        from->takeItem(row);
        // The first field with that label, compared case-sensitively.
        QString name;
        for (int i = 0; i < dataSet->FieldCount() && name.isEmpty(); ++i)
            if (dataSet->Field(i)->DisplayLabel() == item->text())
                name = dataSet->Field(i)->FieldName();
        if (toSelected) {
            // New names go to the end, so the fields are exported in the order they were added,
            // not in data set order.
            if (!name.isEmpty() && !exported.contains(name))
                exported << name;
        } else {
            exported.removeAll(name);
        }
        item->setSelected(false);
        to->addItem(item);
    }
    FillXLSFieldList();
    XLSPage->FillXLSOptionFormats();
    UpdateButtons();
}

// ---------------------------------------------------------------------------------------
// Run

void TfmDataExport::GetSourceSQL(QString& sql)
{
    // The worker's statement keeps its LIMIT clause, unlike the first attempt in OpenFromDatabase.
    sql = SQLText;
    if (!OpenAsIs)
        GetSelectSQL(false, sql);
}

TDataSet* TfmDataExport::GetSourceQuery(TIFDatabase* database, const QString& sql)
{
    // Goes through the virtual method, so a class that overrides CreateSourceDataSet changes the
    // wizard's and the worker's data set alike.
    return CreateSourceDataSet(database, sql);
}

TExportDataThread* TfmDataExport::CreateExportThread()
{
    // The thread copies Params while it is built, so later changes to the wizard's list do not
    // reach a running export.
    return new TDataExportThread(this, ExportProgressFrame);
}

// Next is off on the last page, and on the fields page while no field is selected; otherwise the
// base decides.
bool TfmDataExport::CanGoNext() const
{
    if (ActivePage() == tsFinish)
        return false;
    if (ActivePage() == tsFields && lbSelected->count() == 0)
        return false;
    return TfmCustomExport::CanGoNext();
}

int TfmDataExport::AskExistingFile(const QString& fileName, bool* addTimestamp)
{
    const QString text =
        LocalizeString(QStringLiteral("sFileExists"), QStringLiteral("The file '%s' already exists.")).replace(QStringLiteral("%s"), fileName);
    // The order of the buttons must match TExistingFileAnswer: the first returns 101 for
    // overwrite, the second 102 for a unique name, the third 103 for cancel.
    const QStringList buttons{LocalizeString(QStringLiteral("sOverWrite"), QStringLiteral("Overwrite")),
                              LocalizeString(QStringLiteral("sMakeUnique"), QStringLiteral("Make Unique")),
                              LocalizeString(QStringLiteral("sCancel"), QStringLiteral("Cancel"))};
    // A null addTimestamp means no checkbox. Otherwise the pointed-to value is the box's initial
    // state and receives the user's choice.
    if (!addTimestamp)
        return ShowButtonsDialog(text, mtConfirmation, buttons);
    return ShowButtonsDialogWithCheck(text, mtConfirmation, buttons,
                                      LocalizeString(QStringLiteral("sAddTimeStamp"), QStringLiteral("Add timestamp to filename")),
                                      *addTimestamp);
}

void TfmDataExport::aNextExecute()
{
    if (ActivePage() == tsBegin) {
        const QString fileName = edFileName->text().trimmed();
        if (!fileName.isEmpty() && QFileInfo::exists(fileName)) {
            bool timestamp = true;
            const int answer = AskExistingFile(fileName, &timestamp);
            // A unique name is put into the edit and the page stays open, so the user sees it and
            // presses Next again. Cancel, or any other answer, also stays.
            if (answer == efMakeUnique)
                SetFileName(MakeUniqueFileName(fileName, timestamp, Now()));
            if (answer != efOverwrite)
                return;
            // Spares the user the same question in aReadyExecute, as long as the name is not
            // edited in between.
            OverwriteConfirmed = true;
        }
    }
    TfmCustomExport::aNextExecute();
}

void TfmDataExport::aReadyExecute()
{
    // While an export is running, the file checks are skipped and the call goes straight to the
    // base.
    if (!IsProcessing()) {
        const QString fileName = edFileName->text().trimmed();
        // Asks again if the name was changed after the first page or the file has appeared since.
        // A unique name ends this call too, so Run has to be pressed once more.
        if (!OverwriteConfirmed && !fileName.isEmpty() && QFileInfo::exists(fileName)) {
            const int answer = AskExistingFile(fileName, nullptr);
            if (answer == efMakeUnique)
                SetFileName(MakeUniqueFileName(fileName, false, Now()));
            if (answer != efOverwrite)
                return;
        }
        // The consent holds for one run; by the next, the file exists from this one and the
        // question is due again.
        OverwriteConfirmed = false;
        // The edit's handler stored the text as typed, so the trimmed name that was checked above
        // replaces it before the base starts.
        GetEngine()->FileName = fileName;
        GetEngine()->QueryText = SQLText;
    }
    TfmCustomExport::aReadyExecute();
    // Remembered as UTF-8 for ProposeFileName, which offers this folder next time if the database
    // has no ExportDir.
    if (auto* database = qobject_cast<TManagerDatabase*>(GetDatabase()); database && !edFileName->text().isEmpty())
        database->ExportLastDir = QFileInfo(edFileName->text().trimmed()).absolutePath().toUtf8();
}

void TfmDataExport::closeEvent(QCloseEvent* event)
{
    // The base may refuse to close. The data set is released only after it has accepted, because a
    // wizard that stays open still needs its source.
    TfmCustomExport::closeEvent(event);
    if (event->isAccepted())
        FreeDataSet();
}

} // namespace harlock
