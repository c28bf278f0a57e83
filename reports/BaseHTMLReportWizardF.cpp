/*
 * Runs the wizard that asks for a database, an output folder, the object types, a style sheet and
 * a header and footer, and hands them to a worker thread that makes the HTML report. The
 * constructor builds the pages and connects the signals; AfterConstruction then fills them through
 * InitWizard. Choosing a database recomputes those fields that still hold default text. Two flags
 * keep changes made by code apart from the user's: FFilling for the database list and
 * FTrackCSSChanges for the style sheet editor. CreateThread copies the settings out of the
 * widgets, so the worker need not read them.
 */
#include "reports/BaseHTMLReportWizardF.h"

#include "platform/Clock.h"
#include "platform/RuntimeDir.h"

#include "reports/HTMLReportRunner.h"
#include "reports/HTMLReportTemplate.h"
#include "shell/GlobalDm.h"
#include "shell/HTMLReportCSS.h"
#include "shell/wizards/ProgressFm.h"
#include "shell/wizards/dnWInfoPanel.h"
#include "widgets/core/Controls.h"
#include "widgets/memo/SyntaxMemo.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "foundation/util/StringHelpers.h"
#include "foundation/util/TolvCommonFunx.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/IBOptions.h"

#include <Qsci/qscilexercss.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QWheelEvent>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Leaves a path that already ends in a slash alone; GetDefaultOutputDir counts on the slash when
// it cuts one character off.
QString WithSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// The CSS highlighting: comments green italic, braces, semicolons and colons maroon bold,
// selectors dark red, property names red, values blue; all in one monospaced face.
class TCSSLexer : public QsciLexerCSS {
public:
    explicit TCSSLexer(QObject* parent) : QsciLexerCSS(parent)
    {
        QFont font(QStringLiteral("Liberation Mono"));
        // 13 pixels at 96 dpi; the editor takes point sizes.
        font.setPointSize(10);
        setDefaultFont(font);
        // Sets the base font for all styles, so it has to come before the calls below, which give
        // single styles their bold or italic variant.
        setFont(font);
        const auto style = [&](int id, const QColor& colour, bool bold = false, bool italic = false) {
            QFont f = font;
            f.setBold(bold);
            f.setItalic(italic);
            setFont(f, id);
            setColor(colour, id);
        };
        style(Comment, QColor(0, 128, 0), false, true);
        style(Operator, QColor(128, 0, 0), true);
        for (int id : {Tag, ClassSelector, IDSelector, PseudoClass, PseudoElement, Attribute})
            style(id, QColor(139, 0, 0));
        for (int id : {CSS1Property, CSS2Property, CSS3Property, UnknownProperty, ExtendedCSSProperty})
            style(id, QColor(255, 0, 0));
        for (int id : {Value, Important})
            style(id, QColor(0, 0, 255));
    }
};

} // namespace

// ProcessFinished opens the finished page through this; an empty function opens nothing.
std::function<void(const QUrl& url)> TfmBaseHTMLReportWizard::PageOpener = [](const QUrl& url) {
    QDesktopServices::openUrl(url);
};

TfmBaseHTMLReportWizard::TfmBaseHTMLReportWizard(QWidget* parent) : TfmThreadedWizard(parent)
{
    setObjectName(QStringLiteral("fmBaseHTMLReportWizard"));
    setWindowTitle(QStringLiteral("HTML Report Wizard"));
    setMinimumSize(646, 490);
    TemplateExtension = QStringLiteral("rtp");
    TemplateFilter = QStringLiteral("HTML Report Templates (*.rtp);;All Files (*)");
    // Just the widgets are made here. Filling them calls virtual methods such as
    // ConnectedDatabases, which would not reach a derived class during construction, and waits for
    // AfterConstruction.
    BuildPages();
}

TfmBaseHTMLReportWizard::~TfmBaseHTMLReportWizard() = default;

void TfmBaseHTMLReportWizard::BuildPages()
{
    wipWizard->SetCaption(QStringLiteral("HTML Report"));
    laWelcome->setText(QStringLiteral("Welcome to the HTML Report Wizard!\nThis wizard allows you to create a "
                                      "detailed HTML report about your database."));
    laWill->setText(QStringLiteral("The wizard will generate HTML report for selected database objects."));
    auto* begin = qobject_cast<QBoxLayout*>(tsBegin->layout());
    QLabel* sourceLabel = NewWizardLabel(tsBegin, "laSourceDB", QStringLiteral("Source &database"));
    cbSourceDB = Named("cbSourceDB", new QComboBox(tsBegin));
    sourceLabel->setBuddy(cbSourceDB);
    QLabel* pathLabel = NewWizardLabel(tsBegin, "laPath", QStringLiteral("Output directory"));
    auto* pathRow = new QHBoxLayout;
    edPath = Named("edPath", new QLineEdit(tsBegin));
    buBrowse = Named("buBrowse", new QToolButton(tsBegin));
    buBrowse->setText(QStringLiteral("..."));
    pathRow->addWidget(edPath, 1);
    pathRow->addWidget(buBrowse);
    begin->addSpacing(12);
    begin->addWidget(sourceLabel);
    begin->addWidget(cbSourceDB);
    begin->addSpacing(8);
    begin->addWidget(pathLabel);
    begin->addLayout(pathRow);
    begin->addStretch(1);

    tsOptions = NewWizardPage("tsOptions");
    cgReportedObjects =
        Named("cgReportedObjects", new QGroupBox(QStringLiteral(" Reported objects "), tsOptions));
    // The layout installs itself in the box; AddReportedObject fetches it back with a cast to
    // QGridLayout, so the type must stay the same.
    new QGridLayout(cgReportedObjects);
    FOptionsButtons = new QWidget(tsOptions);
    Unpadded(new QHBoxLayout(FOptionsButtons));
    auto* options = static_cast<QBoxLayout*>(tsOptions->layout());
    options->addWidget(cgReportedObjects, 1);
    options->addWidget(FOptionsButtons);
    InsertPage(tsOptions, QStringLiteral("Select database objects to include in report"));

    tsCSS = NewWizardPage("tsCSS");
    pcCSSEditor = Named("pcCSSEditor", new QTabWidget(tsCSS));
    tsCSSPreview = NewWizardPage("tsCSSPreview");
    auto* top = new QHBoxLayout;
    top->addWidget(NewWizardLabel(tsCSSPreview, "laTemplate", QStringLiteral("Template")));
    cbCSSTemplate = Named("cbCSSTemplate", new QComboBox(tsCSSPreview));
    // Custom has to stay at index 0: the built-in sheets follow from 1, and EditorChanged,
    // ApplyChosenTemplate and saved templates rely on these positions.
    cbCSSTemplate->addItem(QStringLiteral("Custom"));
    cbCSSTemplate->addItems(BuiltInReportStyleSheetNames());
    top->addWidget(cbCSSTemplate, 1);
    wbHTMLReport = Named("wbHTMLReport", new QTextBrowser(tsCSSPreview));
    // The sample page only: no links followed, nothing fetched.
    wbHTMLReport->setOpenLinks(false);
    wbHTMLReport->setOpenExternalLinks(false);
    auto* preview = static_cast<QBoxLayout*>(tsCSSPreview->layout());
    preview->addLayout(top);
    preview->addWidget(wbHTMLReport, 1);
    tsCSSText = NewWizardPage("tsCSSText");
    CSSMemo = Named("CSSMemo", new TSyntaxMemo(tsCSSText));
    // The editor does not own its lexer, so the memo is made its parent and deletes it.
    CSSMemo->setLexer(new TCSSLexer(CSSMemo));
    static_cast<QBoxLayout*>(tsCSSText->layout())->addWidget(CSSMemo, 1);
    pcCSSEditor->addTab(tsCSSPreview, QStringLiteral("CSS Preview"));
    pcCSSEditor->addTab(tsCSSText, QStringLiteral("CSS Text"));
    static_cast<QBoxLayout*>(tsCSS->layout())->addWidget(pcCSSEditor, 1);
    InsertPage(tsCSS, QStringLiteral("Specify Cascading Style Sheet (CSS) for HTML report"));

    tsHeaders = NewWizardPage("tsHeaders");
    auto* headers = static_cast<QBoxLayout*>(tsHeaders->layout());
    mmHeader = Named("mmHeader", new QPlainTextEdit(tsHeaders));
    mmFooter = Named("mmFooter", new QPlainTextEdit(tsHeaders));
    tbDDLFontSize = Named("tbDDLFontSize", new QSlider(Qt::Horizontal, tsHeaders));
    tbDDLFontSize->setRange(0, 3);
    tbDDLFontSize->setValue(1);
    tbDDLFontSize->setTickPosition(QSlider::TicksBelow);
    chShowReport = Named("chShowReport",
                         new QCheckBox(QStringLiteral("Show report after generating"), tsHeaders));
    chShowReport->setChecked(true);
    headers->addWidget(NewWizardLabel(tsHeaders, "laHeader", QStringLiteral("Report header")));
    headers->addWidget(mmHeader, 1);
    headers->addWidget(NewWizardLabel(tsHeaders, "laFooter", QStringLiteral("Report footer")));
    headers->addWidget(mmFooter, 1);
    headers->addWidget(NewWizardLabel(tsHeaders, "laDDLFontSize", QStringLiteral("DDL font size")));
    auto* size = new QHBoxLayout;
    size->addWidget(NewWizardLabel(tsHeaders, "laSmall", QStringLiteral("small")));
    size->addWidget(tbDDLFontSize, 1);
    size->addWidget(NewWizardLabel(tsHeaders, "laLarge", QStringLiteral("large")));
    headers->addLayout(size);
    headers->addWidget(
        NewWizardLabel(tsHeaders, "laNote", QStringLiteral("(size display also depends on browser settings)")));
    headers->addWidget(chShowReport);
    InsertPage(tsHeaders, QStringLiteral("Select additional report options "));

    ProgressFrame = new TProgressFrame(tsFinish);
    ProgressFrame->ShowPercentInCaption = true;
    static_cast<QBoxLayout*>(tsFinish->layout())->addWidget(ProgressFrame, 1);
    ProgressFrame->laStatus->setText(Loc("sClickFinish", "Click the \"Run\" button to start the process"));

    // The last page is counted together with the pages inserted above, so these calls have to
    // follow the InsertPage calls.
    SetPageComment(0, QStringLiteral("Select the source database and the destination folder"));
    SetPageComment(PageCount() - 1, QStringLiteral("Click the \"Run\" button for creating report"));
    HelpContext = 9160;
    const std::pair<QWidget*, int> contexts[] = {
        {tsBegin, 9161}, {tsOptions, 9162}, {tsCSS, 9164}, {tsHeaders, 9165}, {tsFinish, 9166}};
    for (const auto& [page, context] : contexts)
        SetPageHelpContext(pcWizard->indexOf(page), context);

    // Waits until the choice has rested for half a second: changes at 0 and 300 ms restart the
    // timer and give one render at 800 ms.
    tiChangeTemplate = Named("tiChangeTemplate", new QTimer(this));
    tiChangeTemplate->setInterval(500);
    tiChangeTemplate->setSingleShot(true);
    connect(tiChangeTemplate, &QTimer::timeout, this, [this] { ApplyChosenTemplate(); });
    // Fires for changes made by code too, as FFilling is not looked at; InitWizard and
    // EditorChanged stop the timer again for that reason.
    connect(cbCSSTemplate, &QComboBox::currentIndexChanged, this, [this] { tiChangeTemplate->start(); });
    cbCSSTemplate->installEventFilter(this);
    connect(CSSMemo, &QsciScintilla::textChanged, this, [this] { EditorChanged(); });
    connect(pcCSSEditor, &QTabWidget::currentChanged, this, [this](int index) {
        if (pcCSSEditor->widget(index) == tsCSSPreview)
            RenderPreview();
    });
    connect(cbSourceDB, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!FFilling)
            DatabaseChosen(index);
    });
    connect(edPath, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(buBrowse, &QToolButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Browse"), edPath->text());
        if (!dir.isEmpty())
            edPath->setText(WithSlash(dir));
    });
}

void TfmBaseHTMLReportWizard::AfterConstruction()
{
    // A second call does nothing, so the user's input is not overwritten by another InitWizard.
    if (IsConstructed())
        return;
    TfmThreadedWizard::AfterConstruction();
    InitWizard();
}

void TfmBaseHTMLReportWizard::InitWizard()
{
    FillDatabases();
    // The style sheet of the last run, not marked modified.
    FTrackCSSChanges = false;
    SetEditorText(HTMLReportStyleSheet());
    FFilling = true;
    // Selecting the first built-in sheet starts the timer. Unless it is stopped below,
    // ApplyChosenTemplate would replace the last run's sheet with the built-in one and mark it
    // modified.
    cbCSSTemplate->setCurrentIndex(1);
    FFilling = false;
    tiChangeTemplate->stop();
    RenderPreview();
    // Until the sheet is changed, CreateThread does not store it again and SaveTemplate leaves its
    // text out.
    FCSSModified = false;
    FTrackCSSChanges = true;
    UpdateButtons();
}

QList<TMetaDatabase*> TfmBaseHTMLReportWizard::ConnectedDatabases() const
{
    return {};
}

void TfmBaseHTMLReportWizard::FillDatabases()
{
    // Clearing and adding items moves the current index; the flag holds DatabaseChosen back until
    // the one call at the end.
    FFilling = true;
    cbSourceDB->clear();
    FDatabases = ConnectedDatabases();
    for (TMetaDatabase* database : FDatabases)
        cbSourceDB->addItem(QStringLiteral("%1 [%2]").arg(QString::fromUtf8(database->GetAlias()),
                                                          QString::fromUtf8(database->GetName())));
    TdmGlobal* global = dmGlobal();
    TMetaDatabase* current = FStartDatabase ? FStartDatabase.data()
                             : global       ? global->GetToolDatabase()
                                            : nullptr;
    // A current database that is not in the list gives -1 and nothing is selected; the first entry
    // is taken just when there is no current database at all. With -1 CanGoNext keeps the user on
    // the first page.
    int at = int(FDatabases.indexOf(current));
    if (!current && !FDatabases.isEmpty())
        at = 0;
    cbSourceDB->setCurrentIndex(at);
    FFilling = false;
    if (at >= 0)
        DatabaseChosen(at);
}

void TfmBaseHTMLReportWizard::DatabaseChosen(int index)
{
    if (index >= 0 && index < FDatabases.size())
        SetDatabase(FDatabases.at(index));
}

QString TfmBaseHTMLReportWizard::GetDefaultOutputDir(TMetaDatabase* database) const
{
    // The database's own HTMLDir goes first, then the settings' HTMLDir, then a folder beside the
    // program. Whichever is taken ends in a slash from here on.
    QString dir;
    const QString own = database ? QString::fromUtf8(database->property("HTMLDir").toByteArray()).trimmed() : QString();
    TIBAppSettings* settings = GetAppSettings();
    const QString app = settings ? QString::fromUtf8(settings->HTMLDir).trimmed() : QString();
    if (!own.isEmpty())
        dir = WithSlash(own);
    else if (!app.isEmpty())
        dir = WithSlash(app);
    else
        dir = GetAppDirectory() + QStringLiteral("/HTMLReport/");
    if (!database)
        return dir;
    const QString alias = QString::fromUtf8(database->GetAlias());
    const QString folder = CleanFileName(alias);
    QString underscored = alias;
    underscored.replace(QLatin1Char(':'), QLatin1Char('_'));
    // Compared without the last slash. With the alias Sales, /data/html/ becomes
    // /data/html/Sales/, while /data/html/Sales/ is returned as it is. The underscored form covers
    // an alias with colons: db:1 also matches a folder that ends in db_1.
    QString bare = dir;
    bare.chop(1);
    // No second folder of the database's name.
    if (bare.endsWith(folder, Qt::CaseInsensitive) || bare.endsWith(underscored, Qt::CaseInsensitive))
        return dir;
    return dir + folder + QLatin1Char('/');
}

void TfmBaseHTMLReportWizard::SetStartDatabase(TMetaDatabase* database)
{
    // Just remembered: FillDatabases reads it, so it has to be set before the list is filled.
    FStartDatabase = database;
}

QString TfmBaseHTMLReportWizard::GetDefaultHeader() const
{
    if (Database)
        return QStringLiteral("%1/%2 - %3")
            .arg(QString::fromUtf8(Database->GetHost()), QString::fromUtf8(Database->GetName()),
                 QString::fromUtf8(Database->GetAlias()));
    return FSourceObject ? FSourceObject->property("Text").toString() : QString();
}

QString TfmBaseHTMLReportWizard::ProductName() const
{
    IServerKind* server = GetServerKind();
    return server ? server->GetProductFolderName() : QString();
}

QString TfmBaseHTMLReportWizard::ProductWebAddress() const
{
    IServerKind* server = GetServerKind();
    return server ? server->GetProductWebAddress() : QString();
}

QString TfmBaseHTMLReportWizard::GetDefaultFooter() const
{
    const QString address = ProductWebAddress();
    QString shown = address;
    // The link's text drops everything up to the two slashes and one slash at the end, while the
    // link itself keeps the full address.
    if (const int at = int(shown.indexOf(QLatin1String("//"))); at >= 0 && at + 2 < shown.size())
        shown.remove(0, at + 2);
    if (shown.endsWith(QLatin1Char('/')))
        shown.chop(1);
    const QLocale locale;
    const QDateTime now = CurrentDateTime();
    const QString generated = LocalizeFormat(QStringLiteral("sGeneratedWith"),
                                             QStringLiteral("This file was generated with %s"), {ProductName()});
    const QString date = locale.toString(now.date(), QLocale::ShortFormat);
    const QString time = locale.toString(now.time(), QLocale::ShortFormat);
    // No empty link when the product has no address.
    if (address.isEmpty())
        return QStringLiteral("%1 at %2 %3").arg(generated, date, time);
    return QStringLiteral("%1 (<A HREF=\"%2\">%3</A>) at %4 %5").arg(generated, address, shown, date, time);
}

void TfmBaseHTMLReportWizard::SetDatabase(TMetaDatabase* database)
{
    TMetaDatabase* previous = Database;
    if (database == previous)
        return;
    // Decided before the database changes, since the old alias is needed. A header or footer that
    // names the old alias is taken for generated text and replaced; one written without it is
    // kept. With the alias Sales, "My report" stays and "host/db - Sales" goes.
    const QString previousAlias = previous ? QString::fromUtf8(previous->GetAlias()) : QString();
    const bool replaceHeader = !previous || mmHeader->toPlainText().contains(previousAlias);
    const bool replaceFooter = !previous || mmFooter->toPlainText().contains(previousAlias);
    // A path the user typed differs from the old default and stays. GetDefaultOutputDir accepts
    // null, so this also works for the first database.
    if (edPath->text().isEmpty() || edPath->text() == GetDefaultOutputDir(previous))
        edPath->setText(GetDefaultOutputDir(database));
    TfmThreadedWizard::SetDatabase(database);
    // Brings the list in line when the database was set from code; the flag keeps the change from
    // calling back into SetDatabase.
    if (const int at = int(FDatabases.indexOf(database)); at >= 0 && at != cbSourceDB->currentIndex()) {
        FFilling = true;
        cbSourceDB->setCurrentIndex(at);
        FFilling = false;
    }
    // Comes after the base class call, because the default texts read the new Database.
    if (replaceHeader)
        mmHeader->setPlainText(GetDefaultHeader());
    if (replaceFooter)
        mmFooter->setPlainText(GetDefaultFooter());
    UpdateButtons();
}

QString TfmBaseHTMLReportWizard::GetWindowText() const
{
    if (Database)
        return LocalizeFormat(QStringLiteral("sHtmlReportWizardFmt"), QStringLiteral("HTML Report Wizard - [%s]"),
                              {QString::fromUtf8(Database->GetAlias())});
    return Loc("sHtmlReportWizard", "HTML Report Wizard");
}

QString TfmBaseHTMLReportWizard::GetTemplatesKey() const
{
    return QStringLiteral("Templates\\") + GetStorageSection();
}

// ---- object types

QCheckBox* TfmBaseHTMLReportWizard::AddReportedObject(const QString& caption, THTMLReportObjectType type)
{
    auto* item = new QCheckBox(caption, cgReportedObjects);
    item->setObjectName(QStringLiteral("ch") + HTMLReportObjectTypeName(type));
    // GetReportedObjects and SetReportedObjects find the type through this property, not through
    // the position in the list.
    item->setProperty("Tag", int(type));
    item->setChecked(true);
    auto* grid = static_cast<QGridLayout*>(cgReportedObjects->layout());
    const int at = int(FItems.size());
    // Fills downwards, nine to a column: the eleventh item has at = 10 and goes to row 1, column
    // 1.
    grid->addWidget(item, at % 9, at / 9);
    FItems << item;
    connect(item, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
    return item;
}

void TfmBaseHTMLReportWizard::ClearReportedObjects()
{
    // Deleting a box also takes it out of the grid, and the empty list lets the next
    // AddReportedObject start at the top again.
    qDeleteAll(FItems);
    FItems.clear();
}

THTMLReportObjectTypes TfmBaseHTMLReportWizard::GetReportedObjects() const
{
    THTMLReportObjectTypes types;
    for (QCheckBox* item : FItems) {
        const int tag = item->property("Tag").toInt();
        // The tag is checked first because it is used as an index into the set.
        if (item->isChecked() && tag >= 0 && tag < HTMLReportObjectTypeCount)
            types.set(size_t(tag));
    }
    return types;
}

void TfmBaseHTMLReportWizard::SetReportedObjects(const THTMLReportObjectTypes& types)
{
    for (QCheckBox* item : FItems) {
        const int tag = item->property("Tag").toInt();
        item->setChecked(tag >= 0 && tag < HTMLReportObjectTypeCount && types.test(size_t(tag)));
    }
}

// ---- the style sheet

QStringList TfmBaseHTMLReportWizard::StyleSheetLines() const
{
    QString text = CSSMemo->text();
    // Line ends are made uniform and one closing line end is dropped, so "a\r\nb\n" gives the two
    // lines a and b. An empty editor gives one empty line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

void TfmBaseHTMLReportWizard::SetEditorText(const QStringList& lines)
{
    CSSMemo->setText(lines.join(QLatin1Char('\n')));
}

void TfmBaseHTMLReportWizard::EditorChanged()
{
    // Text set by code is let through without marking the sheet modified or moving the choice to
    // Custom.
    if (!FTrackCSSChanges)
        return;
    FCSSModified = true;
    if (cbCSSTemplate->currentIndex() != 0) {
        FFilling = true;
        cbCSSTemplate->setCurrentIndex(0);
        FFilling = false;
        // Choosing Custom by hand keeps the text: no render is due for it.
        tiChangeTemplate->stop();
    }
}

void TfmBaseHTMLReportWizard::ApplyChosenTemplate()
{
    tiChangeTemplate->stop();
    // Without this the new text would reach EditorChanged and set the choice back to Custom.
    FTrackCSSChanges = false;
    const int index = cbCSSTemplate->currentIndex();
    // Entry 1 is built-in sheet 0 and entry 4 is sheet 3; Custom leaves the text alone and is just
    // rendered.
    if (index >= 1 && index <= 4)
        SetEditorText(BuiltInReportStyleSheet(index - 1));
    RenderPreview();
    // Set by hand, as tracking was off: the chosen sheet must be stored by CreateThread and
    // written by SaveTemplate.
    FCSSModified = true;
    FTrackCSSChanges = true;
}

QString TfmBaseHTMLReportWizard::PreviewFolder() const
{
    return FPreviewDir ? FPreviewDir->path() : QString();
}

void TfmBaseHTMLReportWizard::RenderPreview()
{
    // A folder of the wizard's own: nothing planted in the shared temporary folder can
    // redirect the writes. It goes with the wizard.
    if (!FPreviewDir) {
        FPreviewDir = std::make_unique<QTemporaryDir>(ProgramTempDir() + QStringLiteral("/report-XXXXXX"));
        if (!FPreviewDir->isValid()) {
            // Dropped so that the next render tries again to make a folder.
            FPreviewDir.reset();
            return;
        }
    }
    ++FRenders;
    const QDir dir(FPreviewDir->path());
    const QString css = dir.filePath(QStringLiteral("HTMLReport.css"));
    const QString html = dir.filePath(QStringLiteral("HTMLReport.html"));
    QFile::remove(css);
    QFile cssFile(css);
    // The preview does not read these files back: page and sheet are passed to it from memory
    // below.
    if (cssFile.open(QIODevice::WriteOnly))
        cssFile.write(StyleSheetLines().join(QLatin1Char('\n')).toUtf8());
    cssFile.close();
    const QString address = ProductWebAddress();
    const QString generated =
        LocalizeFormat(QStringLiteral("sGeneratedWith"), QStringLiteral("This file was generated with %s"),
                       {ProductName()}) +
        (address.isEmpty() ? QString() : QStringLiteral(" (<a href=\"%1\">%1</a>)").arg(address.toHtmlEscaped()));
    // One arg call fills %1 with finished HTML, link included. A per cent sign followed by a digit
    // in this text would be taken for another place marker.
    const QString page = QStringLiteral(
        "<html><head><title>Example</title>"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"HTMLReport.css\"></head><body>"
        "<div id=\"nsbanner\"><div id=\"TitleRow\"><p class=\"dtH1\">Example</p></div></div>"
        "<p class=\"Base\"></p><p class=\"Base\"></p>"
        "<p class=\"Base\"><a href=\"HTMLReport.html\">Example</a>(7)</p>"
        "<div class=\"footer\"><br><hr></div>"
        "<table class=\"bannerparthead\" cellspacing=\"0\"><tr valign=\"middle\">"
        "<td class=\"runninghead\"><pre>%1</pre></td></tr></table>"
        "<p class=\"Base\"></p></body></html>")
                             .arg(generated);
    QFile::remove(html);
    QFile htmlFile(html);
    if (htmlFile.open(QIODevice::WriteOnly))
        htmlFile.write(page.toUtf8());
    htmlFile.close();
    // The browser applies the sheet itself: it reads no linked files.
    wbHTMLReport->document()->setDefaultStyleSheet(StyleSheetLines().join(QLatin1Char('\n')));
    // The default style sheet applies to HTML set after it, so this order must stay; turned round,
    // the page would show the previous sheet.
    wbHTMLReport->setHtml(page);
}

// ---- templates

void TfmBaseHTMLReportWizard::LoadTemplate(const QString& fileName)
{
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        throw Exception(LocalizeFormat(QStringLiteral("sCouldNotFindTemplate"),
                                       QStringLiteral("Could not find the template file %s!"), {fileName}));
    // Filled with the present values first, so what the reader leaves untouched goes back into the
    // widgets unchanged. The object types and the sheet's fields are not filled here and start
    // from the defaults of the structure.
    THTMLReportTemplate data;
    data.OutputDirectory = edPath->text();
    data.DDLFontSize = tbDDLFontSize->value();
    data.LoadReport = chShowReport->isChecked();
    data.Header = mmHeader->toPlainText();
    data.Footer = mmFooter->toPlainText();
    ReadHTMLReportTemplate(file.readAll(), data);
    edPath->setText(data.OutputDirectory);
    SetReportedObjects(data.DatabaseObjects);
    tbDDLFontSize->setValue(data.DDLFontSize);
    chShowReport->setChecked(data.LoadReport);
    mmHeader->setPlainText(data.Header);
    mmFooter->setPlainText(data.Footer);
    FTrackCSSChanges = false;
    if (data.HasCSS) {
        SetEditorText(data.CSS);
        FCSSModified = true;
    }
    FTrackCSSChanges = true;
    // A changed index starts the timer: half a second later the preview is rendered, and for 1 to
    // 4 the built-in sheet is put into the editor.
    cbCSSTemplate->setCurrentIndex(data.CSSTemplate);
    TemplateFileName = fileName;
    UpdateButtons();
}

void TfmBaseHTMLReportWizard::SaveTemplate(const QString& fileName)
{
    // An old file is removed first; when that fails the method raises before anything is written.
    if (QFileInfo::exists(fileName) && !QFile::remove(fileName))
        throw Exception(Loc("sFileWriteError", "File write error!"));
    THTMLReportTemplate data;
    data.OutputDirectory = edPath->text();
    data.DatabaseObjects = GetReportedObjects();
    data.DDLFontSize = tbDDLFontSize->value();
    data.Header = mmHeader->toPlainText();
    data.Footer = mmFooter->toPlainText();
    data.LoadReport = chShowReport->isChecked();
    data.CSSTemplate = cbCSSTemplate->currentIndex();
    // Without a change the sheet's text is left out; loading such a file leaves the editor to the
    // chosen list entry.
    data.HasCSS = FCSSModified;
    if (FCSSModified)
        data.CSS = StyleSheetLines();
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(WriteHTMLReportTemplate(data)) < 0)
        throw Exception(Loc("sFileWriteError", "File write error!"));
}

// ---- running

bool TfmBaseHTMLReportWizard::CanGoNext() const
{
    if (!TfmThreadedWizard::CanGoNext())
        return false;
    QWidget* page = ActivePage();
    if (page == tsBegin)
        return Database && cbSourceDB->currentIndex() >= 0 && !edPath->text().trimmed().isEmpty();
    if (page == tsOptions)
        return GetReportedObjects().any();
    return true;
}

void TfmBaseHTMLReportWizard::UpdateButtons()
{
    TfmThreadedWizard::UpdateButtons();
    // Loading belongs to the first page and saving to the last, and neither is offered while the
    // report runs.
    if (aLoadTemplate)
        aLoadTemplate->setEnabled(ActivePage() == tsBegin && !IsProcessing());
    if (aSaveTemplate)
        aSaveTemplate->setEnabled(ActivePage() == tsFinish && !IsProcessing());
}

bool TfmBaseHTMLReportWizard::eventFilter(QObject* watched, QEvent* event)
{
    // Turning the wheel over the list without focus would change the style sheet by accident, so
    // the event is swallowed; with focus the wheel works as usual.
    if (watched == cbCSSTemplate && event->type() == QEvent::Wheel && !cbCSSTemplate->hasFocus()) {
        event->accept();
        return true;
    }
    return TfmThreadedWizard::eventFilter(watched, event);
}

void TfmBaseHTMLReportWizard::PageChanged()
{
    TfmThreadedWizard::PageChanged();
    // The tab signal does not fire when the preview tab is already current, so entering the page
    // renders it here.
    if (ActivePage() == tsCSS && pcCSSEditor->currentWidget() == tsCSSPreview)
        RenderPreview();
}

TWizardThread* TfmBaseHTMLReportWizard::CreateThread()
{
    // What the worker reads of the wizard, taken here on the main thread.
    if (FCSSModified)
        SetHTMLReportStyleSheet(StyleSheetLines());
    THTMLReportSettings settings;
    settings.Folder = edPath->text().trimmed();
    settings.Header = mmHeader->toPlainText();
    settings.Footer = mmFooter->toPlainText();
    settings.ObjectTypes = GetReportedObjects();
    settings.DDLFontSize = tbDDLFontSize->value();
    settings.OpenReport = chShowReport->isChecked();
    // Read after the editor's text was stored above, so it is the edited sheet, or the stored one
    // when nothing was changed.
    settings.StyleSheet = HTMLReportStyleSheet();
    TWizardThread* thread = CreateReportThread(settings);
    thread->CopyDatabase(Database);
    // The worker uses the copy, so the copy must live in the worker's thread; moveToThread has to
    // be called from the thread the object is in now, which is this one.
    if (thread->DatabaseCopy)
        thread->DatabaseCopy->moveToThread(thread);
    return thread;
}

void TfmBaseHTMLReportWizard::BeforeStop()
{
    // The cast gives null when the thread is gone or of another type, and there is then nothing to
    // stop.
    if (auto* thread = qobject_cast<TBaseHTMLReportThread*>(Thread.data()))
        thread->Stop();
}

void TfmBaseHTMLReportWizard::ProcessFinished()
{
    // The page is opened before the base class finishes up. An empty PageToOpen opens nothing.
    if (auto* thread = qobject_cast<TBaseHTMLReportThread*>(Thread.data()))
        if (!thread->PageToOpen().isEmpty() && PageOpener)
            PageOpener(QUrl::fromLocalFile(thread->PageToOpen()));
    TfmThreadedWizard::ProcessFinished();
}

} // namespace harlock
