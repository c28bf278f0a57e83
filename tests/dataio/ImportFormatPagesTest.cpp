// The pages of the import wizard on their own: each shows the engine's settings, writes a
// changed control into the engine at once (not while its owner fills the controls), stores
// every control on request and keeps the mapping it is given.
#include "dataio/controls/Sorrel3TXTViewer.h"
#include "dataio/import/CustomImportF.h"
#include "dataio/import/ImportAccessSourcePage.h"
#include "dataio/import/ImportAdvancedPage.h"
#include "dataio/import/ImportDataFormatsPage.h"
#include "dataio/import/ImportCSVPage.h"
#include "dataio/import/ImportEngine.h"
#include "dataio/import/ImportFormatsPage.h"
#include "dataio/import/ImportMapListPage.h"
#include "dataio/import/ImportOptionsPage.h"
#include "dataio/import/ImportTXTPage.h"
#include "shell/controls/dnDualList.h"
#include "sqleditor/EditFm.h"
#include "widgets/treelist/TreeList.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// The test goes through the ways a value travels: LoadFrom fills the control from an engine, Bind
// makes later changes of the control write into the bound engine, and StoreInto copies the control
// out on request. Loading needs no bound engine, as the first part shows.
TEST(ImportFormatPages, CsvPageShowsWritesAndStoresTheSkipCount)
{
    TImportEngine shown;
    shown.SetTXTSkipLines(3);
    TImportCSVPage page;
    page.LoadFrom(shown);
    EXPECT_EQ(page.edCSVSkip->value(), 3);

    TImportEngine engine;
    bool quiet = false;
    // The predicate is kept by the page and asked again at each change, so flipping quiet later
    // takes effect without another Bind.
    page.Bind(&engine, [&quiet] { return quiet; });
    page.edCSVSkip->setValue(5);
    EXPECT_EQ(engine.TXTSkipLines(), 5);
    // While the owner fills the controls nothing is written.
    quiet = true;
    // Loading 3 into a box that holds 5 is a real change of the control, so the predicate is what
    // keeps the engine at 5.
    page.LoadFrom(shown);
    EXPECT_EQ(engine.TXTSkipLines(), 5);
    // Bound again, the page writes into the new engine only.
    TImportEngine other;
    // Writing is allowed again before the second Bind. Otherwise a connection left over from the
    // first one would be held back by quiet and the last check could not notice it.
    quiet = false;
    page.Bind(&other, [] { return false; });
    page.edCSVSkip->setValue(7);
    EXPECT_EQ(other.TXTSkipLines(), 7);
    EXPECT_EQ(engine.TXTSkipLines(), 5);

    TImportEngine stored;
    // The page is still bound to the other engine, so this 2 goes there; the stored engine gets it
    // through StoreInto alone.
    page.edCSVSkip->setValue(2);
    page.StoreInto(stored);
    EXPECT_EQ(stored.TXTSkipLines(), 2);
}

// Covers the mapping of destination fields onto numbered CSV columns: by auto fill, by saved map
// lines, by the column editor and by a click on the preview. Column numbers start at 1, and 0 in
// the editor means that the field is not mapped.
TEST(ImportFormatPages, CsvPageMapsFieldsOntoColumns)
{
    TImportCSVPage page;
    page.FillFields({"A", "B", "C"});
    // The second record is one cell short, yet the model keeps two columns. With the caption row
    // the two records make three rows.
    page.ShowRecords({{"1", "2"}, {"3"}});
    // A caption row as wide as the widest record.
    ASSERT_EQ(page.CSVModel->rowCount(), 3);
    EXPECT_EQ(page.CSVModel->Rows().first(), (QStringList{"Column_1", "Column_2"}));
    EXPECT_FALSE(page.HasMappedField());

    // Act runs on a page without mappings and with field A focused. Map is what BuildMap must give
    // afterwards, one name=column line for each mapped field, in the order of the fields.
    struct TCase {
        const char* Name;
        std::function<void(TImportCSVPage&)> Act;
        QStringList Map;
        int Editor; // the column shown for the focused field A
    };
    // Auto fill meets three fields but two preview columns, so A and B get 1 and 2 and C stays
    // unmapped. In the click case the model index is counted from 0, so index(1, 1) is the second
    // column and gives A=2.
    const TCase cases[] = {
        {"auto fill: no column past the preview's", [](TImportCSVPage& p) { p.AutoFill(); },
         {"A=1", "B=2"}, 1},
        {"map lines by name in any case; a negative column is none",
         [](TImportCSVPage& p) {
             // The name is matched without regard to case and the map shows the field's own
             // spelling, C=2.
             EXPECT_TRUE(p.ApplyMapLine("c", "2"));
             // The result tells whether the field name is known, not whether a column was set: B
             // is known, so -4 returns true and still maps nothing, while the unknown D returns
             // false.
             EXPECT_TRUE(p.ApplyMapLine("B", "-4"));
             EXPECT_FALSE(p.ApplyMapLine("D", "1"));
             p.MapApplied();
         },
         {"C=2"}, 0},
        {"the editor gives the focused field its column",
         [](TImportCSVPage& p) { p.edCSVCol->setValue(2); }, {"A=2"}, 2},
        {"a click on the preview picks the column",
         [](TImportCSVPage& p) { p.grCSV->setCurrentIndex(p.CSVModel->index(1, 1)); },
         {"A=2"}, 2},
        {"clear all", [](TImportCSVPage& p) {
             // Filled first, so that ClearAll has mappings to drop and the editor has a 1 to lose.
             p.AutoFill();
             p.ClearAll();
         },
         {}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one page, so each starts by dropping the mapping left by the one before
        // and focusing A, whose column the editor then shows.
        page.ClearAll();
        page.tlCSVFields->SetFocusedNode(page.tlCSVFields->Items(0));
        // Created after the reset, so signals sent while clearing and focusing are not counted.
        QSignalSpy edited(&page, &TImportCSVPage::ColumnEdited);
        c.Act(page);
        QStringList map;
        page.BuildMap(map);
        EXPECT_EQ(map, c.Map);
        EXPECT_EQ(page.HasMappedField(), !c.Map.isEmpty());
        EXPECT_EQ(page.edCSVCol->value(), c.Editor);
        // Only a column typed or picked counts as an edit of the user.
        EXPECT_EQ(edited.count() > 0, c.Editor == 2);
    }

    // Moving to another field keeps the column typed for the one left.
    page.ClearAll();
    page.tlCSVFields->SetFocusedNode(page.tlCSVFields->Items(1));
    page.edCSVCol->setValue(1);
    page.tlCSVFields->SetFocusedNode(page.tlCSVFields->Items(2));
    // C has no column, so the editor falls back to 0. Were that reset taken as an edit of B, the
    // field just left, the map below would come out empty.
    EXPECT_EQ(page.edCSVCol->value(), 0);
    QStringList map;
    page.BuildMap(map);
    EXPECT_EQ(map, QStringList{"B=1"});
}

// The owner sets the charset through SelectCharset without a signal, while a change of the combo
// box itself is reported. Without that difference, an owner that answers CharsetChosen by
// selecting a charset would call itself.
TEST(ImportFormatPages, CsvPageTellsOnlyTheUsersCharsetChoice)
{
    TImportCSVPage page;
    QSignalSpy chosen(&page, &TImportCSVPage::CharsetChosen);
    EXPECT_EQ(page.Charset(), TSlCharsetEnums::ctWinDefined);
    page.SelectCharset(TSlCharsetEnums::ctUtf8);
    EXPECT_EQ(page.Charset(), TSlCharsetEnums::ctUtf8);
    EXPECT_EQ(chosen.count(), 0);
    // Changing the index stands for the user's choice. The entry is looked up by its enum value,
    // so the order of the list does not matter, and it differs from the current UTF-8, without
    // which the index would not change and nothing would be sent.
    page.cbCsvCharset->setCurrentIndex(page.cbCsvCharset->findData(int(TSlCharsetEnums::ctWinDefined)));
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(page.Charset(), TSlCharsetEnums::ctWinDefined);
}

TEST(ImportFormatPages, FormatsPageShowsWritesAndStoresTheFormats)
{
    // Each value here differs from the one its case below sets, so a write always shows as a
    // difference.
    TImportFormats shown;
    shown.DecimalSeparator = QLatin1Char(',');
    shown.ThousandSeparator = QLatin1Char(' ');
    shown.DateSeparator = QLatin1Char('.');
    shown.TimeSeparator = QLatin1Char(':');
    shown.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    shown.LongDateFormat = QStringLiteral("d mmmm yyyy");
    shown.ShortTimeFormat = QStringLiteral("hh:nn");
    shown.LongTimeFormat = QStringLiteral("hh:nn:ss");
    shown.BooleanTrue = {"Y", "1"};
    shown.BooleanFalse = {"N"};
    shown.NullValues = {"-"};
    TImportFormatsPage page;
    page.LoadFrom(shown);
    EXPECT_EQ(page.edDecimalSeparator->text(), QStringLiteral(","));
    // A blank is shown by its character code, while the comma above is shown as itself. The same
    // notation is read back in the cases below.
    EXPECT_EQ(page.edThousandSeparator->text(), QStringLiteral("#32"));
    EXPECT_EQ(page.edLongDateFormat->text(), QStringLiteral("d mmmm yyyy"));
    EXPECT_EQ(page.memBooleanTrue->toPlainText(), QStringLiteral("Y\n1"));

    // Counts the formats that agree, out of 11. After a case has changed its one format the count
    // must be 10; a lower number means that the page also touched a neighbour.
    const auto same = [](const TImportFormats& a, const TImportFormats& b) {
        return int(a.DecimalSeparator == b.DecimalSeparator) +
               int(a.ThousandSeparator == b.ThousandSeparator) +
               int(a.DateSeparator == b.DateSeparator) + int(a.TimeSeparator == b.TimeSeparator) +
               int(a.ShortDateFormat == b.ShortDateFormat) +
               int(a.LongDateFormat == b.LongDateFormat) +
               int(a.ShortTimeFormat == b.ShortTimeFormat) +
               int(a.LongTimeFormat == b.LongTimeFormat) + int(a.BooleanTrue == b.BooleanTrue) +
               int(a.BooleanFalse == b.BooleanFalse) + int(a.NullValues == b.NullValues);
    };
    // QLineEdit does not send editingFinished on setText, so it is emitted by hand. The separators
    // are taken over at that signal, as a half-typed code such as "#4" is not yet the one meant;
    // the date and time formats below are written on setText alone.
    const auto finish = [](QLineEdit* edit, const char* text) {
        edit->setText(QLatin1String(text));
        emit edit->editingFinished();
    };
    // Act changes one control, and Changed tells whether the new value has arrived. The same pair
    // is used for the direct write into the bound formats and for StoreInto.
    struct TCase {
        const char* Name;
        std::function<void(TImportFormatsPage&)> Act;
        std::function<bool(const TImportFormats&)> Changed;
    };
    // "#46" is the code of '.' and "#9" that of the tab. In the lists each line is a text:
    // "T\nyes\n" gives two, as the end of the last line starts no third, while "\nNULL" also gives
    // two, the first of them empty.
    const TCase cases[] = {
        {"decimal by its code", [&](TImportFormatsPage& p) { finish(p.edDecimalSeparator, "#46"); },
         [](const TImportFormats& f) { return f.DecimalSeparator == QLatin1Char('.'); }},
        {"thousand", [&](TImportFormatsPage& p) { finish(p.edThousandSeparator, "'"); },
         [](const TImportFormats& f) { return f.ThousandSeparator == QLatin1Char('\''); }},
        {"date", [&](TImportFormatsPage& p) { finish(p.edDateSeparator, "/"); },
         [](const TImportFormats& f) { return f.DateSeparator == QLatin1Char('/'); }},
        {"time", [&](TImportFormatsPage& p) { finish(p.edTimeSeparator, "#9"); },
         [](const TImportFormats& f) { return f.TimeSeparator == QChar(9); }},
        {"short date", [](TImportFormatsPage& p) { p.edShortDateFormat->setText("yy"); },
         [](const TImportFormats& f) { return f.ShortDateFormat == QStringLiteral("yy"); }},
        {"long date", [](TImportFormatsPage& p) { p.edLongDateFormat->setText("yyyy"); },
         [](const TImportFormats& f) { return f.LongDateFormat == QStringLiteral("yyyy"); }},
        {"short time", [](TImportFormatsPage& p) { p.edShortTimeFormat->setText("h"); },
         [](const TImportFormats& f) { return f.ShortTimeFormat == QStringLiteral("h"); }},
        {"long time", [](TImportFormatsPage& p) { p.edLongTimeFormat->setText("hh"); },
         [](const TImportFormats& f) { return f.LongTimeFormat == QStringLiteral("hh"); }},
        {"true texts: a last empty line is none",
         [](TImportFormatsPage& p) { p.memBooleanTrue->setPlainText("T\nyes\n"); },
         [](const TImportFormats& f) { return f.BooleanTrue == QStringList{"T", "yes"}; }},
        {"false texts", [](TImportFormatsPage& p) { p.memBooleanFalse->setPlainText("F"); },
         [](const TImportFormats& f) { return f.BooleanFalse == QStringList{"F"}; }},
        {"null texts: an empty line inside stays",
         [](TImportFormatsPage& p) { p.memNullValues->setPlainText("\nNULL"); },
         [](const TImportFormats& f) { return f.NullValues == QStringList{"", "NULL"}; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A page of its own for each case, so no control keeps a value typed by an earlier one.
        TImportFormatsPage bound;
        bound.LoadFrom(shown);
        TImportFormats formats;
        // Starts as a copy of what the page shows, which makes the count of 10 below mean exactly
        // one write.
        formats.Assign(&shown);
        bool quiet = false;
        bound.Bind(&formats, [&quiet] { return quiet; });
        c.Act(bound);
        EXPECT_TRUE(c.Changed(formats));
        EXPECT_EQ(same(formats, shown), 10); // the other formats are untouched
        // While the owner fills the controls nothing is written.
        quiet = true;
        // This puts the old values back into the controls. If loading were written through, the
        // change just made would be undone and the next check would fail.
        bound.LoadFrom(shown);
        EXPECT_TRUE(c.Changed(formats));
        TImportFormats stored;
        stored.Assign(&shown);
        // Repeated while quiet is still true, so the new value sits in the controls and can reach
        // the stored formats through StoreInto alone.
        c.Act(bound);
        bound.StoreInto(stored);
        EXPECT_TRUE(c.Changed(stored));
        EXPECT_EQ(same(stored, shown), 10);
    }

    // A separator left as a text of two characters keeps the one there was, and shows it.
    TImportFormats formats;
    formats.Assign(&shown);
    page.Bind(&formats, [] { return false; });
    // "ab" is neither a single character nor a code, so the '.' loaded earlier stays in the
    // formats and is put back into the edit.
    finish(page.edDateSeparator, "ab");
    EXPECT_EQ(formats.DateSeparator, QLatin1Char('.'));
    EXPECT_EQ(page.edDateSeparator->text(), QStringLiteral("."));
    // This time editingFinished is not sent, so the unusable text is still in the edit when
    // StoreInto runs.
    page.edDateSeparator->setText(QStringLiteral("ab"));
    TImportFormats stored;
    page.StoreInto(stored);
    // The separator kept is that of the object stored into, here its default, not the '.' the page
    // was loaded with. The null texts show that the rest is stored all the same.
    EXPECT_EQ(stored.DateSeparator, TImportFormats().DateSeparator);
    EXPECT_EQ(stored.NullValues, QStringList{"-"});
}

// The page folds the two error flags into one group of three choices, and the commit type and the
// record limit into radio buttons. The checks therefore look at the options as well as at the
// buttons.
TEST(ImportFormatPages, OptionsPageShowsWritesAndStoresTheRunOptions)
{
    using P = TImportOptionsPage;
    TImportOptions shown;
    shown.CommitType = ctCommitWhenDone;
    shown.CommitRecCount = 250;
    shown.ImportAllRecords = false;
    shown.ImportRecCount = 40;
    shown.StopOnError = true;
    P page;
    page.LoadFrom(shown);
    // The buttons of this group carry the values of the commit type as their ids, so a new commit
    // type needs a button with its own value.
    EXPECT_TRUE(page.rgCommit->button(ctCommitWhenDone)->isChecked());
    EXPECT_EQ(page.edCommitRecCount->value(), 250);
    EXPECT_TRUE(page.rbImportOnly->isChecked());
    EXPECT_TRUE(page.edImportRecCount->isEnabled());
    EXPECT_EQ(page.edImportRecCount->value(), 40);
    EXPECT_TRUE(page.rgOnError->button(P::ieaStop)->isChecked());

    // Counts five settings. The two error flags make one of them, since one choice sets both:
    // going from stop to rollback changes two flags but lowers the count just once, to 4.
    const auto same = [](const TImportOptions& a, const TImportOptions& b) {
        return int(a.CommitType == b.CommitType) + int(a.CommitRecCount == b.CommitRecCount) +
               int(a.ImportAllRecords == b.ImportAllRecords) +
               int(a.ImportRecCount == b.ImportRecCount) +
               int(a.StopOnError == b.StopOnError && a.RollbackOnError == b.RollbackOnError);
    };
    struct TCase {
        const char* Name;
        std::function<void(P&)> Act;
        std::function<bool(const TImportOptions&)> Changed;
    };
    // Radio buttons are clicked rather than checked from code, which takes the path of a user's
    // choice. Each case picks something other than what the page shows.
    const TCase cases[] = {
        {"commit type", [](P& p) { p.rgCommit->button(ctCommitManually)->click(); },
         [](const TImportOptions& o) { return o.CommitType == ctCommitManually; }},
        {"block size", [](P& p) { p.edCommitRecCount->setValue(10); },
         [](const TImportOptions& o) { return o.CommitRecCount == 10; }},
        {"all records", [](P& p) { p.rbImportAll->click(); },
         [](const TImportOptions& o) { return o.ImportAllRecords; }},
        {"record count", [](P& p) { p.edImportRecCount->setValue(7); },
         [](const TImportOptions& o) { return o.ImportRecCount == 7; }},
        {"a failed row rolls back: not also a stop",
         [](P& p) { p.rgOnError->button(P::ieaRollback)->click(); },
         [](const TImportOptions& o) { return o.RollbackOnError && !o.StopOnError; }},
        {"a failed row is left out",
         [](P& p) { p.rgOnError->button(P::ieaSkipRow)->click(); },
         [](const TImportOptions& o) { return !o.RollbackOnError && !o.StopOnError; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        P bound;
        bound.LoadFrom(shown);
        TImportOptions options;
        options.Assign(&shown);
        bool quiet = false;
        bound.Bind(&options, [&quiet] { return quiet; });
        c.Act(bound);
        EXPECT_TRUE(c.Changed(options));
        EXPECT_EQ(same(options, shown), 4); // the other options are untouched
        // While the owner fills the controls nothing is written.
        quiet = true;
        // Brings the old choices back into the controls. The bound options must keep the change,
        // or merely showing other options would overwrite them.
        bound.LoadFrom(shown);
        EXPECT_TRUE(c.Changed(options));
        TImportOptions stored;
        stored.Assign(&shown);
        // The predicate still holds writes back, so what arrives in the stored options can come
        // from StoreInto alone.
        c.Act(bound);
        bound.StoreInto(stored);
        EXPECT_TRUE(c.Changed(stored));
        EXPECT_EQ(same(stored, shown), 4);
    }

    // All records: the count is not asked for; a rollback shown comes back as one.
    TImportOptions rollback;
    // Both flags set is a state the three buttons cannot show. Rollback wins, and storing then
    // clears the stop flag, so loading and storing such options makes them consistent.
    rollback.RollbackOnError = true;
    rollback.StopOnError = true;
    page.LoadFrom(rollback);
    EXPECT_FALSE(page.edImportRecCount->isEnabled());
    EXPECT_TRUE(page.rgOnError->button(P::ieaRollback)->isChecked());
    TImportOptions stored;
    page.StoreInto(stored);
    EXPECT_TRUE(stored.RollbackOnError);
    EXPECT_FALSE(stored.StopOnError);
    EXPECT_TRUE(stored.ImportAllRecords);
}

// The page has one check box and one charset list, and the list needs care: an engine can hold a
// charset that has no entry, which must survive loading and storing.
TEST(ImportFormatPages, DbfPageShowsWritesAndStoresItsOptions)
{
    TImportEngine shown;
    shown.SetDBFSkipDeleted(true);
    shown.SetDBFCharset(TDBFCharSetEnums::dcsUtf8);
    TImportDBFPage page;
    page.LoadFrom(shown);
    EXPECT_TRUE(page.chDBFSkipDeleted->isChecked());
    EXPECT_EQ(page.cbDBFCharSet->currentText(), QStringLiteral("UTF-8"));

    TImportEngine engine;
    engine.SetDBFSkipDeleted(true);
    engine.SetDBFCharset(TDBFCharSetEnums::dcsNone);
    bool quiet = true;
    page.Bind(&engine, [&quiet] { return quiet; });
    // While the owner fills the controls nothing is written.
    page.chDBFSkipDeleted->setChecked(false);
    page.cbDBFCharSet->setCurrentIndex(1);
    // QComboBox sends activated for a user's choice but not for setCurrentIndex, so the test emits
    // it itself. The page takes the charset over at that signal.
    emit page.cbDBFCharSet->activated(1);
    EXPECT_TRUE(engine.DBFSkipDeleted());
    EXPECT_EQ(engine.DBFCharset(), TDBFCharSetEnums::dcsNone);
    quiet = false;
    // The box was already unchecked while writes were held back, so unchecking it again would send
    // nothing. Checking it first makes the next call a real change.
    page.chDBFSkipDeleted->setChecked(true);
    page.chDBFSkipDeleted->setChecked(false);
    EXPECT_FALSE(engine.DBFSkipDeleted());
    // The index has been 1 since the refused choice, so the signal alone is enough to have that
    // entry written.
    emit page.cbDBFCharSet->activated(1);
    EXPECT_EQ(engine.DBFCharset(), TDBFCharSetEnums::dcsCp437);

    // A template's charset without an entry selects none, and storing keeps it.
    TImportEngine other;
    other.SetDBFCharset(TDBFCharSetEnums::dcsCp866);
    // This predicate is always true, so nothing below is written by a change of a control and the
    // results come from StoreInto.
    page.Bind(&other, [] { return true; });
    page.LoadFrom(other);
    EXPECT_EQ(page.cbDBFCharSet->currentIndex(), -1);
    page.chDBFSkipDeleted->setChecked(false);
    // With no entry selected the charset in the engine is left alone, while the check box is
    // stored as usual.
    page.StoreInto(other);
    EXPECT_EQ(other.DBFCharset(), TDBFCharSetEnums::dcsCp866);
    EXPECT_FALSE(other.DBFSkipDeleted());
    // Once an entry is selected, storing replaces the charset that could not be shown.
    page.cbDBFCharSet->setCurrentIndex(2);
    page.StoreInto(other);
    EXPECT_EQ(other.DBFCharset(), TDBFCharSetEnums::dcsCp1252);
}

// Works like the CSV page's skip count, with the addition that the predicate also holds back the
// CharsetChosen signal, not just the write into the engine.
TEST(ImportFormatPages, TxtPageShowsWritesAndStoresTheSkipCount)
{
    TImportEngine shown;
    shown.SetTXTSkipLines(2);
    TImportTXTPage page;
    page.LoadFrom(shown);
    EXPECT_EQ(page.edTXTSkipLines->value(), 2);
    TImportEngine engine;
    bool quiet = true;
    page.Bind(&engine, [&quiet] { return quiet; });
    QSignalSpy chosen(&page, &TImportTXTPage::CharsetChosen);
    page.edTXTSkipLines->setValue(4);
    page.cbTxtCharset->setCurrentIndex(1);
    EXPECT_EQ(engine.TXTSkipLines(), 0);
    EXPECT_EQ(chosen.count(), 0);
    quiet = false;
    // A new value, because the box already holds the 4 that was refused and setting that again
    // would not count as a change.
    page.edTXTSkipLines->setValue(5);
    EXPECT_EQ(engine.TXTSkipLines(), 5);
    // Choosing the charset from code changes the list but must not be reported as the user's
    // choice.
    page.SelectCharset(TSlCharsetEnums::ctUtf8);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(page.Charset(), TSlCharsetEnums::ctUtf8);
    page.cbTxtCharset->setCurrentIndex(0);
    EXPECT_EQ(chosen.count(), 1);
    TImportEngine stored;
    page.StoreInto(stored);
    EXPECT_EQ(stored.TXTSkipLines(), 5);
}

// A field is mapped onto a span of text columns, written as name=start;size with the start counted
// from 0. The separators in the viewer are the bounds of those spans, so moving or removing one
// has to change the fields that begin or end there.
TEST(ImportFormatPages, TxtPageMapsFieldsOntoSpansBetweenSeparators)
{
    TImportTXTPage page;
    page.FillFields({"A", "B", "C"});
    // Columns 2, 3, 8 and 9 are blank in both lines. A ends at 2, the first blank after text,
    // which gives 0;2. B goes on from 2 to the next such column, 8, which gives 2;6. After that no
    // further one follows, so C gets no span.
    page.TXTViewer->SetLines({"ab  cdef  g", "x   y     z"});
    // Builds the lines anew at each call, so it shows the mapping as it is at that moment.
    const auto map = [&page] {
        QStringList lines;
        page.BuildMap(lines);
        return lines;
    };
    // Fill: each field from the end of the one before to the next column blank in all lines
    // after a non-blank; the last column has none and stays unmapped.
    page.Fill();
    EXPECT_EQ(map(), (QStringList{"A=0;2", "B=2;6"}));
    EXPECT_TRUE(page.HasMappedField());

    struct TCase {
        const char* Name;
        std::function<void(TImportTXTPage&)> Act;
        QStringList Map;
    };
    const TCase cases[] = {
        {"map lines by name in any case; a last ';' allowed; a bad span ignored",
         [](TImportTXTPage& p) {
             // As on the CSV page, the result tells whether the field name is known. "x;1" and
             // "-1;2" are therefore accepted for C and A but map nothing, and B alone is left in
             // the map.
             EXPECT_TRUE(p.ApplyMapLine("b", "2;3;"));
             EXPECT_TRUE(p.ApplyMapLine("C", "x;1"));
             EXPECT_TRUE(p.ApplyMapLine("A", "-1;2"));
             EXPECT_FALSE(p.ApplyMapLine("D", "0;1"));
         },
         {"B=2;3"}},
        {"a size of 0 is no column",
         [](TImportTXTPage& p) { p.ApplyMapLine("A", "3;0"); }, {}},
        {"a separator moved moves the start or the end it bounds",
         [](TImportTXTPage& p) {
             // A covers columns 0 to 4 and B columns 4 to 10, so the separator at 4 is the end of
             // one and the start of the other.
             p.ApplyMapLine("A", "0;4");
             p.ApplyMapLine("B", "4;6");
             // The viewer's callback is called directly in place of a drag. A grows to size 5,
             // while B keeps its size of 6 and moves as a whole, so its end goes from 10 to 11.
             p.TXTViewer->OnSeparatorMoved(4, 5);
         },
         {"A=0;5", "B=5;6"}},
        {"a separator removed unmaps both fields it bounds",
         [](TImportTXTPage& p) {
             p.ApplyMapLine("A", "0;4");
             p.ApplyMapLine("B", "4;6");
             // C starts at 10 and does not touch the separator at 4, so it must keep its span.
             p.ApplyMapLine("C", "10;1");
             p.TXTViewer->OnSeparatorRemoved(4);
         },
         {"C=10;1"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        page.ClearAll();
        EXPECT_FALSE(page.HasMappedField());
        c.Act(page);
        EXPECT_EQ(map(), c.Map);
    }
}

TEST(ImportFormatPages, AdvancedPageShowsWritesAndStoresTheModesAndKeyColumns)
{
    TImportEngine shown;
    shown.Options()->ImportMode = qimUpdate;
    shown.Options()->AddType = qatInsert;
    shown.ImportModeType = imtBatchInsert;
    TImportAdvancedPage page;
    page.LoadFrom(shown);
    // The mode buttons have the enum values as ids. The two groups below use plain numbers: 0
    // single commands, 1 universal and 2 batch insert, then 0 insert and 1 append.
    EXPECT_EQ(page.rgImportMode->checkedId(), int(qimUpdate));
    EXPECT_EQ(page.rgImportModeType->checkedId(), 2);
    EXPECT_EQ(page.rgAddType->checkedId(), 0);

    // Each button writes its own setting, not while the owner fills the controls.
    struct TCase {
        const char* Name;
        QButtonGroup* Group;
        int Button;
        std::function<bool(const TImportEngine&)> Changed;
    };
    // Each button stands for a value other than the loaded one, so a write can be told from the
    // copied setting.
    const TCase cases[] = {
        {"mode", page.rgImportMode, int(qimDelete),
         [](const TImportEngine& e) { return e.Options()->ImportMode == qimDelete; }},
        {"single commands", page.rgImportModeType, 0,
         [](const TImportEngine& e) { return e.ImportModeType == imtSingleCommands; }},
        {"universal", page.rgImportModeType, 1,
         [](const TImportEngine& e) { return e.ImportModeType == imtUniversal; }},
        {"append", page.rgAddType, 1,
         [](const TImportEngine& e) { return e.Options()->AddType == qatAppend; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        page.LoadFrom(shown);
        TImportEngine engine;
        engine.Assign(&shown);
        bool quiet = true;
        page.Bind(&engine, [&quiet] { return quiet; });
        c.Group->button(c.Button)->click();
        EXPECT_FALSE(c.Changed(engine));
        // The refused click left its button checked. Loading again while still quiet puts the old
        // choice back, so the second click really changes the group.
        page.LoadFrom(shown);
        quiet = false;
        c.Group->button(c.Button)->click();
        EXPECT_TRUE(c.Changed(engine));
        TImportEngine stored;
        // Stores into a fresh engine, so the value found there comes from the buttons and not from
        // a copy of the loaded settings.
        page.StoreInto(stored);
        EXPECT_TRUE(c.Changed(stored));
    }

    // The mapped destination fields are offered by the case the table has; a key of an
    // unmapped field stays the engine's.
    TImportEngine engine;
    // ID is mapped below, in another case, and OLD is not mapped at all. This tells apart the keys
    // the page shows from those it merely has to preserve.
    engine.Options()->KeyColumns = {"ID", "OLD"};
    page.Bind(&engine, [] { return false; });
    // Of the three mapped names, ID is already a key and goes to the selected list, NAME goes to
    // the available list, and MISSING is no field of the table and appears in neither. OLD is in
    // the table but not mapped, so it is not offered.
    page.ShowKeyColumns({"id=1", "Name=2", "MISSING=3"}, {"ID", "NAME", "OLD"},
                        engine.Options()->KeyColumns);
    TcxTreeList* available = page.dlKeyColumns->AvailableList();
    TcxTreeList* selected = page.dlKeyColumns->SelectedList();
    ASSERT_EQ(available->Count(), 1);
    EXPECT_EQ(available->Items(0)->Texts(0), QStringLiteral("NAME"));
    ASSERT_EQ(selected->Count(), 1);
    EXPECT_EQ(selected->Items(0)->Texts(0), QStringLiteral("ID"));
    page.rgImportMode->button(int(qimUpdate))->click();
    EXPECT_TRUE(page.KeyColumnsDone(engine));
    // The item is both focused and selected by hand, as a user would leave it before pressing the
    // button that adds it.
    available->ClearSelection();
    available->SetFocusedNode(available->Items(0));
    available->Items(0)->SetSelected(true);
    page.dlKeyColumns->AddItems(false);
    // The new key is put after the hidden OLD, so the order the engine had is kept.
    EXPECT_EQ(engine.Options()->KeyColumns, (QStringList{"ID", "OLD", "NAME"}));
    // Takes both shown keys out at once. OLD remains, because the page removes just what it shows.
    page.dlKeyColumns->RemoveItems(true);
    EXPECT_EQ(engine.Options()->KeyColumns, QStringList{"OLD"});
    // In update mode a key has to be among those shown; the OLD still held by the engine does not
    // count.
    EXPECT_FALSE(page.KeyColumnsDone(engine));
    page.rgImportMode->button(int(qimInsertAll))->click();
    // Inserting needs no key to find a record, so the page is complete with an empty list.
    EXPECT_TRUE(page.KeyColumnsDone(engine));
}

// One set of editors serves the fields in turn: focusing a field fills them from its item, and an
// edit is written into the item focused at that time. The risk checked throughout is a value
// landing in the wrong field's item.
TEST(ImportFormatPages, DataFormatsPageWritesTheFocusedFieldsFormatAndReplacements)
{
    TImportFieldFormats formats;
    formats.AddItem(QStringLiteral("ID"))->SetGeneratorStep(1);
    // The pointer refers to the item held by the formats, so later writes of the page can be read
    // through it.
    TImportFieldFormatItem* name = formats.AddItem(QStringLiteral("NAME"));
    name->SetDefaultValue(QStringLiteral("none"));
    name->SetCharCase(iccUpper);
    TImportDataFormatsPage page;
    bool quiet = false;
    page.Bind(&formats, [&quiet] { return quiet; });
    // Focuses the first field and shows its format. Writing is not held back by quiet here, so the
    // page itself has to tell filling its editors from the user's edits.
    page.LoadFrom(formats);
    ASSERT_EQ(page.tlFieldFormats->Count(), 2);
    EXPECT_EQ(page.edGeneratorStep->text(), QStringLiteral("1"));
    // A generator step leaves no constant, null or default value to set.
    EXPECT_FALSE(page.edDefaultValue->isEnabled());
    // The editors now change from the values of ID to those of NAME, the moment when a value could
    // wrongly be written to the field being left.
    page.tlFieldFormats->SetFocusedNode(page.tlFieldFormats->Items(1));
    EXPECT_EQ(page.edDefaultValue->text(), QStringLiteral("none"));
    EXPECT_EQ(page.cbCharCase->currentIndex(), int(iccUpper));
    // Showing a field's format writes nothing back.
    EXPECT_EQ(formats.Item(0)->GeneratorStep(), 1);

    page.edConstantValue->setText(QStringLiteral("k"));
    EXPECT_EQ(name->ConstantValue(), QStringLiteral("k"));
    EXPECT_EQ(formats.Item(0)->ConstantValue(), QString());
    quiet = true;
    // The text stays in the editor while the item keeps its empty value; the predicate stops the
    // write, not the change on screen.
    page.edNullValue->setText(QStringLiteral("n"));
    EXPECT_EQ(name->NullValue(), QString());
    quiet = false;

    // Replacements go to the field focused when the dialog closes, if it is still that one.
    page.EditReplacementHook = [](QString& find, QString& replace, bool& ignoreCase) {
        find = QStringLiteral("a");
        replace = QStringLiteral("b");
        ignoreCase = true;
        return true;
    };
    // The hook answers in place of the dialog, and its true means accepted. The third column of
    // the list shows the ignoreCase flag as text.
    page.AddReplacement();
    ASSERT_EQ(name->Replacements()->Count(), 1);
    EXPECT_EQ(page.tlReplacements->Items(0)->Texts(2), QStringLiteral("True"));
    page.EditReplacementHook = [&page](QString& find, QString&, bool&) {
        find = QStringLiteral("c");
        // The focus moves to ID while the dialog is still open. The accepted replacement is then
        // dropped, so neither NAME, for which it was asked, nor ID, which is focused now, receives
        // it.
        page.tlFieldFormats->SetFocusedNode(page.tlFieldFormats->Items(0));
        return true;
    };
    page.AddReplacement();
    EXPECT_EQ(name->Replacements()->Count(), 1);
    EXPECT_EQ(formats.Item(0)->Replacements()->Count(), 0);

    // StoreInto writes the editors into the focused field's item of the formats given.
    TImportFieldFormats stored;
    // ID is the focused field since the last hook ran, so this is the item the editors belong to.
    stored.AddItem(QStringLiteral("ID"));
    page.edGeneratorValue->setText(QStringLiteral("100"));
    page.StoreInto(stored);
    EXPECT_EQ(stored.Item(0)->GeneratorValueText(), QStringLiteral("100"));
    // The step was not typed here. It was shown when ID got the focus, and StoreInto writes what
    // the editors show as well as the value just entered.
    EXPECT_EQ(stored.Item(0)->GeneratorStep(), 1);
}

// The source is either a table from the list or a query text, and the radio buttons enable the
// control that belongs to the choice. SourceEdited tells the owner of changes made by the user,
// not of those made while the tables are shown.
TEST(ImportFormatPages, AccessSourcePageChoosesATableOrAQuery)
{
    TImportEngine engine;
    engine.AccessTableName = QStringLiteral("people");
    engine.AccessSQL = {"SELECT 1"};
    TImportAccessSourcePage page;
    bool quiet = false;
    page.Bind(&engine, [&quiet] { return quiet; });
    QSignalSpy edited(&page, &TImportAccessSourcePage::SourceEdited);
    // The engine's table is focused by name in any case, and takes the file's spelling.
    page.ShowTables({"ORDERS", "PEOPLE"}, engine);
    EXPECT_EQ(page.tlMDBTables->FocusedNode()->Texts(0), QStringLiteral("PEOPLE"));
    EXPECT_EQ(engine.AccessTableName, QStringLiteral("PEOPLE"));
    EXPECT_TRUE(page.rbMDBTable->isChecked());
    EXPECT_TRUE(page.tlMDBTables->isEnabled());
    EXPECT_FALSE(page.frMDBSQL->isEnabled());
    EXPECT_EQ(edited.count(), 0);
    EXPECT_TRUE(page.SourceChosen());

    // Unlike the focus set by ShowTables, which sent no signal, this one counts as the user's
    // choice: it is written to the engine and reported.
    page.tlMDBTables->SetFocusedNode(page.tlMDBTables->Items(0));
    EXPECT_EQ(engine.AccessTableName, QStringLiteral("ORDERS"));
    EXPECT_EQ(edited.count(), 1);
    page.rbMDBSQL->click();
    EXPECT_EQ(engine.AccessSourceType, isSQL);
    EXPECT_EQ(edited.count(), 2);
    EXPECT_FALSE(page.tlMDBTables->isEnabled());
    EXPECT_TRUE(page.frMDBSQL->isEnabled());
    // The text is split at the line end, so the engine holds two lines without the CR or LF.
    page.frMDBSQL->SetText(QStringLiteral("SELECT ID\r\nFROM PEOPLE"));
    EXPECT_EQ(engine.AccessSQL, (QStringList{"SELECT ID", "FROM PEOPLE"}));
    EXPECT_TRUE(page.SourceChosen());
    // A query of blanks counts as no source, although the editor is not empty.
    page.frMDBSQL->SetText(QStringLiteral("  "));
    EXPECT_FALSE(page.SourceChosen());

    // While the owner fills the controls nothing is written.
    quiet = true;
    // Setting the query text may have sent signals too, so the count is taken here and compared
    // with itself below.
    const int before = int(edited.count());
    page.rbMDBTable->click();
    page.tlMDBTables->SetFocusedNode(page.tlMDBTables->Items(1));
    EXPECT_EQ(engine.AccessSourceType, isSQL);
    EXPECT_EQ(engine.AccessTableName, QStringLiteral("ORDERS"));
    EXPECT_EQ(edited.count(), before);
    TImportEngine stored;
    // Storing reads the controls, not the bound engine: the engine still says query and ORDERS,
    // while the page now shows the table choice and PEOPLE.
    page.StoreInto(stored);
    EXPECT_EQ(stored.AccessSourceType, isTable);
    EXPECT_EQ(stored.AccessTableName, QStringLiteral("PEOPLE"));
}

} // namespace
} // namespace harlock
