/*
 * Runs the HTML report generator against a scratch Firebird database and inspects the folder it
 * writes. The fixture's admin connection creates the database, Seed fills it and detaches, and
 * then the report reads it through db, a separate model object, and writes into out. What comes
 * back is checked in several ways: the sorted file list, links resolved by CheckLinks, pages
 * parsed with libxml2, golden copies and, for table DDL, the output of isql. Seed has to come
 * before a report run, because the run sees just what is in the database by then. The last test
 * drives the same report from a worker thread.
 */
#include "ibmodel/IBMeta.h"
#include "reports/HTMLReportRunner.h"
#include "reports/IBHTMLReport.h"
#include "tests/ddl/extract/ExtractLiveSupport.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/Eventually.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::ExpectGolden;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;
using harlock::test::ReadAll;

namespace {

using E = THTMLReportEnums;

// Executed one by one in this order, so an object has to follow those it refers to: domains before
// the tables that use them, CUSTOMER before ORDERS with its foreign key, G_ORDERS before the
// trigger that calls it. Tests rely on the contents, for example on three tables, one role and two
// domains, so an added object changes their expected lists and counts.
const char* const SchemaStatements[] = {
    "create domain D_AMOUNT as numeric(12,2) default 0 not null",
    "create domain D_NAME as varchar(40) default 'none'",
    "create table CUSTOMER (ID integer not null, NAME D_NAME, PARENT_ID integer, "
    "constraint PK_CUSTOMER primary key (ID), "
    "constraint FK_CUSTOMER_PARENT foreign key (PARENT_ID) references CUSTOMER (ID))",
    "create table ORDERS (ID integer not null, CUSTOMER_ID integer, AMOUNT D_AMOUNT, "
    "NOTE varchar(100) default 'x', constraint PK_ORDERS primary key (ID), "
    "constraint FK_ORDERS_CUSTOMER foreign key (CUSTOMER_ID) references CUSTOMER (ID) on delete cascade, "
    "constraint CHK_AMOUNT check (AMOUNT >= 0))",
    "create table NOTES (TXT varchar(10))",
    "create descending index IX_ORDERS_AMOUNT on ORDERS (AMOUNT)",
    "create index IX_ORDERS_NOTE on ORDERS (NOTE)",
    "alter index IX_ORDERS_NOTE inactive",
    "create view V_ORDERS (ID, AMOUNT) as select ID, AMOUNT from ORDERS",
    "create generator G_ORDERS",
    "create exception E_NEGATIVE 'Amount must not be negative'",
    "create role R_CLERK",
    "create trigger TR_ORDERS_BI for ORDERS active before insert position 0 as begin "
    "if (new.ID is null) then new.ID = gen_id(G_ORDERS, 1); end",
    "create trigger TR_V_ORDERS for V_ORDERS active before insert position 5 as begin end",
    "create procedure P_NOARGS as begin end",
    "create procedure P_TOTAL (CUST integer) returns (TOTAL numeric(15,2)) as begin "
    "select sum(AMOUNT) from ORDERS where CUSTOMER_ID = :CUST into :TOTAL; suspend; end",
    "comment on table ORDERS is 'Orders of customers'",
    "comment on column ORDERS.NOTE is 'first line\nsecond line'",
    "comment on domain D_AMOUNT is 'Money'",
};

// The report's folder inside a private parent: what escapes the folder lands in the
// parent, where no other program writes.
struct TReportFolder {
    // Declared before folder, whose initializer calls parent.filePath: members are initialized in
    // the order of declaration. The temporary directory is removed, report and all, when the
    // struct is destroyed.
    QTemporaryDir parent;
    QString folder = parent.filePath(QStringLiteral("report"));
    TReportFolder() { QDir().mkpath(folder); }
    QString path() const { return folder; }
    QString outside(const QString& name) const { return parent.filePath(name); }
};

// Holds two independent ways into one database: admin, a plain connection that creates, seeds and
// drops it, and db, the model object the report works on. The tests never call Connect on db, so a
// report run starts from an unconnected object.
struct ReportDatabase : ::testing::Test {
    IscTestDb admin;
    QString path;
    std::unique_ptr<TIFDatabase> db;
    TReportFolder out;

    // A failed ASSERT here ends SetUp, and the test body is then not run. TearDown still is, so it
    // has to cope with a fixture that is only half built.
    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        path = env.newDatabasePath(QStringLiteral("report"));
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        db->SetAlias("Report");
        // The same server and file that admin reached through env.remote(path), here given as
        // separate properties.
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        db->ClearModifications(false);
    }
    // db may still be null and admin without a handle if SetUp stopped early, hence the checks.
    void TearDown() override
    {
        // The report's connection goes first, because Firebird refuses to drop a database that
        // another attachment is using.
        if (db && db->GetConnected())
            db->Disconnect();
        db.reset();
        if (admin.handle())
            admin.drop();
    }
    // Stops at the first statement that fails and reports it with the server's message. Detaching
    // at the end leaves the report without a second attachment beside it, so a test that needs
    // more objects must pass them all in one call.
    void Seed(const char* const* statements, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            ASSERT_TRUE(admin.exec(QString::fromUtf8(statements[i])))
                << statements[i] << ": " << admin.error().toStdString();
        admin.detach();
    }
    // Runs a report over the given kinds with a fixed header and footer. Abort and progress are
    // both optional; note that RunHTMLReport takes them in the opposite order, after the callback
    // for the total, which stays empty here.
    THTMLReportResult Run(std::initializer_list<THTMLReportObjectType> kinds,
                          const std::atomic<bool>* abort = nullptr,
                          const std::function<void(const QString&)>& progress = {})
    {
        THTMLReportSettings settings;
        settings.Folder = out.path();
        settings.Header = QStringLiteral("Report header");
        settings.Footer = QStringLiteral("<i>footer</i>");
        for (auto kind : kinds)
            settings.ObjectTypes.set(kind);
        // Opening the report is asked for, but the callback merely counts the request. A test can
        // so tell a finished run, which opens one page, from an aborted one, which opens none.
        settings.OpenReport = true;
        settings.OnOpenPage = [this](const QString&) { ++opened; };
        return RunHTMLReport(db.get(), settings, {}, progress, abort);
    }
    QString File(const QString& relative) const { return out.path() + QLatin1Char('/') + relative; }
    // Lists the files below the report folder, relative to it, hidden ones included so that a
    // stray dot file shows up too. Empty folders do not appear. The sort is by character code, so
    // capitals come before small letters: Indices/IX_ORDERS_NOTE.html stands before
    // Indices/Index.html.
    QStringList Files() const
    {
        QStringList files;
        QDirIterator it(out.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(out.path()).relativeFilePath(it.next());
        files.sort();
        return files;
    }
    // Counts calls of OnOpenPage. Each test gets a fresh fixture, so it starts at zero.
    int opened = 0;
};

// moFunction is included although the schema declares no external function; the file list of the
// whole report then proves that an empty kind leaves no folder behind.
const THTMLReportObjectType AllKinds[] = {
    E::moDomain, E::moTable,      E::moView,  E::moProcedure, E::moTrigger, E::moGenerator,
    E::moException, E::moFunction, E::moIndex, E::moForeignKey, E::moCheck, E::moRole};

// What libxml2's HTML parser finds in a page: the link and image targets, script elements
// and the text.
struct TParsedPage {
    // Values of href and src in document order, still percent-encoded; CheckLinks decodes them.
    QStringList Targets;
    int Scripts = 0;
    // The text nodes joined without separators. The parser has already resolved entities, so an
    // escaped &lt;script&gt; reads as <script> here, while a real script element is counted in
    // Scripts.
    QString Text;
};

// Goes along the siblings in the loop and down to the children by recursion, which yields document
// order. A null node ends it at once, so a document without a root element needs no check by the
// caller.
void Walk(xmlNode* node, TParsedPage& page)
{
    for (; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE) {
            const QByteArray name = QByteArray(reinterpret_cast<const char*>(node->name)).toLower();
            if (name == "script")
                ++page.Scripts;
            for (const char* attribute : {"href", "src"})
                if (xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(attribute))) {
                    page.Targets << QString::fromUtf8(reinterpret_cast<const char*>(value));
                    // xmlGetProp returns a newly allocated copy, which the caller has to free.
                    xmlFree(value);
                }
        } else if (node->type == XML_TEXT_NODE) {
            page.Text += QString::fromUtf8(reinterpret_cast<const char*>(node->content));
        }
        Walk(node->children, page);
    }
}

// Reads the page as UTF-8 with the parser's messages turned off and without network access. The
// parser repairs faulty markup instead of rejecting it, so well-formedness is tested apart from
// this, with xmllint.
TParsedPage ParsePage(const QString& file)
{
    TParsedPage page;
    const QByteArray bytes = ReadAll(file);
    htmlDocPtr doc = htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    // No document gives an empty page: no targets, no scripts, no text.
    if (!doc)
        return page;
    Walk(xmlDocGetRootElement(doc), page);
    xmlFreeDoc(doc);
    return page;
}

// Every link and image of every page resolves to a written file; the pages' link targets.
QStringList CheckLinks(const QString& root)
{
    // Collected relative to the root, over all pages and with repeats, so a caller can check which
    // sections are linked at all.
    QStringList targets;
    QDirIterator it(root, {"*.html"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString page = it.next();
        const TParsedPage parsed = ParsePage(page);
        EXPECT_EQ(parsed.Scripts, 0) << page.toStdString();
        for (const QString& target : parsed.Targets) {
            // A link is a URL but the file on disk has the plain name, so percent escapes have to
            // be undone before the lookup.
            const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
            // Resolves a target against the folder of its own page. In Triggers/Index.html the
            // target ../Views/V_ORDERS.html becomes Views/V_ORDERS.html under the root, since
            // cleanPath folds the "..". Without that folding the prefix test below would accept a
            // path that climbs out again after the root.
            const QString resolved =
                QDir::cleanPath(QFileInfo(page).absolutePath() + QLatin1Char('/') + decoded);
            EXPECT_TRUE(resolved.startsWith(QDir::cleanPath(root))) << target.toStdString();
            EXPECT_TRUE(QFileInfo::exists(resolved))
                << QDir(root).relativeFilePath(page).toStdString() << " -> " << target.toStdString();
            targets << QDir(root).relativeFilePath(resolved);
        }
    }
    return targets;
}

} // namespace

// Reports every kind in AllKinds at once. It calls RunHTMLReport directly, not through Run,
// because it also needs the callback for the total and wants pages without a header or footer.
TEST_F(ReportDatabase, WholeReportPagesAndLinks)
{
    Seed(SchemaStatements, std::size(SchemaStatements));
    THTMLReportSettings settings;
    settings.Folder = out.path();
    for (auto kind : AllKinds)
        settings.ObjectTypes.set(kind);
    settings.OpenReport = true;
    settings.OnOpenPage = [this](const QString&) { ++opened; };
    // Starts at -1, which no list size can equal, so a total that is never announced fails the
    // comparison with the progress calls.
    int total = -1;
    QStringList progress;
    const THTMLReportResult result = RunHTMLReport(
        db.get(), settings, [&](int t) { total = t; },
        [&](const QString& name) { progress << name; });
    ASSERT_FALSE(result.Failed) << result.Error.toStdString();
    EXPECT_FALSE(result.Aborted);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(total, progress.size());

    // Kept in the order Files() sorts in, by character code; a new entry in another place fails
    // the comparison even if the file exists.
    const QStringList expected = {
        "Check Constraints/CHK_AMOUNT.html", "Check Constraints/Index.html",
        "Domains/D_AMOUNT.html", "Domains/D_NAME.html", "Domains/Index.html",
        "Exceptions/E_NEGATIVE.html", "Exceptions/Index.html",
        "Foreign Keys/FK_CUSTOMER_PARENT.html", "Foreign Keys/FK_ORDERS_CUSTOMER.html",
        "Foreign Keys/Index.html", "Generators/G_ORDERS.html", "Generators/Index.html",
        "HTMLReport.css", "Images/FK.bmp", "Images/GoIndex.bmp", "Images/GoNext.bmp",
        "Images/GoPrev.bmp", "Images/PK.bmp", "Images/Yes.bmp", "Index.html",
        "Indices/IX_ORDERS_AMOUNT.html", "Indices/IX_ORDERS_NOTE.html", "Indices/Index.html",
        "Procedures/Index.html", "Procedures/P_NOARGS.html", "Procedures/P_TOTAL.html",
        "Roles/Index.html", "Roles/R_CLERK.html", "Tables/CUSTOMER.html", "Tables/Index.html",
        "Tables/NOTES.html", "Tables/ORDERS.html", "Triggers/Index.html",
        "Triggers/TR_ORDERS_BI.html", "Triggers/TR_V_ORDERS.html", "Views/Index.html",
        "Views/V_ORDERS.html"};
    // Indices behind keys are listed too; the check above names the user's own.
    QStringList files = Files();
    // remove_if keeps the remaining names in their order, so the list is still sorted for the
    // comparison.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const QString& f) { return f.startsWith("Indices/RDB$"); }),
                files.end());
    EXPECT_EQ(files, expected);
    CheckLinks(out.path());
    // Every page is well-formed HTML to an outside reader (one xmllint run for them all).
    QStringList pages;
    for (const QString& file : Files())
        if (file.endsWith(QLatin1String(".html")))
            pages << File(file);
    // The program has to be on the path: if it cannot start, waitForFinished returns false and the
    // test fails rather than skipping this step.
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--html"), QStringLiteral("--noout")} + pages);
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0);
    // The parser's complaints go to standard error, so it has to be empty in addition to the exit
    // code being zero.
    EXPECT_EQ(lint.readAllStandardError().toStdString(), "");

    for (const char* page : {"Index.html", "Tables/Index.html", "Tables/ORDERS.html",
                             "Tables/CUSTOMER.html", "Views/V_ORDERS.html", "Domains/D_AMOUNT.html",
                             "Procedures/P_NOARGS.html", "Indices/Index.html",
                             "Generators/G_ORDERS.html", "Functions/Index.html"}) {
        if (!QFile::exists(File(page)))
            continue; // no external functions: no folder (checked by the file list)
        QByteArray bytes = ReadAll(File(page));
        // The database file's name is this run's.
        bytes.replace(QFileInfo(path).completeBaseName().toUtf8(), "DATABASE");
        // The golden name flattens the path: Tables/ORDERS.html is compared with
        // live/Tables_ORDERS.html. Only the page's own slash is replaced, not the one after live.
        ExpectGolden(QStringLiteral("live/") + QString::fromLatin1(page).replace('/', '_'), bytes);
    }
    const QByteArray orders = ReadAll(File("Tables/ORDERS.html"));
    // A default taken from the domain; the self-reference under both headings.
    EXPECT_TRUE(orders.contains("<P CLASS=\"Base2\">0</P>"));
    const QByteArray customer = ReadAll(File("Tables/CUSTOMER.html"));
    EXPECT_EQ(customer.count("FK_CUSTOMER_PARENT.html"), 2);
    // NOTES has no foreign key and none points to it, so the page has to say so instead of showing
    // an empty table.
    EXPECT_TRUE(ReadAll(File("Tables/NOTES.html")).contains("There are no references for table NOTES"));
    const QByteArray noArgs = ReadAll(File("Procedures/P_NOARGS.html"));
    EXPECT_TRUE(noArgs.contains("There are no input parameters for procedure P_NOARGS"));
    EXPECT_TRUE(noArgs.contains("There are no output parameters for procedure P_NOARGS"));
    const QByteArray triggers = ReadAll(File("Triggers/Index.html"));
    // TR_V_ORDERS belongs to a view, so its link has to lead to the Views folder and not to
    // Tables.
    EXPECT_TRUE(triggers.contains("../Views/V_ORDERS.html"));
    // The page of a table's part shows the statement that makes it.
    const std::pair<const char*, const char*> parts[] = {
        {"Indices/IX_ORDERS_AMOUNT.html", "CREATE DESC INDEX IX_ORDERS_AMOUNT ON ORDERS(AMOUNT);"},
        {"Indices/IX_ORDERS_NOTE.html", "ALTER INDEX IX_ORDERS_NOTE INACTIVE;"},
        {"Foreign Keys/FK_ORDERS_CUSTOMER.html",
         "ADD CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMER(ID) ON "
         "DELETE CASCADE;"},
        {"Check Constraints/CHK_AMOUNT.html",
         "ALTER TABLE ORDERS ADD CONSTRAINT CHK_AMOUNT check (AMOUNT >= 0);"},
    };
    // Compared on the parsed text, where the tags around single words are gone. simplified() turns
    // line breaks, runs of blanks and non-breaking spaces into single blanks, so the layout of the
    // statement on the page does not matter.
    for (const auto& [page, statement] : parts) {
        const QString text = ParsePage(File(QString::fromUtf8(page))).Text.simplified();
        EXPECT_TRUE(text.contains(QString::fromUtf8(statement)))
            << page << ": " << text.toStdString();
    }
}

// A table's DDL writes every domain name the way isql -x does: the employee database's
// FIRSTNAME and LASTNAME quoted (isql takes them for keywords), SALARY, BUDGET and PHONENUMBER
// bare, a lower-case name and a reserved word quoted.
TEST_F(ReportDatabase, TableDdlQuotesDomainNamesAsIsqlDoes)
{
    if (test::Isql().isEmpty())
        GTEST_SKIP() << "isql-fb not found";
    // Columns have one-letter names so that the pattern further down can find them; E is left out,
    // which makes seven of them.
    const char* const statements[] = {
        "create domain FIRSTNAME as varchar(15)",
        "create domain LASTNAME as varchar(20)",
        "create domain SALARY as numeric(10,2)",
        "create domain BUDGET as decimal(12,2)",
        "create domain \"d_lower\" as integer",
        "create domain \"SELECT\" as integer",
        "create domain PHONENUMBER as varchar(20)",
        "create table STAFF (A FIRSTNAME, B LASTNAME, C SALARY, D BUDGET, F \"d_lower\", "
        "G \"SELECT\", H PHONENUMBER)",
    };
    Seed(statements, std::size(statements));
    const THTMLReportResult result = Run({E::moTable});
    ASSERT_FALSE(result.Failed) << result.Error.toStdString();
    // The columns' types as the page's DDL shows them (tags out, blanks as blanks).
    QString page = QString::fromUtf8(ReadAll(File("Tables/STAFF.html")));
    // Searched in the raw markup, since the tags are still in place here: the keywords CREATE and
    // TABLE stand in separate spans.
    const qsizetype create = page.indexOf(QLatin1String("CREATE</span> <span class=\"s3\">TABLE"));
    ASSERT_GE(create, 0) << page.toStdString();
    QString ddl = page.mid(create);
    // Line breaks have to be restored before the tags are stripped. Otherwise the columns would
    // run together on one line and the pattern's line start would find just the first.
    ddl.replace(QRegularExpression(QStringLiteral("<br>")), QStringLiteral("\n"));
    ddl.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    ddl.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    ddl.replace(QLatin1String("&quot;"), QLatin1String("\""));
    // Cut only after the entities are replaced, because the semicolon of an &nbsp; would end the
    // statement early.
    ddl = ddl.left(ddl.indexOf(QLatin1Char(';')));
    // The same from isql -x.
    QString extract;
    ASSERT_TRUE(test::RunIsqlWith({QStringLiteral("-x"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                   FbTestEnv::get().remote(path)},
                                  &extract))
        << extract.toStdString();
    const qsizetype table = extract.indexOf(QLatin1String("CREATE TABLE STAFF"));
    ASSERT_GE(table, 0) << extract.toStdString();
    QString isql = extract.mid(table);
    isql = isql.left(isql.indexOf(QLatin1Char(';')));
    // Takes a column letter at the start of a line or after the opening bracket, and the type name
    // after it, with its quotes if it has them. The line F "d_lower", gives F "d_lower" and C
    // SALARY, gives C SALARY, so a difference in quoting alone makes the lists differ.
    const auto types = [](const QString& text) {
        QStringList columns;
        const QRegularExpression column(QStringLiteral("(?:^|\\()\\s*([A-H])\\s+(\"[^\"]+\"|[A-Za-z0-9_$]+)"),
                                        QRegularExpression::MultilineOption);
        for (auto it = column.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            columns << m.captured(1) + QLatin1Char(' ') + m.captured(2);
        }
        return columns;
    };
    const QStringList expected = types(isql);
    // Without this check two empty lists would compare equal, and a pattern that matches nothing
    // would pass.
    ASSERT_EQ(expected.size(), 7) << isql.toStdString();
    EXPECT_EQ(types(ddl), expected) << ddl.toStdString() << "\n---\n" << isql.toStdString();
}

// With just two kinds chosen, a link into any other section would lead to a page that was not
// written. Images, the style sheet and the main index are shared and stay allowed.
TEST_F(ReportDatabase, TablesAloneLinkNoOtherSection)
{
    Seed(SchemaStatements, std::size(SchemaStatements));
    const THTMLReportResult result = Run({E::moTable, E::moRole});
    ASSERT_FALSE(result.Failed) << result.Error.toStdString();
    EXPECT_EQ(result.Total, 4); // three tables and a role
    const QStringList targets = CheckLinks(out.path());
    for (const QString& target : targets)
        EXPECT_TRUE(target.startsWith("Tables/") || target.startsWith("Roles/") ||
                    target.startsWith("Images/") || target == "Index.html" ||
                    target == "HTMLReport.css")
            << target.toStdString();
    // The domain shows as text on the table page.
    EXPECT_TRUE(ReadAll(File("Tables/ORDERS.html")).contains("<P CLASS=\"Base2\">D_AMOUNT</P>"));
    QStringList folders = QDir(out.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    folders.sort();
    EXPECT_EQ(folders, (QStringList{"Images", "Roles", "Tables"}));
}

// Object names, a comment and a check condition carry quotes, markup and path parts. They have to
// be escaped on the pages and turned into plain file names, and the links between the two still
// have to resolve, which CheckLinks tests.
TEST_F(ReportDatabase, HostileMetadataShowsAsText)
{
    const char* const statements[] = {
        "create table \"Q\"\"uote&Co <b>\" (ID integer not null primary key, "
        "V integer, constraint \"CHK<script>\" check (V <> 1 or '<script>alert(1)</script>' = ''))",
        "comment on table \"Q\"\"uote&Co <b>\" is '<script>alert(1)</script>'",
        "create table \"../../x\" (ID integer)",
    };
    Seed(statements, std::size(statements));
    const THTMLReportResult result = Run({E::moTable, E::moCheck, E::moIndex});
    ASSERT_FALSE(result.Failed) << result.Error.toStdString();
    CheckLinks(out.path());
    // Nothing is written outside the report folder.
    EXPECT_FALSE(QFile::exists(out.outside(QStringLiteral("x.html"))));
    // Unchanged, the name ../../x would lead from Tables up to the report folder and on to its
    // parent, as x.html. The parent must therefore hold the report folder and nothing else.
    EXPECT_EQ(QDir(out.outside(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("report")});
    // The slashes have become underscores, so the dots that remain are part of one file name
    // inside Tables.
    EXPECT_TRUE(QFile::exists(File("Tables/___.._x.html")));
    ASSERT_TRUE(QFile::exists(File("Tables/Q_uote&Co_b_.html"))) << Files().join(" ").toStdString();
    const TParsedPage table = ParsePage(File("Tables/Q_uote&Co_b_.html"));
    // Both halves matter: no script element exists, and the same characters are still there to
    // read as text. Dropping the markup would pass the first check but not the second.
    EXPECT_EQ(table.Scripts, 0);
    EXPECT_TRUE(table.Text.contains("<script>alert(1)</script>"));
    EXPECT_TRUE(table.Text.contains("Q\"uote&Co <b>"));
    const TParsedPage checks = ParsePage(File("Check Constraints/Index.html"));
    EXPECT_TRUE(checks.Text.contains("'<script>alert(1)</script>'"));
}

// Two domains come first, so the third progress call belongs to CUSTOMER, the first table. The
// flag set inside that call lets the page in hand be finished and stops the run before NOTES.
TEST_F(ReportDatabase, AbortInTheMiddleOfASection)
{
    Seed(SchemaStatements, std::size(SchemaStatements));
    std::atomic<bool> abort{false};
    int seen = 0;
    const THTMLReportResult result = Run({E::moDomain, E::moTable}, &abort, [&](const QString&) {
        if (++seen == 3)
            abort = true; // the first table's page is written, the second is not
    });
    EXPECT_TRUE(result.Aborted);
    EXPECT_FALSE(result.Failed) << result.Error.toStdString();
    // Run asks for the report to be opened, yet an aborted one must not be.
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(QFile::exists(File("Tables/CUSTOMER.html")));
    EXPECT_FALSE(QFile::exists(File("Tables/NOTES.html")));
    // The section's index was begun but its end not written, which shows that the stop came within
    // the section and not after it.
    EXPECT_FALSE(ReadAll(File("Tables/Index.html")).contains("</HTML>"));
}

// Runs the report on THTMLReportThread twice, once to the end and once with Stop called before
// start, and checks what the signals deliver.
TEST_F(ReportDatabase, WorkerThreadReportsToTheGuiThread)
{
    Seed(SchemaStatements, std::size(SchemaStatements));
    struct Case {
        const char* Label;
        bool StopFirst;
    };
    for (const Case c : {Case{"run", false}, Case{"stopped before the first page", true}}) {
        SCOPED_TRACE(c.Label);
        // Each round has a folder of its own, so the pages of the first cannot be mistaken for
        // output of the stopped second one.
        QTemporaryDir folder;
        THTMLReportSettings settings;
        settings.Folder = folder.path();
        settings.ObjectTypes.set(E::moTable);
        THTMLReportThread thread(db.get(), settings);
        // As the context object of the connections it decides where the lambdas run. Without it
        // they would run in the emitting worker and touch the local counters from there.
        QObject gui; // handlers run queued on the GUI thread
        int total = -1, started = 0, finished = 0;
        // failed starts as true, so it takes a ReportFinished signal that says otherwise to clear
        // it.
        bool aborted = false, failed = true;
        QObject::connect(&thread, &THTMLReportThread::TotalKnown, &gui, [&](int t) {
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            total = t;
        });
        QObject::connect(&thread, &THTMLReportThread::ObjectStarted, &gui,
                         [&](const QString&) { ++started; });
        QObject::connect(&thread, &THTMLReportThread::ReportFinished, &gui,
                         [&](bool a, bool f, const QString&) {
                             ++finished;
                             aborted = a;
                             failed = f;
                         });
        // Stop comes before start on purpose: the request has to survive the start of the thread.
        if (c.StopFirst)
            thread.Stop();
        thread.start();
        ASSERT_EVENTUALLY(finished == 1, 60000);
        // The signal arrives while the thread may still be winding down. It has to have ended
        // before Result() is read and before the object is destroyed, as a QThread must not be
        // destroyed while running.
        thread.wait();
        EXPECT_FALSE(failed) << thread.Result().Error.toStdString();
        EXPECT_EQ(aborted, c.StopFirst);
        // The total is announced in the stopped round too: three tables known, none of them
        // started.
        EXPECT_EQ(total, 3);
        EXPECT_EQ(started, c.StopFirst ? 0 : 3);
        EXPECT_EQ(QFile::exists(folder.path() + "/Tables/ORDERS.html"), !c.StopFirst);
        // Closes the connection so that the next round's thread begins with an unconnected
        // database, like the first.
        db->Disconnect();
    }
}
