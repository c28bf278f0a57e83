// The import wizard's XML data packet, XML document and Access pages over a memory
// destination: the source's fields or nodes offered, Auto Fill, maps through templates,
// the Access table or query chosen, and sources their readers refuse.
#include "dataio/import/IBDataImportF.h"
#include "importkit/readers/Sorrel3Access.h"
#include "platform/db/MemData.h"
#include "shell/dialogs/TripleListFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/EditFm.h"
#include "tests/dataio/ImportXMLFiles.h"
#include "widgets/treelist/TreeList.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using sorrel::TMdbReaderRun;

// Common ground of the tests: a temporary directory with one source file for each type, a
// destination of five visible fields and a recorder of message boxes. Each test gets its own
// fixture, so Messages and PasswordsAsked start empty and at zero, but wizards built within one
// test share them along with ds.
class ImportWizardSources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program path is set on the class, not on a wizard, and one test below points it at a
        // missing file. Setting it here gives each test a working reader whatever ran before.
        TMdbReaderRun::SetProgram(HARLOCK_MDBREAD_PATH);
        // A fatal failure in SetUp keeps the test body from running, so no test works without a
        // directory to write its sources to.
        ASSERT_TRUE(Dir.isValid());
        // The tests refer to these fields by letter and by position: A is index 0 and E is index
        // 4. Changing their order or number changes the expected maps and destination lists.
        for (const char* name : {"A", "B", "C", "D", "E"})
            ds.AddField(QLatin1String(name), ftString, 20);
        // An invisible field must not turn up among the wizard's destinations; the expected list
        // of A to E checks that.
        ds.AddField(QStringLiteral("HIDDEN"), ftString, 20)->SetVisible(false);
        ds.Open();
        // Message boxes would wait for a user. The hook notes the text and closes the box with OK
        // through a zero timer, so that done() runs from the event loop after the box is shown and
        // not from inside the show call. Forms of other types pass through untouched.
        MessageFormShowHook = [this](QWidget* form) {
            if (auto* box = qobject_cast<TMessageForm*>(form)) {
                Messages << box->MessageLabel()->text();
                QTimer::singleShot(0, box, [box] { box->done(mrOk); });
            }
        };
        Packet = WriteFile("people.xml", test::PeoplePacket(3));
        Document = WriteFile("doc.xml", test::PeopleDocument(3));
        Access = WriteFile("people.mdb", test::PeopleAccess(3));
    }
    // The hook installed in SetUp captures this fixture, so it must be gone before the fixture is
    // destroyed; otherwise the next message form shown would call into a dead object.
    void TearDown() override { MessageFormShowHook = SavedHook; }

    // Builds a wizard as the tests need it: construction is completed by AfterConstruction, then
    // the destination is attached and the password question is answered without a dialog. The
    // wizard gets a pointer to ds, so it must not outlive the fixture.
    std::unique_ptr<TfmIBDataImport> NewWizard()
    {
        auto w = std::make_unique<TfmIBDataImport>();
        w->AfterConstruction();
        w->UseDestination(&ds, false, QStringLiteral("T"));
        // Counts the questions and answers each with the same password. Returning true stands for
        // a user who confirmed; the tests later look for this value in the engine and for its
        // absence from the saved templates.
        w->PasswordHook = [this](const QString&, QString& password) {
            ++PasswordsAsked;
            password = QStringLiteral("pw");
            return true;
        };
        return w;
    }
    // Writes bytes to a file in the temporary directory and returns its full path. An existing
    // file of that name is replaced. The check is an EXPECT because the fatal ASSERT macros can't
    // be used in a function that returns a value. The data reaches the disk when f is closed on
    // return.
    QString WriteFile(const char* name, const QByteArray& bytes)
    {
        const QString path = Dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // From the first page onto the type's mapping page (Access: through its table page
    // with the table of the template or the first one).
    static void Open(TfmIBDataImport& w, TImportType type, const QString& file,
                     bool toMapping = true)
    {
        // The type comes first, then the file, then Next, which does the reading. Access needs a
        // second Next, and that is pressed only if the first one really reached the table page. A
        // refused source therefore leaves the wizard where it stopped, for the caller to assert
        // on.
        w.ImportTypeChanged(type);
        w.edFileName->setText(file);
        w.Next();
        if (type == itMDB && toMapping && w.ActivePageIndex() == ipMDBSource)
            w.Next();
    }
    // The current pairs of a page as text, destination on the left and source on the right: "A=ID"
    // fills field A from ID. For the XML document page the right side is a column number, as in
    // "A=3".
    static QStringList Map(const TfmCustomImport& w, TImportType type)
    {
        QStringList map;
        w.BuildMap(type, map);
        return map;
    }
    // First column of the list's top items, in display order.
    static QStringList Texts(const TcxTreeList* list)
    {
        QStringList texts;
        for (int i = 0; i < list->Count(); ++i)
            texts << list->Items(i)->Texts(0);
        return texts;
    }
    // The display texts of one grid row, one entry for each column. On the XML document page row 0
    // holds the titles and row 1 the first node.
    static QStringList Row(const QTableView* grid, int row)
    {
        QStringList texts;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            texts << grid->model()->index(row, c).data().toString();
        return texts;
    }

    // Removes the directory and the files in it when the fixture is destroyed.
    QTemporaryDir Dir;
    TdxMemData ds;
    QString Packet, Document, Access;
    QStringList Messages;
    int PasswordsAsked = 0;
    // Takes the hook in force when the fixture is constructed, which is before SetUp replaces it;
    // TearDown puts it back.
    std::function<void(QWidget*)> SavedHook = MessageFormShowHook;
};

TEST_F(ImportWizardSources, EveryTypeCanBeChosenWhileItsReaderIsThere)
{
    auto w = NewWizard();
    for (int i = 0; i < kImportTypeCount; ++i)
        EXPECT_TRUE(w->rgImportType->button(i)->isEnabled()) << i;
    // Only a wizard built after this line is checked against the missing program. The XML type has
    // to stay available, since it doesn't depend on that reader.
    TMdbReaderRun::SetProgram(Dir.filePath(QStringLiteral("no-reader")));
    auto without = NewWizard();
    EXPECT_FALSE(without->rgImportType->button(itMDB)->isEnabled());
    EXPECT_TRUE(without->rgImportType->button(itXML)->isEnabled());
}

TEST_F(ImportWizardSources, TheListPagesOfferTheSourcesFieldsAndAutoFillPairsThem)
{
    const struct {
        TImportType Type;
        QString File;
        QStringList Sources;
    } cases[] = {
        {itXML, Packet, {"ID", "NAME"}},
        {itMDB, Access, {"ID", "NAME"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Type));
        auto w = NewWizard();
        // Stops at the table page for Access, so that the list of tables can be checked before one
        // of them is used.
        Open(*w, c.Type, c.File, false);
        if (c.Type == itMDB) {
            ASSERT_EQ(w->ActivePageIndex(), ipMDBSource) << Messages.join('|').toStdString();
            // Opening the source asks once. The counter belongs to the fixture, but just one of
            // the cases is an Access file, so one is the right total here.
            EXPECT_EQ(PasswordsAsked, 1);
            EXPECT_EQ(w->Engine()->AccessPassword, QStringLiteral("pw"));
            QStringList tables = Texts(w->AccessSourcePage->tlMDBTables);
            // Sorted because the test doesn't depend on the order in which the reader lists the
            // tables. For the same reason PEOPLE is looked up by name below instead of by index.
            tables.sort();
            EXPECT_EQ(tables, (QStringList{"OTHER", "PEOPLE"}));
            // The first table is taken until another is focused.
            EXPECT_EQ(w->Engine()->AccessTableName, w->AccessSourcePage->tlMDBTables->Items(0)->Texts(0));
            EXPECT_TRUE(w->CanGoNext());
            for (int i = 0; i < w->AccessSourcePage->tlMDBTables->Count(); ++i)
                if (w->AccessSourcePage->tlMDBTables->Items(i)->Texts(0) == QLatin1String("PEOPLE"))
                    w->AccessSourcePage->tlMDBTables->SetFocusedNode(w->AccessSourcePage->tlMDBTables->Items(i));
            EXPECT_EQ(w->Engine()->AccessTableName, QStringLiteral("PEOPLE"));
            w->Next();
        }
        ASSERT_EQ(w->ActivePageIndex(), ImportOptionPage(c.Type))
            << Messages.join('|').toStdString();
        TfrTripleList* lists = w->MapLists(c.Type);
        EXPECT_EQ(Texts(lists->tlSource), c.Sources);
        EXPECT_EQ(Texts(lists->tlDestination), (QStringList{"A", "B", "C", "D", "E"}));
        EXPECT_FALSE(w->CanGoNext()) << "no pair";
        lists->buAutoFill->click();
        // Auto Fill pairs by position, not by name: the first source ID goes to A, the second
        // source NAME to B. C, D and E have no source left and stay out of the map.
        EXPECT_EQ(Map(*w, c.Type), (QStringList{"A=ID", "B=NAME"}));
        EXPECT_TRUE(w->CanGoNext());
    }
}

// Each page filled, its map saved in a template, the template loaded into a new wizard
// whose forward moves put it back.
TEST_F(ImportWizardSources, EveryPageSurvivesATemplate)
{
    // The expected pairs differ from what Auto Fill would make (A=ID, B=NAME), so a wizard that
    // filled its map anew instead of restoring the template would be noticed.
    const struct {
        TImportType Type;
        QString File;
        bool Query;
        QStringList Expected;
    } cases[] = {
        {itXML, Packet, false, {"A=NAME", "C=ID"}},
        {itMDB, Access, false, {"A=NAME", "C=ID"}},
        {itMDB, Access, true, {"B=NAME"}},
        {itXMLDoc, Document, false, {"A=4", "C=3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Type));
        auto first = NewWizard();
        // The expression has to be in the engine before the move to the mapping page, because that
        // move reads the nodes it selects.
        if (c.Type == itXMLDoc)
            first->Engine()->XMLDocXPath = QStringLiteral("//person");
        Open(*first, c.Type, c.File, false);
        if (c.Type == itMDB) {
            ASSERT_EQ(first->ActivePageIndex(), ipMDBSource) << Messages.join('|').toStdString();
            if (c.Query) {
                first->AccessSourcePage->rbMDBSQL->click();
                first->AccessSourcePage->frMDBSQL->SetText(QStringLiteral("SELECT NAME\nFROM PEOPLE"));
            } else {
                for (int i = 0; i < first->AccessSourcePage->tlMDBTables->Count(); ++i)
                    if (first->AccessSourcePage->tlMDBTables->Items(i)->Texts(0) == QLatin1String("PEOPLE"))
                        first->AccessSourcePage->tlMDBTables->SetFocusedNode(first->AccessSourcePage->tlMDBTables->Items(i));
            }
            first->Next();
        }
        ASSERT_EQ(first->ActivePageIndex(), ImportOptionPage(c.Type))
            << Messages.join('|').toStdString();
        // MapLists gives a pair of lists for the data packet and Access, and null for the XML
        // document, whose fields are mapped by column number on its own page.
        if (TfrTripleList* lists = first->MapLists(c.Type)) {
            // Splits "A=NAME" at the equals sign into destination A and source NAME. A pair that
            // can't be added ends the test at once, before a partial map is compared.
            for (const QString& line : c.Expected)
                ASSERT_TRUE(lists->AddPairByName(line.section('=', 0, 0), line.section('=', 1)));
        } else {
            TImportTabsPage* page = first->XMLDocPage;
            for (const QString& line : c.Expected) {
                // The letter gives the position in the field list: for "C=3", 'C' - 'A' is 2, so
                // the third field is focused. The column number entered next applies to the
                // focused field, hence this order.
                page->Fields->SetFocusedNode(page->Fields->Items(line.at(0).unicode() - 'A'));
                page->ColNumber->setValue(line.section('=', 1).toInt());
            }
            // A value other than zero, so that the check on the second wizard can tell a restored
            // count from an unset one.
            first->XMLDocPage->Skip->setValue(1);
        }
        EXPECT_EQ(Map(*first, c.Type), c.Expected);
        const QString file = Dir.filePath(QStringLiteral("map.imt"));
        ASSERT_TRUE(first->StoreTemplate(file));
        {
            // The wizard got a password from the hook, so for Access there is one that could have
            // been written. The block closes the file before the template is loaded again.
            QFile saved(file);
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            EXPECT_FALSE(saved.readAll().contains("AccessPassword")) << "kept in memory only";
        }

        auto second = NewWizard();
        second->LoadTemplate(file);
        EXPECT_EQ(second->Engine()->ImportType(), c.Type);
        // The file name and type come from the template, so Next alone must open the source. No
        // call to Open is made for this wizard.
        second->Next();
        if (c.Type == itMDB) {
            ASSERT_EQ(second->ActivePageIndex(), ipMDBSource) << Messages.join('|').toStdString();
            EXPECT_EQ(second->AccessSourcePage->rbMDBSQL->isChecked(), c.Query);
            // The radio buttons and the enabled state must agree after loading: with a query the
            // editor is enabled and the table list disabled, with a table the other way round.
            EXPECT_EQ(second->AccessSourcePage->frMDBSQL->isEnabled(), c.Query);
            EXPECT_EQ(second->AccessSourcePage->tlMDBTables->isEnabled(), !c.Query);
            if (c.Query) {
                // The editor text with its line break comes back as a list with one entry for each
                // line.
                EXPECT_EQ(second->Engine()->AccessSQL, (QStringList{"SELECT NAME", "FROM PEOPLE"}));
            } else {
                EXPECT_EQ(second->AccessSourcePage->tlMDBTables->FocusedNode()->Texts(0), QStringLiteral("PEOPLE"));
            }
            second->Next();
        }
        ASSERT_EQ(second->ActivePageIndex(), ImportOptionPage(c.Type))
            << Messages.join('|').toStdString();
        EXPECT_EQ(Map(*second, c.Type), c.Expected);
        // The map loaded from the template waits in the engine until its page takes the pairs
        // over. It must be empty afterwards; the pairs now come from the page through BuildMap.
        EXPECT_TRUE(second->Engine()->Map.isEmpty());
        if (c.Type == itXMLDoc) {
            EXPECT_EQ(second->edXMLDocXPath->text(), QStringLiteral("//person"));
            EXPECT_EQ(second->XMLDocPage->Skip->value(), 1);
        }
    }
}

TEST_F(ImportWizardSources, TheXMLDocumentShowsTheSelectedNodesAndAutoFillSkipsNameAndText)
{
    auto w = NewWizard();
    Open(*w, itXMLDoc, Document);
    ASSERT_EQ(w->ActivePageIndex(), ipXMLDocOptions) << Messages.join('|').toStdString();
    // Without an expression nothing is selected.
    ASSERT_TRUE(w->XMLDocPage->ActiveGrid());
    // The one row is the title row.
    EXPECT_EQ(w->XMLDocPage->ActiveGrid()->model()->rowCount(), 1);

    // Columns are numbered from 1, so Node name is 1, Text is 2 and the first attribute or
    // sub-node is 3. With //person and attributes, Auto Fill gives A=3 for id and B=4 for name;
    // with sub-nodes only city is left, as A=3. The note has neither, so nothing is paired and
    // Next stays closed.
    const struct {
        const char* XPath;
        int Location;
        QStringList Titles;
        QStringList FirstNode;
        QStringList AutoFilled;
    } cases[] = {
        {"//person", 0, {"Node name", "Text", "id", "name"}, {"person", "c1", "1", "n1"},
         {"A=3", "B=4"}},
        {"//person", 1, {"Node name", "Text", "city"}, {"person", "c1", "c1"}, {"A=3"}},
        {"/people/note", 0, {"Node name", "Text"}, {"note", "not a person"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.XPath);
        w->edXMLDocXPath->setText(QLatin1String(c.XPath));
        w->cbXMLDocDataLocation->setCurrentIndex(c.Location);
        w->buXMLDocFillGrid->click();
        // The grid is asked for after each fill instead of being kept, since filling may replace
        // the tabs; after the wrong expression below there are none.
        const QTableView* grid = w->XMLDocPage->ActiveGrid();
        ASSERT_TRUE(grid);
        EXPECT_EQ(Row(grid, 0), c.Titles);
        EXPECT_EQ(Row(grid, 1), c.FirstNode);
        w->XMLDocPage->buAutoFill->click();
        EXPECT_EQ(Map(*w, itXMLDoc), c.AutoFilled);
        EXPECT_EQ(w->CanGoNext(), !c.AutoFilled.isEmpty());
    }
    // The engine holds the settings of the last case in the table, so a change to the order of the
    // cases changes these two expectations.
    EXPECT_EQ(w->Engine()->XMLDocXPath, QStringLiteral("/people/note"));
    EXPECT_EQ(w->Engine()->XMLDocDataLocation, tlAttributes);
    // A wrong expression says why and shows nothing.
    Messages.clear();
    w->edXMLDocXPath->setText(QStringLiteral("//["));
    w->buXMLDocFillGrid->click();
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(w->XMLDocPage->TabCount(), 0);
}

// The XML document's titles are its first row: the rows painted as imported are the ones
// the skip count leaves, whatever the count.
TEST_F(ImportWizardSources, TheXMLDocumentPreviewPaintsTheRowsTheImportTakes)
{
    // The colour the preview uses for rows that will be imported; the pixels are compared with it
    // exactly.
    const QColor green(192, 220, 192);
    // The count includes the title row. Skip 1 leaves out just the titles, and skip 0 gives the
    // same picture because the titles aren't data. Skip 2 also leaves out row 1, the first node,
    // so green starts at row 2.
    const struct {
        int Skip;
        // Rows 0 to 2: painted green.
        QList<bool> Green;
    } cases[] = {
        {0, {false, true, true}},
        {1, {false, true, true}},
        {2, {false, false, true}},
    };
    auto w = NewWizard();
    w->Engine()->XMLDocXPath = QStringLiteral("//person");
    w->resize(1000, 640);
    // The window must be shown at a real size, or the cells have no rectangles to take pixels
    // from.
    w->show();
    Open(*w, itXMLDoc, Document);
    ASSERT_EQ(w->ActivePageIndex(), ipXMLDocOptions) << Messages.join('|').toStdString();
    w->XMLDocPage->AutoFill();
    QTableView* grid = w->XMLDocPage->ActiveGrid();
    ASSERT_TRUE(grid);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Skip);
        w->XMLDocPage->Skip->setValue(c.Skip);
        EXPECT_EQ(w->Engine()->XMLDocSkipLines, c.Skip);
        // Lets pending layout and paint events run before the picture is taken, so that it shows
        // the new count and not the previous one.
        QCoreApplication::processEvents();
        grid->viewport()->repaint();
        const QImage image = grid->viewport()->grab().toImage();
        for (int row = 0; row < c.Green.size(); ++row) {
            // The first field's column: the first attribute.
            const QRect rect = grid->visualRect(grid->model()->index(row, 2));
            ASSERT_FALSE(rect.isEmpty()) << row;
            // The sample lies near the top right corner of the cell, inside the border and away
            // from the text, so that it hits the background.
            EXPECT_EQ(image.pixelColor(rect.right() - 3, rect.top() + 2) == green, c.Green[row])
                << row;
        }
    }
}

TEST_F(ImportWizardSources, TheAccessQueryIsTypedAndItsColumnsMapped)
{
    auto w = NewWizard();
    Open(*w, itMDB, Access, false);
    ASSERT_EQ(w->ActivePageIndex(), ipMDBSource) << Messages.join('|').toStdString();
    EXPECT_TRUE(w->AccessSourcePage->tlMDBTables->isEnabled());
    EXPECT_FALSE(w->AccessSourcePage->frMDBSQL->isEnabled());
    w->AccessSourcePage->rbMDBSQL->click();
    EXPECT_EQ(w->Engine()->AccessSourceType, isSQL);
    EXPECT_FALSE(w->AccessSourcePage->tlMDBTables->isEnabled());
    EXPECT_TRUE(w->AccessSourcePage->frMDBSQL->isEnabled());
    EXPECT_TRUE(w->AccessSourcePage->buMDBLoadSQL->isEnabled());
    // Choosing the query alone isn't enough to go on; the page opens Next only once there is text
    // in the editor.
    EXPECT_FALSE(w->CanGoNext()) << "no query";
    w->AccessSourcePage->frMDBSQL->SetText(QStringLiteral("SELECT NAME FROM PEOPLE"));
    EXPECT_TRUE(w->CanGoNext());
    w->Next();
    ASSERT_EQ(w->ActivePageIndex(), ipMDBOptions) << Messages.join('|').toStdString();
    // The source list comes from the query's columns, not from the table's: ID isn't selected and
    // must be missing.
    EXPECT_EQ(Texts(w->MDBMapPage->Lists->tlSource), QStringList{"NAME"});
    w->MDBMapPage->Lists->buAutoFill->click();
    // NAME lands in A because it is now the first source column, though with the whole table it
    // would go to B.
    EXPECT_EQ(Map(*w, itMDB), QStringList{"A=NAME"});
    // Back to the table: its columns are read again and the pairs made anew.
    w->Back();
    ASSERT_EQ(w->ActivePageIndex(), ipMDBSource);
    w->AccessSourcePage->rbMDBTable->click();
    for (int i = 0; i < w->AccessSourcePage->tlMDBTables->Count(); ++i)
        if (w->AccessSourcePage->tlMDBTables->Items(i)->Texts(0) == QLatin1String("PEOPLE"))
            w->AccessSourcePage->tlMDBTables->SetFocusedNode(w->AccessSourcePage->tlMDBTables->Items(i));
    w->Next();
    ASSERT_EQ(w->ActivePageIndex(), ipMDBOptions) << Messages.join('|').toStdString();
    EXPECT_EQ(Texts(w->MDBMapPage->Lists->tlSource), (QStringList{"ID", "NAME"}));
    EXPECT_TRUE(Map(*w, itMDB).isEmpty());
    // The pair made for the query is dropped, so A is on offer again with the other four fields.
    EXPECT_EQ(w->MDBMapPage->Lists->tlDestination->Count(), 5);
    // A query the reader refuses keeps the page with the reader's words.
    w->Back();
    w->AccessSourcePage->rbMDBSQL->click();
    w->AccessSourcePage->frMDBSQL->SetText(QStringLiteral("SELECT NOPE FROM NOWHERE"));
    Messages.clear();
    w->Next();
    EXPECT_EQ(w->ActivePageIndex(), ipMDBSource);
    EXPECT_EQ(Messages.size(), 1);
}

// Cancel in the "Loading..." window at any read of the source keeps the page the user was
// on; the next Next reads the source again.
TEST_F(ImportWizardSources, CancelWhileTheSourceIsReadKeepsThePage)
{
    const struct {
        TImportType Type;
        QString File;
        // The reads of a move from the first page onto the mapping page.
        int Reads;
    } cases[] = {
        {itXML, Packet, 1},
        // The document, then the nodes of the expression.
        {itXMLDoc, Document, 2},
        // The tables (page 0 to 1), then the columns (page 1 to 3).
        {itMDB, Access, 2},
    };
    // Each read of each type is cancelled once, with a new wizard each time: one run for the data
    // packet, two for the XML document and two for Access.
    for (const auto& c : cases) {
        for (int cancelled = 1; cancelled <= c.Reads; ++cancelled) {
            SCOPED_TRACE(QStringLiteral("type %1, read %2").arg(int(c.Type)).arg(cancelled).toStdString());
            Messages.clear();
            auto w = NewWizard();
            w->Engine()->XMLDocXPath = QStringLiteral("//person");
            w->Engine()->AccessTableName = QStringLiteral("PEOPLE");
            int reads = 0;
            // Stands in for the loading window. The work is done in full before the cancel, so the
            // test also shows that a result already read is thrown away. Returning false reports
            // the cancel; the counter has then passed the chosen read, so later reads go through.
            w->LoadingRunner = [&](const std::function<void()>& work,
                                   const std::function<void()>& cancel) {
                work();
                if (++reads != cancelled)
                    return true;
                cancel();
                return false;
            };
            w->ImportTypeChanged(c.Type);
            w->edFileName->setText(c.File);
            // The page the cancelled read started from.
            const int from = c.Type == itMDB && cancelled == 2 ? ipMDBSource : ipBegin;
            // Runs only for the second Access read: one Next performs read 1 and reaches the table
            // page.
            while (w->ActivePageIndex() < from)
                w->Next();
            ASSERT_EQ(w->ActivePageIndex(), from);
            w->Next();
            EXPECT_EQ(w->ActivePageIndex(), from);
            // The flag must survive the cancel, since it makes the next move read the source
            // again. It is cleared once the mapping page is reached, as checked below.
            EXPECT_TRUE(w->SourceChanged);
            EXPECT_TRUE(Messages.isEmpty()) << "Cancel shows no error";
            // One Next is enough except after a cancelled Access table read, which needs two. The
            // limit on reads ends the loop if the wizard keeps reading without getting ahead.
            while (w->ActivePageIndex() < ImportOptionPage(c.Type) && reads < 10)
                w->Next();
            ASSERT_EQ(w->ActivePageIndex(), ImportOptionPage(c.Type))
                << Messages.join('|').toStdString();
            EXPECT_FALSE(w->SourceChanged);
            if (TfrTripleList* lists = w->MapLists(c.Type))
                EXPECT_EQ(Texts(lists->tlSource), (QStringList{"ID", "NAME"}));
            else
                EXPECT_EQ(Row(w->XMLDocPage->ActiveGrid(), 0),
                          (QStringList{"Node name", "Text", "id", "name"}));
        }
    }
}

TEST_F(ImportWizardSources, ASourceItsReaderRefusesKeepsTheFirstPage)
{
    const QString missing = Dir.filePath(QStringLiteral("none.xml"));
    // Covers three kinds of refusal: broken content, a readable XML document that isn't a data
    // packet, and a file that doesn't exist. For the broken Access file only the presence of a
    // message is checked, as its text is left to the reader.
    const struct {
        TImportType Type;
        QString File;
        QString Message; // empty: any text
    } cases[] = {
        {itXML, WriteFile("bad.xml", "<DATAPACKET><METADATA><FIELDS><FIELD/>"), "Error reading XML file"},
        {itXML, Document, "Wrong file format"},
        {itXMLDoc, WriteFile("bad2.xml", "not xml at all <<"),
         "The file " + Dir.filePath(QStringLiteral("bad2.xml")) +
             " is refused: Start tag expected, '<' not found (line 1)"},
        {itXMLDoc, missing, "File " + missing + " does not exist"},
        {itMDB, WriteFile("bad.mdb", QByteArray(4096, 'x')), {}},
        {itMDB, Dir.filePath(QStringLiteral("none.mdb")),
         "File " + Dir.filePath(QStringLiteral("none.mdb")) + " does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        Messages.clear();
        auto w = NewWizard();
        if (c.Type == itXMLDoc)
            w->Engine()->XMLDocXPath = QStringLiteral("//person");
        Open(*w, c.Type, c.File, false);
        // A refusal must leave the wizard on the first page with the source still marked as
        // unread, and show exactly one message.
        EXPECT_EQ(w->ActivePageIndex(), ipBegin);
        EXPECT_TRUE(w->SourceChanged);
        ASSERT_EQ(Messages.size(), 1);
        if (!c.Message.isEmpty()) {
            EXPECT_EQ(Messages[0], c.Message);
        }
    }
}

// The templates of the Access query and the XML document pages read by Python's parser.
TEST_F(ImportWizardSources, PythonReadsTheTemplatesOfTheQueryAndXPathPages)
{
    auto query = NewWizard();
    Open(*query, itMDB, Access, false);
    ASSERT_EQ(query->ActivePageIndex(), ipMDBSource) << Messages.join('|').toStdString();
    query->AccessSourcePage->rbMDBSQL->click();
    query->AccessSourcePage->frMDBSQL->SetText(QStringLiteral("SELECT NAME\nFROM PEOPLE"));
    query->Next();
    ASSERT_EQ(query->ActivePageIndex(), ipMDBOptions) << Messages.join('|').toStdString();
    query->MDBMapPage->Lists->AddPairByName(QStringLiteral("B"), QStringLiteral("NAME"));

    auto document = NewWizard();
    document->Engine()->XMLDocXPath = QStringLiteral("//person");
    // With sub-nodes the third column is city, the only one Auto Fill can use, which gives the
    // expected map A=3.
    document->Engine()->XMLDocDataLocation = tlSubNodes;
    Open(*document, itXMLDoc, Document);
    ASSERT_EQ(document->ActivePageIndex(), ipXMLDocOptions) << Messages.join('|').toStdString();
    document->XMLDocPage->Skip->setValue(1);
    document->XMLDocPage->AutoFill();

    // The pointers are borrowed from query and document above, which live until the end of the
    // test. The two-line query is expected as quoted entries joined by a comma.
    const struct {
        TfmIBDataImport* Wizard;
        QMap<QString, QString> Keys;
    } cases[] = {
        {query.get(),
         {{"ImportType", "itMDB"},
          {"AccessSourceType", "isSQL"},
          {"AccessSQL", "\"SELECT NAME\",\"FROM PEOPLE\""},
          {"Map", "B=NAME"}}},
        {document.get(),
         {{"ImportType", "itXMLDoc"},
          {"XMLDocXPath", "//person"},
          {"XMLDocDataLocation", "tlSubNodes"},
          {"XMLDocSkipLines", "1"},
          {"Map", "A=3"}}},
    };
    // The strict parser fails on a repeated section or key. Setting optionxform to str keeps the
    // case of the keys, which would be lowered otherwise and not match the names expected here.
    // The raw parser leaves percent signs alone.
    const char* script = R"(
import configparser, json, sys
p = configparser.RawConfigParser(strict=True)
p.optionxform = str
p.read(sys.argv[1], encoding='utf-8')
print(json.dumps({s: dict(p.items(s)) for s in p.sections()}))
)";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Keys.value("ImportType").toStdString());
        const QString file = Dir.filePath(QStringLiteral("saved.imt"));
        ASSERT_TRUE(c.Wizard->StoreTemplate(file));
        QProcess python;
        // With -c the script's own name takes argv[0], so the template path arrives as argv[1].
        // The arguments are passed as a list without a shell, so the path needs no quoting.
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromLatin1(script), file});
        // Also false if the interpreter couldn't be started, so a missing python3 fails here and
        // not at the parsing.
        ASSERT_TRUE(python.waitForFinished(30000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        const QJsonObject root = QJsonDocument::fromJson(python.readAllStandardOutput())
                                     .object()
                                     .value("Import")
                                     .toObject();
        // A key that isn't in the template reads as an empty string. Since no expected value is
        // empty, a missing key fails just as a wrong value does.
        for (auto it = c.Keys.cbegin(); it != c.Keys.cend(); ++it)
            EXPECT_EQ(root.value(it.key()).toString(), it.value()) << it.key().toStdString();
        EXPECT_FALSE(root.contains("AccessPassword"));
    }
}

} // namespace
} // namespace harlock
