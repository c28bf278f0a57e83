// The data frame's commands over the memory dataset: the clipboard text in
// both directions, action enabling, the data menu, the views' keys, the
// toolbars with the record limit, the record form, value setting, the BLOB
// file commands and the stored grid layout.
#include "MemDataFrame.h"

#include "dataview/grid/DataClipboard.h"
#include "tests/support/FakeServerKind.h"
#include "shell/dialogs/AssociateColumnsF.h"
#include "widgets/treelist/TreeList.h"
#include "dataview/layout/StoredGridLayout.h"
#include "platform/Registry.h"
#include "settings/GridOptions.h"
#include "settings/IBOptions.h"
#include "settings/SettingsNotifier.h"
#include "foundation/locale/LanguageSource.h"
#include "shell/BaseF.h"
#include "widgets/editors/Editors.h"
#include "widgets/grid/Grid.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/ClipboardCache.h"
#include "widgets/grid/GridNavigator.h"
#include "widgets/grid/GridStorage.h"
#include "widgets/print/PrintPreview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A frame over rows the test lays out itself.
class TTypedFrame : public TMemDataFrame {
public:
    // Runs in place of the base class's rows whenever the main dataset is opened, so a second
    // OpenQuery calls it again. A function set here has to close the dataset and clear its fields
    // before adding its own. Left empty, the frame keeps the rows of TMemDataFrame.
    std::function<void(TdxMemData&)> Fill;

protected:
    // Only the frame's own Data is diverted to Fill. The datasets of added levels reach this
    // method too, and they fall through to the base class, so a test with a detail level still
    // gets an ordinary detail dataset.
    void DoOpenDataSet(TDataSet* ds) override
    {
        if (ds == &Data && Fill) {
            Fill(Data);
            return;
        }
        TMemDataFrame::DoOpenDataSet(ds);
    }
};

// ID, TXT (NULL, empty, quotes, TAB and CR LF, character 0, "#$" text).
void FillTexts(TdxMemData& ds)
{
    // Closing and clearing first lets the same function run again on a dataset that is already
    // filled; without it a reopen would meet ID and TXT a second time.
    ds.Close();
    ds.ClearFields();
    ds.AddField(QStringLiteral("ID"), ftInteger);
    ds.AddField(QStringLiteral("TXT"), ftWideString, 40);
    ds.Open();
    // QVariant() is NULL, while QString() inside a QVariant is a valid, empty string. The pair
    // gives records 1 and 2 their difference: the copied text shows nothing for the first and two
    // quotes for the second.
    const QVariant texts[] = {QVariant(),
                              QString(),
                              QStringLiteral("say \"hi\""),
                              QStringLiteral("a\tb\r\nc"),
                              QString(QStringLiteral("x")) + QChar(0) + QStringLiteral("y"),
                              QStringLiteral("#$00 stays"),
                              QStringLiteral("trail  ")};
    int id = 1;
    // The list holds one value more than the fields added above. The leading NULL is for a slot
    // ahead of them, and the rest follow in the order of AddField, so the first pass stores ID 1
    // with a NULL text and the last stores ID 7 with two trailing blanks.
    for (const QVariant& t : texts)
        ds.AppendRecord({QVariant(), id++, t});
}

// Writes one field of all records as a single comparable line. The brackets keep an empty string,
// "[]", apart from "<null>" and make trailing blanks visible. The walk leaves the dataset's cursor
// at the end, so a caller that needs a certain record has to move back to it.
QString FieldTexts(TDataSet& ds, const QString& name)
{
    QStringList out;
    ds.First();
    while (!ds.Eof()) {
        TField* f = ds.FieldByName(name);
        out << (f->IsNull() ? QStringLiteral("<null>")
                            : QLatin1Char('[') + f->AsWideString() + QLatin1Char(']'));
        ds.Next();
    }
    return out.join(QLatin1Char(','));
}

void PressKey(QWidget* target, int key, Qt::KeyboardModifiers mods)
{
    // sendEvent delivers the key at once, so its effects can be checked as soon as PressKey
    // returns. Only the press is sent, without a release, and the event can live on the stack
    // because sendEvent doesn't take ownership.
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &press);
}

QWidget* ViewWidget(TGridView* view)
{
    // Keys have to go to the inner item widget, where a user's key press would arrive, and not to
    // the view object or the frame.
    return view->ItemView();
}

} // namespace

// ---------------------------------------------------------------- clipboard text

TEST(DataClipboard, BufferGrowsAndCutsParts)
{
    TClipExportBuff buff;
    buff.Add(QStringLiteral("abc"));
    EXPECT_EQ(buff.Capacity(), TClipExportBuff::GrowBy);
    buff.AddTab();
    // The part runs from the first index up to but not including the second: 2 to 4 of "012345"
    // gives "23", and 4 to 4 gives nothing. With "abc", the tab and the line break that makes 3 +
    // 1 + 2 + 2 = 8 characters.
    buff.AddPart(QStringLiteral("012345"), 2, 4);
    buff.AddPart(QStringLiteral("012345"), 4, 4);
    buff.AddCrLf();
    EXPECT_EQ(buff.Text(), QStringLiteral("abc\t23\r\n"));
    EXPECT_EQ(buff.Length(), 8);
    // A text longer than one step grows the buffer by its own length.
    const QString big(TClipExportBuff::GrowBy + 5, QLatin1Char('z'));
    // The first step still has room for all but 8 characters, yet the capacity grows by the whole
    // length of the new text: GrowBy + (GrowBy + 5) = 2 * GrowBy + 5. Finish then returns just the
    // 8 + GrowBy + 5 characters written, not the spare room.
    buff.Add(big);
    EXPECT_EQ(buff.Capacity(), TClipExportBuff::GrowBy * 2 + 5);
    EXPECT_EQ(buff.Finish().size(), 8 + big.size());
    buff.Clear();
    EXPECT_EQ(buff.Length(), 0);
}

TEST(DataClipboard, CellsReadAsWritten)
{
    // Each expected string lists the cells in reading order, joined by ";". Quotes decide what
    // counts as empty: a bare empty cell carries 0, which lets a paste tell NULL from an empty
    // string, while "" in quotes gives an empty text without the flag. Tabs and line breaks inside
    // quotes belong to the cell. A quote left open, or text right after a closing quote, gives F;
    // in the last case reading goes on at "b" as a cell of its own.
    const struct {
        const char* Text;
        // cells as "text|flags" with flags E (end of row), 0 (empty), F (format error)
        const char* Cells;
    } cases[] = {
        {"", "|E0"},
        {"a\tb", "a|;b|E"},
        {"a\tb\r\nc", "a|;b|E;c|E"},
        {"\"x\"\"y\"\t\"\"", "x\"y|;|E"},
        {"\"t\tab\r\nx\"\r\n1", "t\tab\r\nx|E;1|E"},
        {"\t\"q\"", "|0;q|E"},
        {"\"open", "open|F"},
        {"\"a\"b", "a|F;b|E"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.Text);
        QStringList got;
        // ReadClipCell moves this position past the cell and its separator, so repeated calls walk
        // through the text. The same variable has to be handed to each call.
        int pos = 0;
        // The bound of ten ends the loop even if the reader stops advancing, so such an error
        // shows as a wrong cell list instead of a hang. The end of the text is tested after the
        // read, which is why the empty text still yields one cell.
        for (int guard = 0; guard < 10; ++guard) {
            const TClipCell cell = ReadClipCell(text, pos);
            QString flags;
            if (cell.EndOfRow)
                flags += QLatin1Char('E');
            if (cell.Empty)
                flags += QLatin1Char('0');
            if (cell.FormatError)
                flags += QLatin1Char('F');
            got << cell.Text + QLatin1Char('|') + flags;
            if (pos >= text.size())
                break;
        }
        EXPECT_EQ(got.join(QLatin1Char(';')), QString::fromLatin1(c.Cells)) << c.Text;
    }
    // Two escapes work together here. Character 0 becomes "#$00", and a "#$" already in the text
    // has its "#" written as its own code, "#$23", followed by the untouched "$". Without the
    // second, a text that happens to contain "#$00" would come back as character 0. The quote is
    // doubled and the whole is put in quotes.
    EXPECT_EQ(QuoteClipCell(QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("#$b\"")),
              QStringLiteral("\"a#$00#$23$b\"\"\""));
    // Unescaping starts from the text without its outer quotes and with doubled quotes already
    // reduced, as ReadClipCell hands it out. "#$23$b" turns into "#" and then "$b", and the result
    // isn't scanned again.
    EXPECT_EQ(UnescapeClipCell(QStringLiteral("a#$00#$23$b")),
              QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("#$b"));
}

TEST(DataFrameClipboard, CopyAllRecordsText)
{
    TTypedFrame frame;
    frame.Fill = FillTexts;
    frame.OpenQuery();
    frame.aCopyAll->Execute();
    // The header row carries the field names and each cell is quoted, numbers included. Record 1
    // ends right after the tab because its TXT is NULL, and record 2 has "" there for the empty
    // string. Line breaks separate rows only, so nothing follows the last one; a trailing break
    // would have to be told apart from an additional empty row on pasting.
    const QString expected = QStringLiteral("\"ID\"\t\"TXT\"\r\n"
                                            "\"1\"\t\r\n"
                                            "\"2\"\t\"\"\r\n"
                                            "\"3\"\t\"say \"\"hi\"\"\"\r\n"
                                            "\"4\"\t\"a\tb\r\nc\"\r\n"
                                            "\"5\"\t\"x#$00y\"\r\n"
                                            "\"6\"\t\"#$23$00 stays\"\r\n"
                                            "\"7\"\t\"trail  \"");
    EXPECT_EQ(TClipboardCache::Instance()->Text(), expected);
}

TEST(DataFrameClipboard, PastedRecordsComeBackUnchanged)
{
    TTypedFrame frame;
    frame.Fill = FillTexts;
    frame.OpenQuery();
    frame.Grid()->SetFocusedView(frame.RootView());
    frame.aCopyAll->Execute();
    // Taken after the copy and before the paste, so the comparison further down has the seven
    // original texts, with NULL and empty string written differently.
    const QString before = FieldTexts(frame.Data, QStringLiteral("TXT"));
    std::vector<int> pairingSeen;
    bool headerSeen = false;
    // The callback takes the place of the association dialog. The clipboard's header has the same
    // names as the fields, so the pairing already holds {0, 1} when it arrives; returning true
    // without touching it accepts that proposal.
    frame.OnAssociateColumns = [&](const QStringList&, const QStringList&,
                                   std::vector<int>& pairing, bool& header) {
        pairingSeen = pairing;
        headerSeen = header;
        return true;
    };
    frame.PasteRecords();
    EXPECT_TRUE(headerSeen);
    EXPECT_EQ(pairingSeen, (std::vector<int>{0, 1}));
    EXPECT_TRUE(frame.Errors.isEmpty()) << frame.Errors.join(QLatin1Char('\n')).toStdString();
    // Seven records plus the seven pasted ones. Several pasted records are all posted, which
    // leaves the dataset in browse state, and they stay selected so that the user sees what was
    // added.
    EXPECT_EQ(frame.Data.RecordCount(), 14);
    EXPECT_EQ(frame.Data.State(), dsBrowse);
    EXPECT_EQ(frame.RootView()->SelectedRecordCount(), 7);
    // The pasted seven read as the copied seven, trailing blanks included.
    const QString after = FieldTexts(frame.Data, QStringLiteral("TXT"));
    // The pasted rows follow the old ones in the same order, so the whole field reads as the
    // original list twice. A NULL pasted as an empty string, or a lost "#$", would show up in the
    // second half.
    EXPECT_EQ(after, before + QStringLiteral(",") + before);

    // One record stays in insert mode for the user to finish.
    TClipboardCache::Instance()->SetText(QStringLiteral("\"ID\"\t\"TXT\"\r\n\"99\"\t\"one\""));
    frame.PasteRecords();
    EXPECT_EQ(frame.Data.State(), dsInsert);
    EXPECT_EQ(frame.Data.FieldByName(QStringLiteral("TXT"))->AsWideString(), QStringLiteral("one"));
    // Drops the unfinished record, so that it neither blocks the next paste nor counts in the
    // record total taken below.
    frame.Data.Cancel();

    // Without a header the columns start unpaired and the first row is data.
    TClipboardCache::Instance()->SetText(QStringLiteral("\"7\"\t\"x\"\r\n\"8\"\t\"y\""));
    // Without a header the first list holds the cells of the first row, "7" and "x", to give the
    // user something to recognise the columns by. A pairing of -1 means that no partner is set;
    // the callback has to fill it in, here with {0, 1}, before it accepts.
    frame.OnAssociateColumns = [&](const QStringList& clip, const QStringList& fields,
                                   std::vector<int>& pairing, bool& header) {
        EXPECT_FALSE(header);
        EXPECT_EQ(clip, (QStringList{QStringLiteral("7"), QStringLiteral("x")}));
        EXPECT_EQ(fields, (QStringList{QStringLiteral("ID"), QStringLiteral("TXT")}));
        EXPECT_EQ(pairing, (std::vector<int>{-1, -1}));
        pairing = {0, 1};
        return true;
    };
    // Both clipboard rows have to arrive, since neither was taken as a header: count + 2, not
    // count + 1. The IDs 7 and 8 aren't checked for duplicates by the memory dataset, and 7 is
    // already there.
    const int count = frame.Data.RecordCount();
    frame.PasteRecords();
    EXPECT_EQ(frame.Data.RecordCount(), count + 2);
}

TEST(DataFrameClipboard, TheAssociationDialogPairsAHeaderlessClipboard)
{
    TTypedFrame frame;
    frame.Fill = FillTexts;
    frame.OpenQuery();
    frame.Grid()->SetFocusedView(frame.RootView());
    const int count = frame.Data.RecordCount();
    // The frame asks the dialog by default: the first clipboard column goes to TXT, the
    // second to ID.
    TClipboardCache::Instance()->SetText(QStringLiteral("\"7\"\t\"8\""));
    QStringList clipSeen, gridSeen;
    // The runner is handed the prepared dialog and its return value stands for the dialog's
    // result. It reads the two lists before linking, so clipSeen and gridSeen show what the user
    // would be offered.
    AssociateColumnsRunner = [&](TfmAssociateColumns* dialog) {
        for (int i = 0; i < dialog->tlClipFields->Count(); ++i)
            clipSeen << dialog->tlClipFields->Items(i)->Texts(0);
        for (int i = 0; i < dialog->tlDSFields->Count(); ++i)
            gridSeen << dialog->tlDSFields->Items(i)->Texts(0);
        EXPECT_FALSE(dialog->FirstRowIsHeader());
        EXPECT_TRUE(dialog->LinkTexts().isEmpty());
        // Each pair names a clipboard row and a grid row. AddLink joins the two focused nodes, so
        // both have to be focused first. The pairs are crossed on purpose: "7" goes to TXT and "8"
        // to ID, a result that an order-based pairing could not give.
        for (auto [clip, grid] : {std::pair{0, 1}, {1, 0}}) {
            dialog->tlClipFields->SetFocusedNode(dialog->tlClipFields->Items(clip));
            dialog->tlDSFields->SetFocusedNode(dialog->tlDSFields->Items(grid));
            dialog->AddLink();
        }
        return int(QDialog::Accepted);
    };
    frame.PasteRecords();
    EXPECT_EQ(clipSeen, QStringList({"7", "8"}));
    EXPECT_EQ(gridSeen, QStringList({"ID", "TXT"}));
    // A single pasted record stays in insert mode for the user to finish.
    EXPECT_EQ(frame.Data.State(), dsInsert);
    EXPECT_EQ(frame.Data.FieldByName(QStringLiteral("ID"))->AsInteger(), 8);
    EXPECT_EQ(frame.Data.FieldByName(QStringLiteral("TXT"))->AsWideString(), QStringLiteral("7"));
    // Ends the insert that the single-record paste left open; only then does the record count as
    // stored, and the second paste below starts from browse state.
    frame.Data.Post();
    EXPECT_EQ(frame.Data.RecordCount(), count + 1);

    // Cancel pastes nothing.
    const int before = frame.Data.RecordCount();
    // All links are made before the dialog is rejected. The unchanged count therefore shows that
    // the result decides, and not a lack of pairs.
    AssociateColumnsRunner = [](TfmAssociateColumns* dialog) {
        dialog->AddAllLinks();
        return int(QDialog::Rejected);
    };
    frame.PasteRecords();
    EXPECT_EQ(frame.Data.RecordCount(), before);
    // The runner is shared by all frames in the process, so it is cleared for the tests that
    // follow.
    AssociateColumnsRunner = nullptr;
}

TEST(DataFrameClipboard, PasteErrors)
{
    TTypedFrame frame;
    frame.Fill = FillTexts;
    frame.OpenQuery();
    frame.Grid()->SetFocusedView(frame.RootView());
    // Accepts whatever pairing it is given, so a refusal in this test comes from the paste itself
    // and not from the user's answer.
    frame.OnAssociateColumns = [](const QStringList&, const QStringList&, std::vector<int>&,
                                  bool&) { return true; };
    // The first and third texts hold cells that ReadClipCell marks as format errors. The second is
    // a first row with an empty, unquoted cell between two filled ones. All three end in the same
    // message, and Errors is emptied before each so that one round can't pass on the message of
    // another.
    for (const char* bad : {"\"open", "a\t\tb", "\"a\"b"}) {
        frame.Errors.clear();
        TClipboardCache::Instance()->SetText(QString::fromLatin1(bad));
        frame.PasteRecords();
        EXPECT_EQ(frame.Errors, QStringList{QStringLiteral("Wrong record format")}) << bad;
    }
    // Fifteen rows whose ID is no number and a short last row: ten messages and
    // "...", the good row stays.
    QString text = QStringLiteral("\"ID\"\t\"TXT\"");
    // Builds rows "x0" to "x14", whose ID can't be converted. With the short row "51" added at the
    // end that makes 15 + 1 = 16 errors, while the row "50" in between is complete and valid.
    for (int i = 0; i < 15; ++i)
        text += QStringLiteral("\r\n\"x%1\"\t\"t\"").arg(i);
    text += QStringLiteral("\r\n\"50\"\t\"good\"\r\n\"51\"");
    TClipboardCache::Instance()->SetText(text);
    frame.Errors.clear();
    const int count = frame.Data.RecordCount();
    frame.PasteRecords();
    // All row errors are gathered into one message with a line each: the heading with the full
    // count, ten details and "...", which makes 12 lines. The heading still says 16, so the user
    // learns how many rows failed although only ten are described.
    ASSERT_EQ(frame.Errors.size(), 1);
    const QStringList lines = frame.Errors.first().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(), QStringLiteral("There were errors (16) on pasting records."))
        << frame.Errors.first().toStdString();
    EXPECT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.last(), QStringLiteral("..."));
    EXPECT_EQ(lines.at(1), QStringLiteral("'x0' is not a valid value for field 'ID'"));
    // One bad row doesn't stop the paste or undo the others. Sixteen rows are dropped and "50" is
    // kept, hence count + 1.
    EXPECT_EQ(frame.Data.RecordCount(), count + 1);
}

TEST(DataFrameClipboard, CellCopyAndPaste)
{
    TMemDataFrame frame;
    frame.OpenQuery();
    TGridView* view = frame.RootView();
    frame.Grid()->SetFocusedView(view);
    view->SetFocusedRecordIndex(0);
    view->SetFocusedColumn(view->ColumnByFieldName(QStringLiteral("NAME")));
    frame.aCopy->Execute();
    EXPECT_EQ(TClipboardCache::Instance()->Text(), QStringLiteral("Name 1"));
    // The copy came from record 0 and the paste goes to record 2, so the two names differ
    // beforehand. Pasting a cell opens an edit and leaves it open; the value isn't stored until
    // Post.
    view->SetFocusedRecordIndex(2);
    frame.aPaste->Execute();
    EXPECT_EQ(frame.Data.State(), dsEdit);
    EXPECT_EQ(frame.Data.FieldByName(QStringLiteral("NAME"))->AsWideString(),
              QStringLiteral("Name 1"));
    frame.Data.Post();

    // Ctrl+C: one selected record copies the cell, two copy the records.
    TClipboardCache::Instance()->SetText(QString());
    PressKey(ViewWidget(view), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(TClipboardCache::Instance()->Text(), QStringLiteral("Name 1"));
    view->ClearSelection();
    view->SelectRecord(0);
    view->SelectRecord(1);
    PressKey(ViewWidget(view), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(TClipboardCache::Instance()->Text().startsWith(QStringLiteral("\"ID\"\t\"NAME\"")));
    // A header and two records are three lines, and the breaks stand only between them, which
    // gives two.
    EXPECT_EQ(TClipboardCache::Instance()->Text().count(QStringLiteral("\r\n")), 2);
}

// ---------------------------------------------------------------- actions and menu

TEST(DataFrameCommands, ActionsFollowTheFocusedCell)
{
    TMemDataFrame frame;
    frame.OpenQuery();
    TGridView* view = frame.RootView();
    frame.Grid()->SetFocusedView(view);
    view->SetFocusedRecordIndex(1); // LAST NAME and BORN are NULL here
    // Copy and Set to Null need a value, so NULL fields switch both off. Set to Empty String goes
    // by the field type: it is on for LAST NAME although that is NULL, and off for the integer ID.
    // Set to Now is on for the date only.
    const struct {
        const char* Field;
        bool Copy, Null, Empty, Now;
    } cases[] = {
        {"NAME", true, true, true, false},
        {"LAST NAME", false, false, true, false},
        {"BORN", false, false, false, true},
        {"ID", true, true, false, false},
    };
    for (const auto& c : cases) {
        view->SetFocusedColumn(view->ColumnByFieldName(QString::fromLatin1(c.Field)));
        // The enabled states are worked out on request and don't change when the focus moves, so
        // UpdateActions has to run after each change of column.
        frame.UpdateActions();
        EXPECT_EQ(frame.aCopy->isEnabled(), c.Copy) << c.Field;
        EXPECT_EQ(frame.aSetToNull->isEnabled(), c.Null) << c.Field;
        EXPECT_EQ(frame.aSetToEmptyString->isEnabled(), c.Empty) << c.Field;
        EXPECT_EQ(frame.aSetToNow->isEnabled(), c.Now) << c.Field;
        EXPECT_FALSE(frame.aEditBlob->isEnabled()) << c.Field;
    }
    EXPECT_FALSE(frame.aSetToGUID->isVisible());
    EXPECT_FALSE(frame.aDeleteLevel->isEnabled());
    EXPECT_TRUE(frame.aBestFit->isEnabled());
    EXPECT_FALSE(frame.aExportData->isEnabled()); // no wizard installed

    frame.UpdateActions();
    EXPECT_TRUE(frame.aQFilterEquals->isEnabled());
    // The equals filter needs a single record to take its value from, so it goes off with two
    // selected, while copying the selection stays on.
    view->SelectRecord(0);
    view->SelectRecord(2);
    frame.UpdateActions();
    EXPECT_FALSE(frame.aQFilterEquals->isEnabled());
    EXPECT_TRUE(frame.aCopySelected->isEnabled());

    // OR-ing keeps the other bits of the tag. With bit 2 set the BLOB command offers viewing
    // instead of editing, and setting a value to NULL is no longer possible.
    frame.Data.SetTag(frame.Data.Tag() | 2);
    frame.UpdateActions();
    EXPECT_EQ(frame.aEditBlob->Caption(), QStringLiteral("&View BLOB..."));
    EXPECT_FALSE(frame.aSetToNull->isEnabled());
}

TEST(DataFrameCommands, DataMenuEntriesAndVisibleColumns)
{
    TMemDataFrame frame;
    QStringList captions;
    // Only visible links are collected, and "-" in front of a caption marks the start of a new
    // group. A command that moves to another group therefore fails the comparison even if the
    // order of captions stays the same.
    TBarItemLinks& links = frame.DataMenu()->ItemLinks();
    for (int i = 0; i < links.Count(); ++i)
        if (links[i].Visible)
            captions << QString(links[i].BeginGroup ? QStringLiteral("-") : QString()) +
                            links[i].Item->Caption();
    EXPECT_EQ(captions,
              (QStringList{
                  QStringLiteral("Copy Cell"),           QStringLiteral("Paste Cell"),
                  QStringLiteral("Copy All &Records"),   QStringLiteral("Copy &Selected Records"),
                  QStringLiteral("Paste Records"),       QStringLiteral("-&Data Manipulation"),
                  QStringLiteral("-Quick &Filter"),      QStringLiteral("Disable Filter"),
                  QStringLiteral("Clear Sorting"),       QStringLiteral("-Set &Value"),
                  QStringLiteral("-Edit BLOB..."),       QStringLiteral("Save BLOB to File..."),
                  QStringLiteral("-Reopen Data"),        QStringLiteral("-E&xpand All"),
                  QStringLiteral("C&ollapse All"),       QStringLiteral("Next Tab"),
                  QStringLiteral("Previous Tab"),        QStringLiteral("-Grid &Levels"),
                  QStringLiteral("-Column S&ummary..."), QStringLiteral("Visible &Columns"),
                  QStringLiteral("Fit Columns &Widths"), QStringLiteral("Grid &Mode"),
                  QStringLiteral("&Properties...")}));
    // A grid without views refuses the popup.
    EXPECT_FALSE(frame.DataMenuPopup());

    frame.OpenQuery();
    TGridView* view = frame.RootView();
    // Leaves NAME as the only visible column, so that the submenu below has both kinds of item to
    // show.
    for (TGridColumn* c : view->Columns())
        c->SetVisible(c->FieldName() == QStringLiteral("NAME"));
    // Opening the popup is what fills the column submenu for the focused view, so it has to come
    // before the submenu is read. It must succeed here, since the frame now has a view.
    ASSERT_TRUE(frame.DataMenuPopup());
    TBarSubItem* columns = frame.DataSubMenu(QStringLiteral("Visible &Columns"));
    ASSERT_NE(columns, nullptr);
    ASSERT_EQ(columns->ItemLinks().Count(), view->ColumnCount());
    for (int i = 0; i < view->ColumnCount(); ++i) {
        auto* item = static_cast<TBarButton*>(columns->ItemLinks()[i].Item.data());
        EXPECT_EQ(item->Caption(), view->Column(i)->Caption());
        EXPECT_EQ(item->Down(), view->Column(i)->Visible());
        // A visible column's item is ticked and disabled, a hidden one's is free to click. The
        // submenu can thus bring columns back but can't hide any, so it never leaves the grid
        // without columns.
        EXPECT_EQ(item->Enabled(), !view->Column(i)->Visible());
    }
    // Ticking an item shows its column.
    auto* id = static_cast<TBarButton*>(columns->ItemLinks()[0].Item.data());
    id->ItemAction()->trigger();
    EXPECT_TRUE(view->Column(0)->Visible());
    EXPECT_TRUE(frame.TableViewItem()->Down());
    EXPECT_TRUE(frame.GridModeItem(gmDefault)->Down());
}

TEST(DataFrameCommands, DeleteKeyAsksWithTheSelectedCount)
{
    TMemDataFrame frame;
    frame.Rows = 6;
    frame.OpenQuery();
    TGridView* view = frame.RootView();
    frame.Grid()->SetFocusedView(view);
    QStringList asked;
    bool answer = false, dontAsk = false;
    // The text is the question, the return value the user's answer, and the box the state of the
    // check box that switches the question off. Both answers are read from the variables at the
    // time of the call, so the test can change them between key presses.
    frame.OnConfirmDelete = [&](const QString& text, bool& box) {
        asked << text;
        box = dontAsk;
        return answer;
    };
    for (int r : {0, 1, 2})
        view->SelectRecord(r);
    PressKey(ViewWidget(view), Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(asked, QStringList{
                         QStringLiteral("Do you really want to delete all selected records (3)?")});
    EXPECT_EQ(frame.Data.RecordCount(), 6);

    // The same three records are still selected, since the refused delete changed nothing: 6 - 3 =
    // 3. Ctrl+Delete asks just as Delete does, and the ticked box turns ConfirmDeleting off in the
    // frame's settings.
    answer = true;
    dontAsk = true;
    PressKey(ViewWidget(view), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(frame.Data.RecordCount(), 3);
    EXPECT_FALSE(frame.Settings.ConfirmDeleting);
    view->SetFocusedRecordIndex(0);
    PressKey(ViewWidget(view), Qt::Key_Delete, Qt::NoModifier);
    // The list stays at two questions although a third delete has happened. It removed the focused
    // record without asking and took the count from 3 to 2.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(frame.Data.RecordCount(), 2);

    // Confirmation is switched on again by hand, because the ticked box above would otherwise
    // suppress the question. With no more than the focused record concerned, the text names no
    // count.
    frame.Settings.ConfirmDeleting = true;
    view->ClearSelection();
    view->SetFocusedRecordIndex(0);
    answer = false;
    PressKey(ViewWidget(view), Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(asked.last(), QStringLiteral("Delete record?"));
    EXPECT_EQ(frame.Data.RecordCount(), 2);

    // Ctrl+Enter posts an edit and passes on otherwise.
    bool passed = false;
    frame.Data.Edit();
    frame.Data.FieldByName(QStringLiteral("NAME"))->SetValue(QStringLiteral("posted"));
    bool handled = false;
    QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    // HandleViewKey only ever sets the flag in this test, so it is cleared by hand before the
    // second call. The first call finds an open edit, posts it and takes the key; the second finds
    // browse state and leaves the key to others.
    frame.HandleViewKey(*view, &ctrlEnter, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(frame.Data.State(), dsBrowse);
    handled = false;
    frame.HandleViewKey(*view, &ctrlEnter, handled);
    passed = !handled;
    EXPECT_TRUE(passed);
}

TEST(DataFrameCommands, ExportCaptionsAndRequests)
{
    std::vector<TDataTransferRequest> requests;
    // The handler belongs to the program and not to one frame, so it serves both frames below. It
    // refers to the local list, which is why the test removes it again at its end.
    SetDataTransferHandler(
        [&](TBaseDataFrame&, const TDataTransferRequest& r) { requests.push_back(r); });
    TMemDataFrame frame;
    frame.OpenQuery();
    TAddLevelResult level;
    level.ParentLevel = frame.RootView()->Level();
    level.MasterFields = QStringLiteral("ID");
    level.DetailFields = QStringLiteral("PERSON_ID");
    level.Sql = level.SqlPar = QStringLiteral("select * from NOTES");
    // One description is used for two levels under the root. They differ only in the captions
    // given afterwards.
    TGridView* first = frame.AddLevel(level);
    TGridView* second = frame.AddLevel(level);
    ASSERT_NE(second, nullptr);
    first->Level()->SetCaption(QStringLiteral("Notes"));
    // With no caption of its own the level is named by its position, so the commands read 'Level
    // 2'. A caption such as "Notes" would be used instead.
    second->Level()->SetCaption(QString());
    frame.Grid()->SetFocusedView(second);
    frame.UpdateExportCaptions();
    EXPECT_EQ(frame.aExportData->Caption(), QStringLiteral("&Export Data of 'Level 2'..."));
    EXPECT_EQ(frame.aExportAsInsert->Caption(),
              QStringLiteral("Export 'Level 2' as &SQL Script..."));
    EXPECT_EQ(frame.aImportData->Caption(), QStringLiteral("&Import Data to 'Level 2'..."));
    frame.Grid()->SetFocusedView(frame.RootView());
    frame.UpdateActions();
    EXPECT_TRUE(frame.aExportData->isEnabled());
    frame.aExportData->Execute();
    ASSERT_EQ(requests.size(), 1u);
    // A statement's result has no table to be named after and gets a fixed stem. The table frame
    // further down uses the table name for both the file stem and the request's TableName.
    EXPECT_EQ(requests[0].FileStem, QStringLiteral("Query_Result"));
    EXPECT_TRUE(requests[0].GridSource);

    TManagerDatabase database;
    TMemDataFrame table;
    table.OpenTable(database, 10, 10);
    table.Grid()->SetFocusedView(table.RootView());
    table.UpdateExportCaptions();
    EXPECT_EQ(table.aExportData->Caption(), QStringLiteral("&Export Data of 'PEOPLE'..."));
    // Each entry answers one question of the frame. Exporting a script from a table that isn't
    // loaded in full asks first; the cancelled question must keep the request from being sent, so
    // the count stays at one, and answer 1 lets the second request through.
    table.Answers = {2}; // Cancel the load-all question
    table.aExportAsInsert->Execute();
    EXPECT_EQ(requests.size(), 1u);
    table.Answers = {1};
    table.aExportAsInsert->Execute();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Kind, dtExportScript);
    EXPECT_EQ(requests[1].FileStem, QStringLiteral("PEOPLE"));
    EXPECT_EQ(requests[1].TableName, QStringLiteral("PEOPLE"));
    // The lambda holds a reference to the local list of requests, so it must not stay installed
    // beyond this test.
    SetDataTransferHandler({});
}

TEST(DataFrameCommands, EachTransferKindHasItsOwnHandlerAndEnabledState)
{
    struct Case {
        const char* Name;
        std::vector<TDataTransferKind> Installed;
        bool ExportData, ExportScript, Import;
    };
    const Case cases[] = {
        {"None", {}, false, false, false},
        {"ScriptOnly", {dtExportScript}, false, true, false},
        {"DataOnly", {dtExportData}, true, false, false},
        {"ExportsWithoutImport", {dtExportData, dtExportScript}, true, true, false},
        {"ImportOnly", {dtImportData}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TDataTransferKind> reached;
        // The form without a kind covers all transfer kinds. Clearing them first keeps a handler
        // from the previous case from enabling a command that this case expects to be off.
        SetDataTransferHandler({});
        // The kind is captured by value, so each handler knows the one it was installed for and
        // can check the request against it. The list it writes to lives for this round only, and
        // the reset at the top of the next round, or after the loop, drops the handler.
        for (TDataTransferKind kind : c.Installed)
            SetDataTransferHandler(kind, [&reached, kind](TBaseDataFrame&, const TDataTransferRequest& r) {
                EXPECT_EQ(r.Kind, kind);
                reached.push_back(kind);
            });
        TMemDataFrame frame;
        frame.OpenQuery();
        frame.Grid()->SetFocusedView(frame.RootView());
        frame.UpdateActions();
        EXPECT_EQ(frame.aExportData->isEnabled(), c.ExportData);
        EXPECT_EQ(frame.aExportAsInsert->isEnabled(), c.ExportScript);
        EXPECT_EQ(frame.aImportData->isEnabled(), c.Import);
        // A command reaches its own handler only.
        frame.ExportAsInsert();
        frame.ExportData();
        frame.ImportData();
        // Filled in the order of the three calls above, script, data, import, because comparing
        // vectors also compares their order. For "ExportsWithoutImport" both sides are script and
        // then data.
        std::vector<TDataTransferKind> expected;
        if (c.ExportScript)
            expected.push_back(dtExportScript);
        if (c.ExportData)
            expected.push_back(dtExportData);
        if (c.Import)
            expected.push_back(dtImportData);
        EXPECT_EQ(reached, expected);
    }
    SetDataTransferHandler({});
}

// ---------------------------------------------------------------- toolbars

TEST(DataFrameCommands, ToolbarsFollowThePageAndTheLimit)
{
    TBarManager manager;
    TManagerDatabase database;
    // A record limit on the database is what turns the limit on for the table, and with it the
    // limit bar. It has to be set before the table is opened.
    database.LimitRecords = 4;
    TMemDataFrame frame;
    frame.setObjectName(QStringLiteral("DataFrame"));
    frame.OpenTable(database, 10, 10);
    frame.AttachBars(&manager);
    ASSERT_NE(frame.DataBar(), nullptr);
    ASSERT_NE(frame.LimitBar(), nullptr);
    EXPECT_EQ(frame.DataBar()->Caption(), QStringLiteral("Data"));
    EXPECT_EQ(frame.LimitBar()->Caption(), QStringLiteral("Limit"));
    EXPECT_EQ(frame.DataBar()->DockControl(), frame.DataDock());
    EXPECT_EQ(frame.LimitBar()->ItemLinks().Count(), 5);
    EXPECT_TRUE(frame.LimitBar()->ItemLinks()[0].BeginGroup);
    EXPECT_EQ(frame.LimitBar()->ItemLinks()[2].Item, frame.LimitEdit());
    ASSERT_TRUE(frame.LimitOn());
    EXPECT_TRUE(frame.DataBar()->BarVisible());
    EXPECT_TRUE(frame.LimitBar()->BarVisible());

    // The spin edit takes a typed limit; the page buttons step.
    frame.LimitEdit()->SetValue(3);
    EXPECT_EQ(frame.Limit(), 3);
    EXPECT_EQ(frame.PageLimit, 3);
    frame.UpdateActions();
    EXPECT_FALSE(frame.aLimitFirst->isEnabled());
    EXPECT_TRUE(frame.aLimitNext->isEnabled());
    frame.aLimitNext->Execute();
    EXPECT_EQ(frame.PageOffset, 3);
    // A limit below 1 is raised to 1, and the corrected value is written back to the edit, so what
    // the user sees and what is fetched stay the same.
    frame.LimitEdit()->SetValue(0);
    EXPECT_EQ(frame.Limit(), 1);
    EXPECT_EQ(frame.LimitEdit()->Value(), 1);

    // Own bars dock only in the frame's dock.
    TBarDockControl other(&manager, nullptr, QStringLiteral("dcOther"), dsTop);
    EXPECT_FALSE(manager.CanDock(frame.DataBar(), &other));
    EXPECT_TRUE(manager.CanDock(frame.DataBar(), frame.DataDock()));

    // The print bar and preview document are checked only after this first visit to the page. The
    // bars then swap: the data and limit bars are hidden rather than removed, and come back with
    // the grid page.
    frame.SetActivePage(TBaseDataFrame::fpPrint);
    ASSERT_NE(frame.PrintBar(), nullptr);
    EXPECT_EQ(frame.PrintBar()->Caption(), QStringLiteral("Print Data"));
    EXPECT_EQ(frame.PrintBar()->ItemLinks().Count(), 4);
    EXPECT_TRUE(frame.PrintBar()->BarVisible());
    EXPECT_FALSE(frame.DataBar()->BarVisible());
    EXPECT_FALSE(frame.LimitBar()->BarVisible());
    ASSERT_NE(frame.PrintDocument(), nullptr);
    frame.SetActivePage(TBaseDataFrame::fpGrid);
    EXPECT_FALSE(frame.PrintBar()->BarVisible());
    EXPECT_TRUE(frame.LimitBar()->BarVisible());

    // A hidden limit bar stays hidden across a bar reload.
    frame.LimitBar()->SetBarVisible(false);
    // Saving the layout also takes the frame's bars away, so the pointers to the bar, the limit
    // edit and the find edit are null until RecreateDataBars. Code that keeps such a pointer
    // across the save would hold a dead one, which is why the test asks the frame anew.
    frame.SaveLayout();
    EXPECT_EQ(frame.DataBar(), nullptr);
    EXPECT_EQ(frame.LimitEdit(), nullptr);
    EXPECT_EQ(frame.BarFindEdit(), nullptr);
    frame.RecreateDataBars();
    ASSERT_NE(frame.LimitBar(), nullptr);
    // The rebuilt bar takes its hidden state from what was saved. Without that it would be shown,
    // since the limit is still on.
    EXPECT_FALSE(frame.LimitBar()->BarVisible());
    EXPECT_TRUE(frame.DataBar()->BarVisible());
    frame.AttachBars(nullptr);
    EXPECT_TRUE(manager.Bars().isEmpty() ||
                std::none_of(manager.Bars().begin(), manager.Bars().end(),
                             [](TBar* b) { return b->Caption() == QStringLiteral("Data"); }));

    // A statement result has no limit bar.
    TMemDataFrame query;
    query.OpenQuery();
    query.AttachBars(&manager);
    EXPECT_NE(query.DataBar(), nullptr);
    EXPECT_EQ(query.LimitBar(), nullptr);

    // The toolbar's find edit finds; a host whose bar manager goes before the
    // frame leaves the frame working.
    auto* host = new QWidget;
    auto* first = new TBarManager(host);
    auto* inner = new TMemDataFrame(host);
    inner->OpenQuery();
    inner->AttachBars(first);
    host->show();
    ASSERT_NE(inner->BarFindEdit(), nullptr);
    // Text entered in the toolbar's edit is carried over to the frame's own find edit, so the two
    // show the same search.
    inner->BarFindEdit()->setText(QStringLiteral("Name 2"));
    EXPECT_EQ(inner->FindEdit()->text(), QStringLiteral("Name 2"));
    delete first;
    EXPECT_EQ(inner->BarFindEdit(), nullptr);
    // Must run without touching the deleted manager or its items. Deleting the host afterwards
    // destroys the frame as its child.
    inner->UpdateActions();
    delete host;
}

// Frames that share a bar manager each keep their bars in their own dock, whichever of
// them leaves first and however it leaves.
TEST(DataFrameCommands, FramesSharingABarManagerEachKeepTheirDockingRule)
{
    TBarManager manager;
    // A dock of the same manager that belongs to neither frame, used to see whether the second
    // frame's rule still refuses foreign docks.
    TBarDockControl other(&manager, nullptr, QStringLiteral("dcOther"), dsTop);
    const struct {
        const char* Name;
        bool Destroy; // the first frame is destroyed (else detached) before the check
    } cases[] = {{"detached", false}, {"destroyed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Held by pointer so that it can be destroyed in the middle of the round while the second
        // frame lives on.
        auto first = std::make_unique<TMemDataFrame>();
        first->setObjectName(QStringLiteral("FirstFrame"));
        first->OpenQuery();
        first->AttachBars(&manager);
        TMemDataFrame second;
        second.setObjectName(QStringLiteral("SecondFrame"));
        second.OpenQuery();
        second.AttachBars(&manager);
        ASSERT_NE(first->DataBar(), nullptr);
        ASSERT_NE(second.DataBar(), nullptr);
        // Both frames' rules have to be in force together: each bar is refused by the other
        // frame's dock. A manager that kept just the rule set last would let one of these through.
        EXPECT_FALSE(manager.CanDock(first->DataBar(), second.DataDock()));
        EXPECT_FALSE(manager.CanDock(second.DataBar(), first->DataDock()));
        EXPECT_TRUE(manager.CanDock(second.DataBar(), second.DataDock()));
        // The two ways of leaving are to be equal for the frame that stays. The first frame must
        // take away its own rule only; if it cleared the manager's rule as a whole, the foreign
        // dock would be accepted in the checks below.
        if (c.Destroy)
            first.reset();
        else
            first->AttachBars(nullptr);
        EXPECT_FALSE(manager.CanDock(second.DataBar(), &other));
        EXPECT_TRUE(manager.CanDock(second.DataBar(), second.DataDock()));
        // The manager outlives the round, so the second frame's bars are taken out before the next
        // case attaches new ones.
        second.AttachBars(nullptr);
    }
}

// ---------------------------------------------------------------- record form and values

TEST(DataFrameCommands, EscStopsBuildingThePrintReport)
{
    TManagerDatabase database;
    TMemDataFrame frame;
    frame.OpenTable(database, 5000, 5000);
    ASSERT_EQ(frame.Data.RecordCount(), 5000);
    auto builtRows = [&frame] { return frame.PrintDocument()->RowCount(); };
    // Esc waiting while the report builds stops it; the preview keeps the rows built.
    QCoreApplication::postEvent(&frame, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    frame.SetActivePage(TBaseDataFrame::fpPrint);
    ASSERT_NE(frame.PrintDocument(), nullptr);
    EXPECT_TRUE(frame.PrintCancelled());
    const int stopped = builtRows();
    EXPECT_LT(stopped, 5000);
    // Built again without Esc: every row, and the document no longer asks the gone watch.
    frame.SetActivePage(TBaseDataFrame::fpGrid);
    frame.SetActivePage(TBaseDataFrame::fpPrint);
    EXPECT_FALSE(frame.PrintCancelled());
    EXPECT_GT(builtRows(), stopped);
    // The query refers to something that exists only during the build, so it has to be empty
    // afterwards; calling it later would reach an object that is gone.
    EXPECT_FALSE(frame.PrintDocument()->AbortQuery);
}

TEST(DataFrameCommands, HelpTopicsFollowThePage)
{
    TManagerDatabase database;
    TMemDataFrame frame;
    frame.OpenTable(database, 3, 3);
    EXPECT_EQ(frame.property("HelpContext").toInt(), 7000);
    // The grid page comes last so that its topic is reached by a change of page like the other
    // two. The frame's own property, 7000, is the general topic and differs from all three page
    // topics.
    const struct {
        TBaseDataFrame::TFramePage Page;
        int Context;
    } cases[] = {{TBaseDataFrame::fpForm, 7120}, {TBaseDataFrame::fpPrint, 7130}, {TBaseDataFrame::fpGrid, 7110}};
    for (const auto& c : cases) {
        frame.SetActivePage(c.Page);
        EXPECT_EQ(frame.CurrentHelpContext(), c.Context) << c.Page;
    }
    auto* help = frame.findChild<QAction*>(QStringLiteral("aFrameHelp"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->shortcut(), QKeySequence(QKeySequence::HelpContents));
}

TEST(DataFrameForm, EditorsAndNullBoxes)
{
    TTypedFrame frame;
    // A fixed size gives the form a known width, on which the pixel positions checked below rest.
    frame.resize(800, 600);
    frame.Fill = [](TdxMemData& ds) {
        ds.Close();
        ds.ClearFields();
        ds.AddField(QStringLiteral("ID"), ftInteger);
        // The two sizes lie on either side of the change in layout: a text of 100 characters gets
        // a tall memo at the left edge, one of 79 a low memo in the editors' column.
        ds.AddField(QStringLiteral("LONG"), ftString, 100);
        ds.AddField(QStringLiteral("SHORT"), ftString, 79);
        ds.AddField(QStringLiteral("DAY"), ftDate);
        ds.Open();
        ds.AppendRecord({QVariant(), 1, QStringLiteral("l"), QStringLiteral("s"), QVariant()});
    };
    frame.OpenQuery();
    frame.Grid()->SetFocusedView(frame.RootView());
    frame.RootView()->SetFocusedRecordIndex(0);
    frame.SetActivePage(TBaseDataFrame::fpForm);
    ASSERT_NE(frame.FormPanel(), nullptr);
    auto* longMemo = qobject_cast<QPlainTextEdit*>(frame.FormEditor(QStringLiteral("LONG")));
    auto* shortMemo = qobject_cast<QPlainTextEdit*>(frame.FormEditor(QStringLiteral("SHORT")));
    ASSERT_TRUE(longMemo && shortMemo);
    // A font set in pixels reports a point size of -1, so 8 serves as the lower bound. At 8 points
    // the long memo is 10 * 13 * 8 / 8 + 9 = 139 high and the short one 8 * 21 / 8 + 16 = 37. The
    // divisions are whole-number ones and come last, so the order of the factors matters: at 9
    // points the first gives 1170 / 8 = 146, plus 9.
    const int fontSize = std::max(frame.FormPanel()->font().pointSize(), 8);
    EXPECT_EQ(longMemo->height(), 10 * 13 * fontSize / 8 + 9);
    EXPECT_EQ(longMemo->x(), 7);
    EXPECT_EQ(shortMemo->height(), fontSize * 21 / 8 + 16);
    EXPECT_EQ(shortMemo->x(), 285);

    QCheckBox* dayNull = frame.FormNullBox(QStringLiteral("DAY"));
    ASSERT_NE(dayNull, nullptr);
    EXPECT_TRUE(dayNull->isChecked());
    // The box stands between label and editor: it starts at 229 and is 53 wide, so it ends at 282,
    // three pixels before the short memo at 285.
    EXPECT_EQ(dayNull->geometry(), QRect(229, dayNull->y(), 53, 21));
    EXPECT_FALSE(frame.FormNullBox(QStringLiteral("ID"))->isChecked());
    // Clearing the box has to put some value into the field, since a field that isn't NULL needs
    // one; a date gets today's. The click itself opens the edit. Ticking the box of SHORT does the
    // reverse and sets the field to NULL within the same edit.
    dayNull->click();
    TField* day = frame.Data.FieldByName(QStringLiteral("DAY"));
    EXPECT_EQ(frame.Data.State(), dsEdit);
    EXPECT_EQ(day->Value().toDateTime().date(), QDate::currentDate());
    EXPECT_FALSE(dayNull->isChecked());
    frame.FormNullBox(QStringLiteral("SHORT"))->click();
    EXPECT_TRUE(frame.Data.FieldByName(QStringLiteral("SHORT"))->IsNull());
    frame.Data.Post();

    frame.SetActivePage(TBaseDataFrame::fpGrid);
    // The form's panel exists only while its page is shown, so editors obtained from it, such as
    // longMemo, must not be used after the change of page.
    EXPECT_EQ(frame.FormPanel(), nullptr);
}

// The date editors of the record form and of the new-item row take the grid
// settings' formats, as the cells do; the whole text is selected on entry.
TEST(DataFrameForm, DateEditorsShowTheGridFormatsAndSelectTheWholeValue)
{
    TBaseGridOptions* grid = CreateAppSettings()->GetGrid();
    ASSERT_NE(grid, nullptr);
    // Copies of the current formats, taken before they are changed. The options object is the one
    // the frame reads, so the values are put back at the end for the other tests.
    const QByteArray dateTime = grid->GetDateTimeFormat(), date = grid->GetDateFormat(),
                     time = grid->GetTimeFormat();
    grid->SetDateFormat("dd.mm.yyyy");
    grid->SetDateTimeFormat("dd.mm.yyyy hh:nn");
    grid->SetTimeFormat("hh:nn");
    TTypedFrame frame;
    frame.resize(800, 600);
    frame.show();
    frame.Fill = [](TdxMemData& ds) {
        ds.Close();
        ds.ClearFields();
        ds.AddField(QStringLiteral("DAY"), ftDate);
        ds.AddField(QStringLiteral("TS"), ftDateTime);
        ds.AddField(QStringLiteral("T"), ftTime);
        ds.Open();
        ds.AppendRecord({QVariant(), QDate(2026, 12, 1), QDateTime(QDate(2026, 12, 1), QTime(10, 20, 30)),
                         QTime(10, 20, 30)});
    };
    frame.OpenQuery();
    frame.Grid()->SetFocusedView(frame.RootView());
    frame.RootView()->SetFocusedRecordIndex(0);
    frame.SetActivePage(TBaseDataFrame::fpForm);
    // The expected texts follow from the one record above. In these patterns "mm" is the month and
    // "nn" the minutes, and the seconds of 10:20:30 are dropped because no pattern asks for them.
    const struct {
        const char* Field;
        const char* Format;
        const char* Text;
    } cases[] = {{"DAY", "dd.mm.yyyy", "01.12.2026"},
                 {"TS", "dd.mm.yyyy hh:nn", "01.12.2026 10:20"},
                 {"T", "hh:nn", "10:20"}};
    for (const auto& c : cases) {
        auto* edit = qobject_cast<TcxDateEdit*>(frame.FormEditor(QString::fromLatin1(c.Field)));
        ASSERT_NE(edit, nullptr) << c.Field;
        EXPECT_EQ(edit->DisplayFormat(), QString::fromLatin1(c.Format)) << c.Field;
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.Text)) << c.Field;
        // The focus change may be followed by queued work, so the events are run before the
        // selection is examined.
        edit->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        edit->selectAll();
        EXPECT_EQ(edit->selectedText(), edit->text()) << c.Field;
        // The value typed in the shown pattern is read back whole.
        edit->selectAll();
        // Keys are typed into the DAY editor only; the other two get an empty text and so no keys.
        // Because the whole value is selected, the first character replaces it, and the ten typed
        // characters form a complete date instead of being mixed into the old one.
        QTest::keyClicks(edit, edit == frame.FormEditor(QStringLiteral("DAY")) ? "02.12.2026" : "");
    }
    auto* day = qobject_cast<TcxDateEdit*>(frame.FormEditor(QStringLiteral("DAY")));
    EXPECT_EQ(day->EditValue().toDate(), QDate(2026, 12, 2));
    // The typed date has opened an edit. It is dropped here so that the part with the new-item row
    // starts from the original record.
    frame.Data.Cancel();

    // The new-item row's editor of the same columns.
    frame.SetActivePage(TBaseDataFrame::fpGrid);
    auto* view = qobject_cast<TGridTableView*>(frame.RootView());
    ASSERT_NE(view, nullptr);
    // The options are read, changed in one place and set as a whole, which keeps the view's other
    // options as they were.
    TGridViewOptions o = view->Options();
    o.NewItemRow = true;
    view->SetOptions(o);
    // The new-item row edits the record being inserted, so the insert has to be open before its
    // cells can be.
    frame.Data.Append();
    for (const auto& c : cases) {
        view->EditNewItemCell(view->ColumnByFieldName(QString::fromLatin1(c.Field)));
        auto* edit = qobject_cast<TcxDateEdit*>(view->NewItemEditor());
        ASSERT_NE(edit, nullptr) << c.Field;
        EXPECT_EQ(edit->DisplayFormat(), QString::fromLatin1(c.Format)) << c.Field;
    }
    frame.Data.Cancel();
    grid->SetDateTimeFormat(dateTime);
    grid->SetDateFormat(date);
    grid->SetTimeFormat(time);
}

TEST(DataFrameForm, ValueSettersOverTheSelection)
{
    TMemDataFrame frame;
    frame.Rows = 5;
    frame.OpenQuery();
    TGridView* view = frame.RootView();
    frame.Grid()->SetFocusedView(view);
    view->SetFocusedColumn(view->ColumnByFieldName(QStringLiteral("NAME")));
    view->SetFocusedRecordIndex(0);
    view->ClearSelection();
    for (int r : {0, 2, 4})
        view->SelectRecord(r);
    // Applies to the selected records 0, 2 and 4 and leaves "Name 2" and "Name 4" alone. Each
    // change is posted, so the dataset is back in browse state and no record is left in edit.
    frame.SetFocusedValue(TBaseDataFrame::vsNull);
    EXPECT_EQ(FieldTexts(frame.Data, QStringLiteral("NAME")),
              QStringLiteral("<null>,[Name 2],<null>,[Name 4],<null>"));
    EXPECT_EQ(frame.Data.State(), dsBrowse);
    // FieldTexts has moved the cursor in the meantime. The second call still finds the same three
    // records, as it goes by the view's selection.
    frame.SetFocusedValue(TBaseDataFrame::vsEmpty);
    EXPECT_EQ(FieldTexts(frame.Data, QStringLiteral("NAME")),
              QStringLiteral("[],[Name 2],[],[Name 4],[]"));

    // With the selection cleared the value goes to the focused record alone. GotoRow counts from
    // 0, so row 1 below is that same record.
    view->ClearSelection();
    view->SetFocusedColumn(view->ColumnByFieldName(QStringLiteral("BORN")));
    view->SetFocusedRecordIndex(1);
    frame.SetFocusedValue(TBaseDataFrame::vsNow);
    frame.Data.GotoRow(1);
    EXPECT_EQ(frame.Data.FieldByName(QStringLiteral("BORN"))->Value().toDateTime().date(),
              QDate::currentDate());
}

TEST(DataFrameForm, BlobFilesAndPage)
{
    TTypedFrame frame;
    frame.Fill = [](TdxMemData& ds) {
        ds.Close();
        ds.ClearFields();
        ds.AddField(QStringLiteral("W"), ftWideString, 10);
        ds.AddField(QStringLiteral("B"), ftBlob);
        ds.Open();
        ds.AppendRecord({QVariant(), QStringLiteral("a\u00e9"), QByteArray("blob bytes")});
    };
    frame.OpenQuery();
    TGridView* view = frame.RootView();
    frame.Grid()->SetFocusedView(view);
    view->SetFocusedRecordIndex(0);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.bin"));
    view->SetFocusedColumn(view->ColumnByFieldName(QStringLiteral("W")));
    frame.SaveBlobToFile(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A text field is saved as two bytes per character, the low one first and without a mark in
    // front: "a" is 61 00 and the accented e is E9 00. The length of 4 is given explicitly because
    // the literal contains zero bytes and would otherwise end at the first.
    EXPECT_EQ(f.readAll(), QByteArray("a\0\xe9\0", 4));
    f.close();

    view->SetFocusedColumn(view->ColumnByFieldName(QStringLiteral("B")));
    frame.UpdateActions();
    EXPECT_TRUE(frame.aEditBlob->isEnabled());
    EXPECT_TRUE(frame.aLoadBlob->isEnabled());
    // The file written from the text field is loaded into the BLOB, replacing "blob bytes". The
    // bytes arrive as they are, with no conversion to text.
    frame.LoadBlobFromFile(file);
    EXPECT_EQ(frame.Data.FieldByName(QStringLiteral("B"))->AsBytes(), QByteArray("a\0\xe9\0", 4));
    // For a BLOB the empty value is a value of length 0 and not NULL, so both conditions have to
    // be checked.
    frame.SetFocusedValue(TBaseDataFrame::vsEmpty);
    EXPECT_FALSE(frame.Data.FieldByName(QStringLiteral("B"))->IsNull());
    EXPECT_TRUE(frame.Data.FieldByName(QStringLiteral("B"))->AsBytes().isEmpty());

    frame.aEditBlob->Execute();
    EXPECT_EQ(frame.Pages()->currentIndex(), int(TBaseDataFrame::fpBlob));
    EXPECT_EQ(frame.BlobFieldName(), QStringLiteral("B"));
    ASSERT_NE(frame.BlobFrame(), nullptr);
    TBlobFrame* blob = frame.BlobFrame();
    blob->SetActivePage(TBlobFrame::tsText);
    TMemoEditFrame* text = blob->frmBlobMemo();
    EXPECT_TRUE(text->GetText().isEmpty());
    // The page follows the current record.
    frame.Data.AppendRecord({QVariant(), QStringLiteral("b"), QByteArray("second")});
    // Going to the first record and back makes sure that the current record really changes, which
    // is what makes the page load its data anew.
    frame.Data.First();
    frame.Data.Last();
    EXPECT_EQ(text->GetText(), QStringLiteral("second"));
    EXPECT_EQ(blob->frmHexEditor()->HexEditor()->DataSize(), 0); // shown when its page is
    // Typed text stays with its record when another becomes current.
    text->SetText(QStringLiteral("typed"));
    frame.Data.First();
    EXPECT_EQ(frame.Data.State(), dsBrowse);
    EXPECT_TRUE(text->GetText().isEmpty());
    frame.Data.Last();
    EXPECT_EQ(frame.Data.FieldByName(QStringLiteral("B"))->AsBytes(), QByteArray("typed"));
    EXPECT_EQ(text->GetText(), QStringLiteral("typed"));
    // Typing again and leaving the page posts through the record's own post.
    text->SetText(QStringLiteral("again"));
    frame.Data.Post();
    EXPECT_EQ(frame.Data.FieldByName(QStringLiteral("B"))->AsBytes(), QByteArray("again"));
    // Read-only follows the dataset.
    frame.SetActivePage(TBaseDataFrame::fpGrid);
    // The read-only state is changed while the grid page is shown, and opening the BLOB page again
    // has to pick it up. The pointers to the BLOB frame and its memo stay valid across the change
    // of page.
    frame.Data.SetReadOnly(true);
    frame.RequestBlobView(QStringLiteral("B"));
    EXPECT_TRUE(blob->GetReadOnly());
    EXPECT_TRUE(text->GetReadOnly());
    frame.Data.SetReadOnly(false);

    // A level without BLOB fields refuses the page.
    TMemDataFrame plain;
    plain.OpenQuery();
    // The tab is made visible by force to get past the frame's own hiding of it. The frame then
    // has to refuse the page when it is chosen, go back to the grid and report why.
    plain.Pages()->setTabVisible(TBaseDataFrame::fpBlob, true);
    plain.Pages()->setCurrentIndex(TBaseDataFrame::fpBlob);
    EXPECT_EQ(plain.Pages()->currentIndex(), int(TBaseDataFrame::fpGrid));
    EXPECT_EQ(plain.Errors, QStringList{QStringLiteral("The current level has no BLOB fields")});
}

// A deleted level leaves the BLOB page on what is still there: the page stays
// on a focused level with BLOB fields and gives way to the grid page otherwise.
TEST(DataFrameForm, DeletingALevelLeavesTheBlobPageRight)
{
    // Once the detail is deleted only the master is left, so the page can stay only where the
    // master has a BLOB field. In the second case the field being shown disappears together with
    // its level.
    struct Case {
        bool masterBlob, detailBlob;
        bool pageStays;
    } cases[] = {{true, false, true}, {false, true, false}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.masterBlob << c.detailBlob);
        struct TFrame : TTypedFrame {
            bool DetailBlob = false;
            // Adds the BLOB field to the dataset made by the base class before it is handed on to
            // be opened. The cast relies on that class creating a TdxMemData for each level.
            TDataSet* CreateLevelDataSet(const QString& sql) override
            {
                TDataSet* ds = TTypedFrame::CreateLevelDataSet(sql);
                if (DetailBlob)
                    static_cast<TdxMemData*>(ds)->AddField(QStringLiteral("DOC"), ftBlob);
                return ds;
            }
        } frame;
        TBarManager manager;
        frame.DetailBlob = c.detailBlob;
        // The case is captured by reference, which holds because the frame doesn't outlive its
        // round of the loop. The record below has to list as many values as there are fields, so
        // it has two forms.
        frame.Fill = [&c](TdxMemData& ds) {
            ds.Close();
            ds.ClearFields();
            ds.AddField(QStringLiteral("ID"), ftInteger);
            if (c.masterBlob)
                ds.AddField(QStringLiteral("B"), ftBlob);
            ds.Open();
            ds.AppendRecord(c.masterBlob ? QVariantList{QVariant(), 1, QByteArray("master")}
                                         : QVariantList{QVariant(), 1});
        };
        frame.OpenQuery();
        frame.AttachBars(&manager);
        TAddLevelResult level;
        level.Caption = QStringLiteral("Docs");
        level.TableName = QStringLiteral("DOCS");
        level.MasterFields = QStringLiteral("ID");
        level.DetailFields = QStringLiteral("PERSON_ID");
        level.Sql = level.SqlPar = QStringLiteral("select * from DOCS");
        level.ParentLevel = frame.RootView()->Level();
        TGridView* docs = frame.AddLevel(level);
        ASSERT_NE(docs, nullptr);
        // A QPointer turns null when its object is destroyed, so after the deletion it tells
        // whether the detail's dataset is really gone without touching it.
        QPointer<TDataSet> docsData = docs->DataSet();
        // The page shows the detail when it has BLOB fields, else the master.
        TGridView* shown = c.detailBlob ? docs : frame.RootView();
        // The view in "shown" may be the detail's own, so it is used only up to the deletion and
        // not after it.
        frame.Grid()->SetFocusedView(shown);
        frame.RequestBlobView(c.detailBlob ? QStringLiteral("DOC") : QStringLiteral("B"));
        ASSERT_EQ(frame.ActivePage(), TBaseDataFrame::fpBlob);
        ASSERT_NE(frame.BlobFrame(), nullptr);
        ASSERT_EQ(frame.BlobFrame()->DataSet(), shown->DataSet());

        // The dataset goes away with the level, so the BLOB page has to let go of it first. Where
        // the page stays it moves to the master's dataset and its field B, and where it doesn't
        // the BLOB frame is removed and the tab hidden again.
        ASSERT_TRUE(frame.DeleteLevel(docs->Level()));
        EXPECT_TRUE(docsData.isNull());
        EXPECT_EQ(frame.ActivePage() == TBaseDataFrame::fpBlob, c.pageStays);
        EXPECT_EQ(frame.Pages()->isTabVisible(TBaseDataFrame::fpBlob), c.pageStays);
        if (c.pageStays) {
            ASSERT_NE(frame.BlobFrame(), nullptr);
            EXPECT_EQ(frame.BlobFrame()->DataSet(), &frame.Data);
            EXPECT_EQ(frame.BlobFieldName(), QStringLiteral("B"));
        } else {
            EXPECT_EQ(frame.BlobFrame(), nullptr);
        }
        EXPECT_TRUE(frame.Errors.isEmpty()) << frame.Errors.join(QLatin1Char('|')).toStdString();
    }
}

// ---------------------------------------------------------------- stored layout

namespace {

QString GridKeyOf(TTempStorage& temp)
{
    return GridLayoutKey(temp.Storage.IniFileName(), temp.Storage.IniSection());
}

QString ViewKeyOf(TTempStorage& temp, const QString& view)
{
    return GridViewKey(GridKeyOf(temp), QStringLiteral("DataFrame"), view);
}

// Names of the keys directly below the grid's key, sorted because the registry's order of listing
// isn't one to rely on. A grid key that doesn't exist gives an empty list, which is how "nothing
// stored" is recognised.
QStringList SubKeys(TTempStorage& temp)
{
    TRegistry reg(temp.Storage.RegistryFile());
    if (!reg.OpenKeyReadOnly(GridKeyOf(temp)))
        return {};
    QStringList names = reg.GetKeyNames();
    names.sort();
    return names;
}

} // namespace

TEST(DataFrameLayout, ViewsAndLevelsSurviveReopening)
{
    TTempStorage temp;
    TManagerDatabase database;
    database.LoadAllRowsMode = true;
    // The object name, the host with its storage, the database and the table name have to be set
    // before the reopening, because that is when the stored layout is looked up and applied. The
    // object name becomes the first part of the stored key names.
    auto open = [&](TMemDataFrame& frame) {
        frame.setObjectName(QStringLiteral("DataFrame"));
        frame.SetHost(hkTableEditor, &temp.Storage);
        frame.SetDatabase(&database);
        frame.SetTableName(QStringLiteral("PEOPLE"));
        frame.Rows = 3;
        frame.ReopenTableData(false);
    };
    // Contains a line break and a tab so that the stored text has control characters to escape.
    const QString sql = QStringLiteral("select *\r\nfrom NOTES\twhere 1=1");
    {
        TMemDataFrame frame;
        open(frame);
        TGridView* root = frame.RootView();
        root->ColumnByFieldName(QStringLiteral("ACTIVE"))->SetVisible(false);
        root->ColumnByFieldName(QStringLiteral("NAME"))->SetWidth(211);
        TAddLevelResult level;
        level.ParentLevel = root->Level();
        level.Caption = QStringLiteral("Notes");
        level.TableName = QStringLiteral("NOTES");
        level.MasterFields = QStringLiteral("ID");
        level.DetailFields = QStringLiteral("PERSON_ID");
        level.Sql = sql;
        level.SqlPar = sql + QStringLiteral(" and PERSON_ID = ?ID");
        ASSERT_NE(frame.AddLevel(level), nullptr);
        level.Caption = QStringLiteral("Gone");
        TGridView* gone = frame.AddLevel(level);
        ASSERT_NE(gone, nullptr);
        // Closing the data writes the layout, and the frame is then destroyed. What the next frame
        // shows can therefore only come from the storage.
        frame.CloseData();
    }
    // The numbers in a key's name give the path of levels: View_0 is the root, View_0_0 and
    // View_0_1 its first and second child. The closing T stands for a table view; the card view
    // made later is stored under C.
    EXPECT_EQ(SubKeys(temp), (QStringList{QStringLiteral("DataFrame.View_0T"),
                                          QStringLiteral("DataFrame.View_0_0T"),
                                          QStringLiteral("DataFrame.View_0_1T")}));
    {
        // The stored texts, byte for byte.
        TRegistry reg(temp.Storage.RegistryFile());
        // Control characters are stored as "#$" and two hex digits, so CR LF and the tab become
        // "#$0D#$0A" and "#$09", while blanks and "=" stay as they are. These stored forms are
        // compared as bytes, because a change to them would make existing layouts unreadable.
        ASSERT_TRUE(reg.OpenKeyReadOnly(ViewKeyOf(temp, QStringLiteral("View_0_0T"))));
        EXPECT_EQ(reg.ReadString(QStringLiteral("LevelSql")),
                  QByteArray("select *#$0D#$0Afrom NOTES#$09where 1=1"));
        EXPECT_EQ(reg.ReadString(QStringLiteral("MasterFields")), QByteArray("ID"));
        EXPECT_EQ(reg.ReadString(QStringLiteral("DetailFields")), QByteArray("PERSON_ID"));
        EXPECT_EQ(reg.ReadString(QStringLiteral("TableName")), QByteArray("NOTES"));
        EXPECT_EQ(reg.ReadString(QStringLiteral("LevelCapt")), QByteArray("Notes"));
        EXPECT_TRUE(reg.ReadBool(QStringLiteral("Active")));
        reg.CloseKey();
        ASSERT_TRUE(reg.OpenKeyReadOnly(GridKeyOf(temp)));
        EXPECT_FALSE(reg.ReadBool(QStringLiteral("ShowFKDetails")));
    }
    {
        TMemDataFrame frame;
        open(frame);
        TGridView* root = frame.RootView();
        EXPECT_FALSE(root->ColumnByFieldName(QStringLiteral("ACTIVE"))->Visible());
        EXPECT_EQ(root->ColumnByFieldName(QStringLiteral("NAME"))->Width(), 211);
        ASSERT_EQ(root->Level()->Count(), 2);
        TGridView* notes = root->Level()->Item(0)->View();
        EXPECT_EQ(notes->Name(), QStringLiteral("View_0_0T"));
        EXPECT_EQ(notes->Level()->Caption(), QStringLiteral("Notes"));
        // The root and its two details. Entry 1 is the first detail, and its statement has come
        // back with the real line break and tab in place of the escapes.
        ASSERT_EQ(frame.LevelInfos().size(), 3u);
        EXPECT_EQ(frame.LevelInfos()[1].Sql, sql);
        // Deleting a level removes its key at the next save; the main view goes card.
        frame.DeleteLevel(root->Level()->Item(1));
        frame.SwitchLevelView(root->Level());
        frame.CloseData();
    }
    EXPECT_EQ(SubKeys(temp),
              (QStringList{QStringLiteral("DataFrame.View_0C"), QStringLiteral("DataFrame.View_0T"),
                           QStringLiteral("DataFrame.View_0_0T")}));
    {
        TRegistry reg(temp.Storage.RegistryFile());
        // Both kinds of root view are now stored side by side, so each key carries a mark that
        // says which one was in use. Just one of them may be active, or reopening couldn't tell
        // whether to build the table or the card view.
        EXPECT_TRUE(ReadViewActive(reg, ViewKeyOf(temp, QStringLiteral("View_0C"))));
        EXPECT_FALSE(ReadViewActive(reg, ViewKeyOf(temp, QStringLiteral("View_0T"))));
    }
    TMemDataFrame frame;
    open(frame);
    EXPECT_EQ(frame.RootView()->Kind(), gvkCard);
}

TEST(DataFrameLayout, SortingAndHostsWithoutStorage)
{
    TTempStorage temp;
    TManagerDatabase database;
    database.LoadAllRowsMode = true;
    auto open = [&](TMemDataFrame& frame, int host, bool dontRestoreSorting) {
        frame.setObjectName(QStringLiteral("DataFrame"));
        frame.SetHost(host, &temp.Storage);
        frame.SetDatabase(&database);
        frame.StaticOptions().DontRestoreSorting = dontRestoreSorting;
        if (host == hkSQLEditor) {
            frame.OpenQuery();
        } else {
            frame.SetTableName(QStringLiteral("PEOPLE"));
            frame.ReopenTableData(false);
        }
    };
    // Each round sorts by NAME in one frame and looks at the column in a second one opened over
    // the same storage. With the option on the sorting must not come back, with it off it must, so
    // the expected value is the option reversed.
    for (bool dontRestore : {true, false}) {
        {
            TMemDataFrame frame;
            open(frame, hkTableEditor, dontRestore);
            frame.RootView()->SortByColumn(
                frame.RootView()->ColumnByFieldName(QStringLiteral("NAME")), false);
            frame.CloseData();
        }
        TMemDataFrame frame;
        open(frame, hkTableEditor, dontRestore);
        EXPECT_EQ(frame.RootView()->ColumnByFieldName(QStringLiteral("NAME"))->Sorted(),
                  !dontRestore)
            << dontRestore;
    }
    // A storage of its own, since the rounds above have left the table editor's keys in the first
    // one. A frame hosted by the SQL editor is given a storage but writes no view keys to it.
    TTempStorage other;
    {
        TMemDataFrame frame;
        frame.setObjectName(QStringLiteral("DataFrame"));
        frame.SetHost(hkSQLEditor, &other.Storage);
        frame.OpenQuery();
        frame.CloseData();
    }
    EXPECT_TRUE(SubKeys(other).isEmpty());
}

TEST(DataFrameCommands, ReopenKeepsTheRecordAndFormCopiesItsField)
{
    TMemDataFrame frame;
    frame.Rows = 5;
    frame.OpenQuery();
    frame.Grid()->SetFocusedView(frame.RootView());
    // Rows count from 0 and IDs from 1, so row 3 has ID 4. Reopening reads the data again, which
    // would leave the cursor on the first record if the frame didn't go back to the one it was on.
    frame.Data.GotoRow(3);
    frame.aReopenData->Execute();
    EXPECT_TRUE(frame.Data.Active());
    EXPECT_EQ(frame.Data.FieldByName(QStringLiteral("ID"))->AsInteger(), 4);
    EXPECT_TRUE(frame.Errors.isEmpty());

    // The record form's Copy Cell copies the field of the focused editor.
    frame.RootView()->SetFocusedRecordIndex(3);
    // A widget takes the keyboard focus only when it is shown, and Copy Cell goes by the focused
    // editor. That is why the frame is shown and the events are run before the command.
    frame.show();
    frame.SetActivePage(TBaseDataFrame::fpForm);
    QWidget* editor = frame.FormEditor(QStringLiteral("NAME"));
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    QApplication::processEvents();
    TClipboardCache::Instance()->SetText(QString());
    frame.aCopy->Execute();
    EXPECT_EQ(TClipboardCache::Instance()->Text(), QStringLiteral("Name 4"));
    frame.UpdateActions();
    // The clipboard holds a text at this point, so it isn't an empty clipboard that turns Paste
    // Cell off here; the focused editor is on the form page.
    EXPECT_FALSE(frame.aPaste->isEnabled());
}

namespace {

// Properties opens the host's dialog, or else the server kind's options at the grid page.
TEST(DataFrameCommands, PropertiesOpensTheGridOptions)
{
    harlock::test::TFakeServerKindScope scope;
    TMemDataFrame frame;
    // With no handler set, the command goes to the server kind and names the grid page. Once
    // OnProperties is set it comes first: its counter rises to 1, while the server kind's count
    // stays at 1.
    frame.aProperties->trigger();
    EXPECT_EQ(scope.Kind.OptionsDialogCalls, 1);
    EXPECT_EQ(scope.Kind.LastOptionsKind, TBaseDataFrame::GridOptionsPageKind);
    int hosted = 0;
    frame.OnProperties = [&hosted] { ++hosted; };
    frame.aProperties->trigger();
    EXPECT_EQ(hosted, 1);
    EXPECT_EQ(scope.Kind.OptionsDialogCalls, 1);
    // Enabled while either can open something.
    scope.Kind.HasOptions = false;
    frame.UpdateActions();
    EXPECT_TRUE(frame.aProperties->isEnabled());
    frame.OnProperties = {};
    frame.UpdateActions();
    EXPECT_FALSE(frame.aProperties->isEnabled());
    scope.Kind.HasOptions = true;
    frame.UpdateActions();
    EXPECT_TRUE(frame.aProperties->isEnabled());
}

} // namespace

namespace {

// The server kind styles both menus, again once the frame has its database.
TEST(DataFrameCommands, BothMenusTakeTheServerKindsStyleForTheDatabase)
{
    // The scope has to come before the frame, because the menus are first styled while the frame
    // is being made. At that time there is no database yet, which is the null entry checked below.
    harlock::test::TFakeServerKindScope scope;
    TManagerDatabase database;
    TMemDataFrame frame;
    // Gives the databases with which one menu was styled, in the order of the calls. A list of one
    // null therefore means exactly one call without a database, and SetDatabase has to add one
    // more call and not replace or repeat the first.
    const auto styledFor = [&](QObject* menu) {
        QList<TMetaDatabase*> databases;
        for (const auto& [control, db] : scope.Kind.StyledControls)
            if (control == menu)
                databases << db;
        return databases;
    };
    EXPECT_EQ(styledFor(frame.DataMenu()), QList<TMetaDatabase*>{nullptr});
    EXPECT_EQ(styledFor(frame.FormMenu()), QList<TMetaDatabase*>{nullptr});
    frame.SetDatabase(&database);
    EXPECT_EQ(styledFor(frame.DataMenu()), (QList<TMetaDatabase*>{nullptr, &database}));
    EXPECT_EQ(styledFor(frame.FormMenu()), (QList<TMetaDatabase*>{nullptr, &database}));
}

// The program's language source and text lookup for the life of a scope.
class TLanguageScope {
public:
    // The hooks are saved by copy before the body changes them. The messages go into a language
    // file in a temporary directory, which is closed before the source is told about it so that
    // its content is complete on disk. No language is active yet; a test chooses one by calling
    // SetActiveLanguage on Source.
    explicit TLanguageScope(const QByteArray& messages) : FSaved(BaseFormHooks())
    {
        QFile file(FDir.filePath(QStringLiteral("de.lng")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Message Strings]\r\n" + messages);
        file.close();
        Source.SetLanguages({QStringLiteral("Deutsch=") + file.fileName()});
        BaseFormHooks().LanguageSource = [this] { return &Source; };
        SetLocalizeProc(LanguageSourceLookup(&Source));
    }
    // Both the lookup and the hook refer to Source, a member of this object, so they have to be
    // taken back here, before the members are destroyed.
    ~TLanguageScope()
    {
        SetLocalizeProc(nullptr);
        BaseFormHooks() = FSaved;
    }
    // Public because the tests switch the language through it: index 0 is the file written above,
    // and -1 goes back to the built-in texts.
    TQLanguageSource Source;

private:
    // Keeps the language file on disk as long as the scope lives and removes it afterwards.
    QTemporaryDir FDir;
    TBaseFormHooks FSaved;
};

// A change of language re-captions the data menu's submenus and items, the toolbars and
// their find edit and limit hint, the BLOB command and the status bar; going back to the
// built-in texts leaves the default grid mode reading "Default".
TEST(DataFrameCommands, ALanguageSwitchRecaptionsTheDataMenuAndTheBars)
{
    // Declared before the manager and the frames, so it is destroyed after them and the texts can
    // still be looked up while they are taken down. The append hint is left out of the messages on
    // purpose: it shows that a missing text falls back to the built-in one.
    TLanguageScope language("sDataManipulation=\"&Datenbearbeitung\"\r\n"
                            "sQuickFilter=\"Schnell&filter\"\r\n"
                            "sSetValue=\"&Wert setzen\"\r\n"
                            "sGridLevels=\"&Ebenen\"\r\n"
                            "sVisibleColumns=\"Sichtbare &Spalten\"\r\n"
                            "sGridMode=\"&Rastermodus\"\r\n"
                            "sLoadAllRows=\"&Alle Zeilen laden\"\r\n"
                            "sLoadVisibleRows=\"&Sichtbare Zeilen laden\"\r\n"
                            "sDefault=\"Vorgabe\"\r\n"
                            "sTableView=\"&Tabelle\"\r\n"
                            "sCardView=\"&Karten\"\r\n"
                            "sFind=\"Suche:\"\r\n"
                            "sLimitCount=\"Satzgrenze\"\r\n"
                            "sDataBar=\"Daten\"\r\n"
                            "sLimitBar=\"Grenze\"\r\n"
                            "sEditBLOB=\"BLOB bearbeiten...\"\r\n"
                            "sRecordsFetched=\"Geholt: %d\"\r\n"
                            "sDB_NavigatorHint_First=\"Erster Satz\"\r\n"
                            "sDB_NavigatorHint_Delete=\"Satz loeschen (Strg+Entf)\"\r\n"
                            "sDB_NavigatorHint_Filter=\"Daten filtern\"\r\n"
                            "aPrintDialog=\"&Drucken...\"\r\n"
                            "aZoomOut=\"Ver&kleinern\"\r\n"
                            "aGotoNextPage=\"Naechste Seite\"\r\n"
                            "sOf=\"von\"\r\n"
                            "sPrintDataBar=\"Daten drucken\"\r\n");
    TBarManager manager;
    TManagerDatabase database;
    database.LimitRecords = 4;
    TMemDataFrame frame;
    frame.setObjectName(QStringLiteral("DataFrame"));
    // One record out of one, which the expected texts "Fetched: 1/1" and "of 1" depend on.
    frame.OpenTable(database, 1, 1);
    frame.AttachBars(&manager);
    ASSERT_NE(frame.DataBar(), nullptr);
    ASSERT_NE(frame.LimitBar(), nullptr);
    ASSERT_NE(frame.BarFindEdit(), nullptr);
    ASSERT_NE(frame.BarNavigator(), nullptr);
    // The preview and its bar exist once the print page has been shown.
    frame.SetActivePage(TBaseDataFrame::fpPrint);
    frame.SetActivePage(TBaseDataFrame::fpGrid);
    ASSERT_NE(frame.PrintPreview(), nullptr);
    ASSERT_NE(frame.PrintBar(), nullptr);
    ASSERT_NE(frame.RootView(), nullptr);
    ASSERT_NE(frame.RootView()->Navigator(), nullptr);
    const auto printCaption = [&](int index) { return frame.PrintBar()->ItemLinks()[index].Item->Caption(); };

    // Looks for the find edit by its type, as the first edit on the data bar, because its caption
    // is the very thing that changes. Without such an edit the empty text makes the comparison
    // fail.
    const auto findCaption = [&] {
        TBarItemLinks& links = frame.DataBar()->ItemLinks();
        for (int i = 0; i < links.Count(); ++i)
            if (auto* edit = qobject_cast<TBarEdit*>(links[i].Item))
                return edit->Caption();
        return QString();
    };
    // Shown is a function so that the same row can be read three times: with the built-in texts,
    // in German and after going back. A caption stored here would be that of the moment the table
    // was made.
    struct TCase {
        const char* Builtin;
        const char* German;
        std::function<QString()> Shown;
    };
    // DataSubMenu is asked for the built-in caption even while German is active. The submenus are
    // therefore found by their original text and not by the one on display; code that looks them
    // up must not pass a translated caption.
    const TCase cases[] = {
        {"&Data Manipulation", "&Datenbearbeitung", [&] { return frame.DataSubMenu(QStringLiteral("&Data Manipulation"))->Caption(); }},
        {"Quick &Filter", "Schnell&filter", [&] { return frame.DataSubMenu(QStringLiteral("Quick &Filter"))->Caption(); }},
        {"Set &Value", "&Wert setzen", [&] { return frame.DataSubMenu(QStringLiteral("Set &Value"))->Caption(); }},
        {"Grid &Levels", "&Ebenen", [&] { return frame.DataSubMenu(QStringLiteral("Grid &Levels"))->Caption(); }},
        {"Visible &Columns", "Sichtbare &Spalten", [&] { return frame.DataSubMenu(QStringLiteral("Visible &Columns"))->Caption(); }},
        {"Grid &Mode", "&Rastermodus", [&] { return frame.DataSubMenu(QStringLiteral("Grid &Mode"))->Caption(); }},
        {"Load &All Rows", "&Alle Zeilen laden", [&] { return frame.GridModeItem(gmLoadAllRows)->Caption(); }},
        {"Load &Visible Rows", "&Sichtbare Zeilen laden", [&] { return frame.GridModeItem(gmLoadVisibleRows)->Caption(); }},
        {"&Default", "Vorgabe", [&] { return frame.GridModeItem(gmDefault)->Caption(); }},
        {"&Table View", "&Tabelle", [&] { return frame.TableViewItem()->Caption(); }},
        {"&Card View", "&Karten", [&] { return frame.CardViewItem()->Caption(); }},
        {"Find:", "Suche:", findCaption},
        {"Record Limit", "Satzgrenze", [&] { return frame.LimitEdit()->Hint(); }},
        {"Data", "Daten", [&] { return frame.DataBar()->Caption(); }},
        {"Limit", "Grenze", [&] { return frame.LimitBar()->Caption(); }},
        {"Edit BLOB...", "BLOB bearbeiten...", [&] {
             // This caption is set by UpdateActions, since it also depends on whether the data can
             // be edited, so it has to run before the caption is read.
             frame.UpdateActions();
             return frame.aEditBlob->Caption();
         }},
        {"Fetched: 1/1", "Geholt: 1/1", [&] { return frame.StatusText(1); }},
        {"First record", "Erster Satz", [&] { return frame.Navigator()->Hint(nbFirst); }},
        {"Delete record (Ctrl+Del)", "Satz loeschen (Strg+Entf)", [&] { return frame.BarNavigator()->Hint(nbDelete); }},
        {"Filter data", "Daten filtern", [&] { return frame.RootView()->Navigator()->Hint(nbFilter); }},
        {"Append record", "Append record", [&] { return frame.Navigator()->Hint(nbAppend); }},
        {"&Print...", "&Drucken...", [&] { return printCaption(0); }},
        {"Zoom &Out", "Ver&kleinern", [&] { return printCaption(3); }},
        {"Print Data", "Daten drucken", [&] { return frame.PrintBar()->Caption(); }},
        {"Next Page", "Naechste Seite", [&] { return frame.PrintPreview()->NavigationButton(2)->toolTip(); }},
        {"of 1", "von 1", [&] { return frame.PrintPreview()->PageCountLabel()->text(); }},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.Shown(), QString::fromUtf8(c.Builtin)) << c.Builtin;
    // The frame is already open and nothing else is called on it, so the change of language has to
    // reach it by itself.
    language.Source.SetActiveLanguage(0);
    for (const TCase& c : cases)
        EXPECT_EQ(c.Shown(), QString::fromUtf8(c.German)) << c.Builtin;
    // The menus keep working in the new language.
    frame.UpdateActions();
    EXPECT_TRUE(frame.DataSubMenu(QStringLiteral("Grid &Mode"))->Enabled());
    // A frame made while the language is active has its texts from the start.
    TMemDataFrame late;
    EXPECT_EQ(late.DataSubMenu(QStringLiteral("Quick &Filter"))->Caption(), QStringLiteral("Schnell&filter"));
    EXPECT_EQ(late.GridModeItem(gmDefault)->Caption(), QStringLiteral("&Default"));
    language.Source.SetActiveLanguage(-1);
    // After the way back the default mode reads "Default" without the "&", because the switch
    // gives it the looked-up text and not the one it was created with. The string_view makes this
    // a comparison of characters; comparing the two pointers would not be reliable.
    for (const TCase& c : cases)
        EXPECT_EQ(c.Shown(), QString::fromUtf8(std::string_view(c.Builtin) == "&Default" ? "Default" : c.Builtin))
            << c.Builtin;
}

// The display format of a column by the grid settings: the settings' formats, or the
// defaults for number columns; other columns take none.
TEST(DataFrameGrid, ColumnFormatsComeFromTheGridSettings)
{
    TBaseGridOptions grid;
    TBaseGridOptions formats;
    formats.SetIntFormat("0");
    // The blanks around the format are there to be removed: the expected result below is "0.0".
    formats.SetFloatFormat(" 0.0 ");
    formats.SetDateFormat("dd.mm.yyyy");
    formats.SetTimeFormat("hh:nn");
    formats.SetDateTimeFormat("dd.mm.yyyy hh:nn");
    TdxMemData ds;
    // With untouched settings the numbers get grouped defaults, and decimal fields show as many
    // places as their size: 2 gives ",0.00" and 4 gives ",0.0000". A null pointer for the settings
    // is allowed and gives the defaults too. Once a float format is set it also overrides the size
    // of a decimal field, so size 2 gives "0.0". Dates have no default, and strings take no format
    // in either case.
    const struct {
        TFieldType Type;
        int Size;
        const TBaseGridOptions* Grid;
        QString Format;
    } cases[] = {
        {ftInteger, 0, &grid, QStringLiteral(",0")},
        {ftSmallint, 0, &grid, QStringLiteral(",0")},
        {ftLargeint, 0, nullptr, QStringLiteral(",0")},
        {ftFloat, 0, &grid, TBaseGridOptions::GetFloatFormat(0)},
        {ftBCD, 2, &grid, QStringLiteral(",0.00")},
        {ftFMTBcd, 4, &grid, QStringLiteral(",0.0000")},
        {ftDate, 0, &grid, QString()},
        {ftString, 20, &grid, QString()},
        {ftInteger, 0, &formats, QStringLiteral("0")},
        {ftLargeint, 0, &formats, QStringLiteral("0")},
        {ftFloat, 0, &formats, QStringLiteral("0.0")},
        {ftBCD, 2, &formats, QStringLiteral("0.0")},
        {ftDate, 0, &formats, QStringLiteral("dd.mm.yyyy")},
        {ftTime, 0, &formats, QStringLiteral("hh:nn")},
        {ftDateTime, 0, &formats, QStringLiteral("dd.mm.yyyy hh:nn")},
        {ftWideString, 20, &formats, QString()},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The counter gives each field a name of its own, as all of them are added to one dataset,
        // which stays closed throughout. It is raised before a failure is reported, so the number
        // in the message counts from 1.
        TField* f = ds.AddField(QStringLiteral("F%1").arg(n++), c.Type, c.Size);
        EXPECT_EQ(FieldDisplayFormat(*f, c.Grid), c.Format) << n << " " << FieldTypeName(c.Type).toStdString();
    }
}

// The width in characters a column starts with, by field kind, format and the string
// width limit.
TEST(DataFrameGrid, ColumnDisplayWidthsFollowTheFormatsAndTheStringLimit)
{
    TdxMemData ds;
    // For numbers and dates the format's length counts when it exceeds the kind's own width. The
    // quoted 'units' format is 21 characters long and gives 21, while ",0" leaves an integer at
    // 10. "dd.mm.yyyy" has 10 characters and the date stays at 15, but the 17 of "dddd, d mmmm
    // yyyy" win. Float and decimal columns start from their precision, 15 and 9, when the format
    // is shorter.
    const struct {
        TFieldType Type;
        int Size;
        int Precision;
        const char* Format;
        int Limit;
        bool ShowTextFields;
        int Width;
    } cases[] = {
        {ftInteger, 0, 0, ",0", 0, true, 10},
        {ftLargeint, 0, 0, "#,##0 'units' ;-#,##0", 0, true, 21},
        {ftFloat, 0, 15, ",0.##", 0, true, 15},
        {ftFMTBcd, 4, 18, ",0.0000000000000000000", 0, true, 22},
        {ftBCD, 2, 9, ",0.00", 0, true, 9},
        {ftDate, 0, 0, "dd.mm.yyyy", 0, true, 15},
        {ftDate, 0, 0, "dddd, d mmmm yyyy", 0, true, 17},
        {ftTime, 0, 0, "", 0, true, 15},
        {ftDateTime, 0, 0, "dd.mm.yyyy hh:nn", 0, true, 25},
        // Strings: cut at a limit they reach, at 100 without one, never below 5.
        {ftString, 30, 0, "", 20, true, 20},
        {ftString, 20, 0, "", 20, true, 20},
        {ftString, 12, 0, "", 20, true, 12},
        {ftString, 150, 0, "", 200, true, 150},
        {ftWideString, 300, 0, "", 0, true, 100},
        {ftString, 100, 0, "", 0, true, 100},
        {ftFixedChar, 1, 0, "", 0, true, 5},
        {ftFixedChar, 1, 0, "", 20, true, 5},
        // Memos shown as text: the limit or 50; as BLOBs they keep their own width.
        {ftMemo, 0, 0, "", 40, true, 40},
        {ftWideMemo, 0, 0, "", 0, true, 50},
        {ftMemo, 0, 0, "", 40, false, 0},
        {ftBlob, 0, 0, "", 40, true, 0},
        {ftBoolean, 0, 0, "", 40, true, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        TField* f = ds.AddField(QStringLiteral("F%1").arg(n++), c.Type, c.Size);
        // The precision isn't part of AddField, so it is set separately before the width is asked
        // for; the numeric rows depend on it.
        f->SetPrecision(c.Precision);
        EXPECT_EQ(FieldDisplayWidth(*f, QString::fromLatin1(c.Format), c.Limit, c.ShowTextFields), c.Width)
            << n << " " << FieldTypeName(c.Type).toStdString();
    }
}

// A frame's columns take the string width limit of its database, and the settings' limit
// without one.
TEST(DataFrameGrid, TheColumnsTakeTheDatabasesStringWidthLimit)
{
    TBaseGridOptions* grid = CreateAppSettings()->GetGrid();
    ASSERT_NE(grid, nullptr);
    const int saved = grid->StrFldsWidth;
    // The settings' limit is set to none, so that the 8 found below can only come from the
    // database.
    grid->StrFldsWidth = 0;
    TManagerDatabase database;
    database.StrFldsWidth = 8;
    TMemDataFrame frame;
    frame.OpenTable(database, 2, 2);
    // Gives -1 for a field that doesn't exist, a width no column has, so that a wrong name shows
    // as a failed comparison instead of a null pointer being followed.
    const auto width = [](TMemDataFrame& f, const char* name) {
        TField* field = f.Data.FindField(QString::fromLatin1(name));
        return field ? field->DisplayWidth() : -1;
    };
    // Only the string column is cut to 8. The integer and the date keep the widths of their kinds,
    // 10 and 15, although both are above the limit.
    EXPECT_EQ(width(frame, "NAME"), 8);
    EXPECT_EQ(width(frame, "ID"), 10);
    EXPECT_EQ(width(frame, "BORN"), 15);
    // Without a database the settings' limit counts.
    TTypedFrame unbound;
    unbound.Fill = [](TdxMemData& ds) { FillPeople(ds, 2); };
    unbound.OpenQuery();
    EXPECT_EQ(width(unbound, "NAME"), 30);
    // The columns take their width when the data is opened, so the new limit needs another
    // OpenQuery to show. Without a limit NAME had its 30 characters.
    grid->StrFldsWidth = 12;
    unbound.OpenQuery();
    EXPECT_EQ(width(unbound, "NAME"), 12);
    grid->StrFldsWidth = saved;
}

// Settings applied by the options dialog reach an open grid at once: the NULL text of
// its views, the number formats of its columns and the steps of their spin editors (with
// the Ctrl-increment option, on Ctrl+Up/Down only).
TEST(DataFrameGrid, AppliedSettingsReachTheOpenGrid)
{
    TBaseGridOptions* grid = CreateAppSettings()->GetGrid();
    ASSERT_NE(grid, nullptr);
    // The settings object is shared with the rest of the program, so each value this test changes
    // is saved first and restored at the end.
    const QByteArray nullText = grid->NullText, intFormat = grid->GetIntFormat(),
                     floatFormat = grid->GetFloatFormatText();
    grid->SetIntFormat("0");
    grid->SetFloatFormat("0.0");
    TTypedFrame frame;
    frame.Fill = [](TdxMemData& ds) {
        ds.Close();
        ds.ClearFields();
        ds.AddField(QStringLiteral("I"), ftInteger);
        ds.AddField(QStringLiteral("F"), ftFloat);
        ds.AddField(QStringLiteral("N"), ftBCD, 2);
        ds.AddField(QStringLiteral("S"), ftString, 10);
        ds.Open();
        ds.AppendRecord({QVariant(), 1234, 2.5, QVariant::fromValue(TDecimal::FromString(QStringLiteral("7.25"))),
                         QVariant()});
    };
    frame.OpenQuery();
    auto* view = qobject_cast<TGridTableView*>(frame.RootView());
    ASSERT_NE(view, nullptr);
    // Reads the text from the table's model in the display role, which is what the user sees after
    // formatting, not the stored value. The column is looked up by field name on each call,
    // through the current view.
    const auto cell = [&](const char* field) {
        const int column = view->ColumnByFieldName(QLatin1String(field))->Index();
        return view->Table()->model()->index(0, column).data(Qt::DisplayRole).toString();
    };
    EXPECT_EQ(cell("I"), QStringLiteral("1234"));
    EXPECT_EQ(cell("F"), QStringLiteral("2.5"));
    // The decimal field follows the float format although its size is 2: 7.25 shown with one place
    // becomes 7.3, and with "0.000" below it becomes 7.250.
    EXPECT_EQ(cell("N"), QStringLiteral("7.3"));
    EXPECT_EQ(view->Options().NullText, QString::fromUtf8(grid->NullText));

    grid->SetIntFormat("00000");
    grid->SetFloatFormat("0.000");
    grid->NullText = "(nothing)";
    const bool ctrlIncrement = grid->UseCtrlInc;
    const double increment = grid->GridColSpinInc, largeIncrement = grid->GridColSpinLargeInc;
    grid->UseCtrlInc = true;
    grid->GridColSpinInc = 5;
    grid->GridColSpinLargeInc = 50;
    // The steps are read from the column's editor properties, so no editor has to be open. The
    // ASSERT inside leaves just this lambda, and the test goes on after it.
    const auto expectSpinSteps = [&] {
        const TEditProperties spin =
            view->ColumnByFieldName(QStringLiteral("I"))->EditorProperties();
        ASSERT_EQ(spin.Kind, ekSpin);
        EXPECT_TRUE(spin.UseCtrlIncrement);
        EXPECT_EQ(spin.Increment, 5);
        EXPECT_EQ(spin.LargeIncrement, 50);
    };
    // Setting the options changes only the settings object; this call is what tells the open frame
    // to take them over. The pattern of five zeros then pads 1234 to "01234".
    NotifySettingsApplied();
    EXPECT_EQ(cell("I"), QStringLiteral("01234"));
    EXPECT_EQ(cell("F"), QStringLiteral("2.500"));
    EXPECT_EQ(cell("N"), QStringLiteral("7.250"));
    EXPECT_EQ(view->Options().NullText, QStringLiteral("(nothing)"));
    expectSpinSteps();
    // A view made later takes them too.
    frame.RefreshData();
    // Refreshing may have replaced the view, so the pointer is fetched again; the lambdas above
    // use the same variable and follow it.
    view = qobject_cast<TGridTableView*>(frame.RootView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Options().NullText, QStringLiteral("(nothing)"));
    EXPECT_EQ(cell("I"), QStringLiteral("01234"));
    expectSpinSteps();

    grid->UseCtrlInc = ctrlIncrement;
    grid->GridColSpinInc = increment;
    grid->GridColSpinLargeInc = largeIncrement;
    grid->NullText = nullText;
    grid->SetIntFormat(intFormat);
    grid->SetFloatFormat(floatFormat);
    // The frame is still open at this point, so the restored values are announced as well, and
    // everything listening is back to the same state as the settings.
    NotifySettingsApplied();
}

} // namespace

namespace {

// Without a bar manager the print page carries its commands on a toolbar of its own, which
// gives way to the print toolbar while a manager is bound; its Zoom In works the preview.
TEST(DataFrameCommands, ThePrintPageHasItsCommandsWithoutABarManager)
{
    TManagerDatabase database;
    TMemDataFrame frame;
    frame.resize(800, 600);
    // isVisible is true only for a widget whose window is shown, so without this the checks on the
    // toolbar could not succeed.
    frame.show();
    frame.OpenTable(database, 30, 30);
    frame.SetActivePage(TBaseDataFrame::fpPrint);
    QToolBar* own = frame.PrintOwnBar();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isVisible());
    QStringList captions;
    for (QAction* a : own->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("&Print..."), QStringLiteral("Page &Setup..."),
                                     QStringLiteral("Zoom &In"), QStringLiteral("Zoom &Out")}));
    const int zoom = frame.PrintPreview()->Zoom();
    // Index 2 is Zoom In, as the list of captions just compared confirms. One trigger has to
    // change the zoom by exactly one step.
    own->actions().at(2)->trigger();
    EXPECT_EQ(frame.PrintPreview()->Zoom(), zoom + TPrintPreview::ZoomStep);

    // Created with new so that it can be deleted while the frame is alive. Binding it hides the
    // page's own toolbar at once although the print page is already open, and deleting it has to
    // bring the toolbar back without any call on the frame; otherwise the page would be left
    // without its commands.
    auto* manager = new TBarManager;
    frame.AttachBars(manager);
    EXPECT_FALSE(own->isVisible());
    ASSERT_NE(frame.PrintBar(), nullptr);
    delete manager;
    EXPECT_TRUE(own->isVisible());
}

} // namespace
