// The settings of an import component saved to and loaded from an INI file.
#include "tests/importkit/FakeReader.h"

#include "foundation/storing/IniFiles.h"
#include "importkit/base/Sorrel3Utils.h"
#include "importkit/readers/Sorrel3ASCII.h"
#include "importkit/readers/Sorrel3DBF.h"

#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace harlock {
namespace {

using test::TFakeReader;

// The path is joined at compile time, so HARLOCK_TEST_DATA_DIR has to be defined as a string
// literal; the name is read as Latin-1.
QString DataFile(const char* name)
{
    return QStringLiteral(HARLOCK_TEST_DATA_DIR "/importkit/") + QLatin1String(name);
}

// Opens without the Text flag, so "\r\n" stays two bytes and line ends take part in a comparison.
// A file that does not open records a failure but does not end the test; the result is then empty.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Every setting the file holds differs from its initial value.
void SetAll(TSorrel3& r)
{
    // A setting left at its initial value would compare equal even after a load that skipped it,
    // so a setting added to the component needs a line here and one in Describe().
    r.SetFileName("/data/in.csv");
    r.SetMap({"ID=1", "Name=2"});
    r.Formats().SetDecimalSeparator(',');
    r.Formats().SetThousandSeparator('.');
    r.Formats().SetShortDateFormat("dd.mm.yyyy");
    r.Formats().SetLongDateFormat("d mmmm yyyy");
    r.Formats().SetShortTimeFormat("hh:nn");
    r.Formats().SetLongTimeFormat("hh:nn:ss");
    r.Formats().SetBooleanTrue({"yes", "ja"});
    r.Formats().SetBooleanFalse({"no", "nein"});
    r.Formats().SetNullValues({"NULL", "-"});
    TSorrelFieldFormats formats;
    // Each entry is filled before the next Add() on the same list, so no reference is used after
    // its list has grown.
    TSorrelFieldFormat& id = formats.Add();
    id.FieldName = "ID";
    // Larger than 32 bits can hold (the unsigned limit is 4294967295), so a generator cut to 32
    // bits on the way to the file or back would show.
    id.GeneratorValue = 5000000000LL;
    id.GeneratorStep = 10;
    TSorrelFieldFormat& name = formats.Add();
    name.FieldName = "Name";
    name.ConstantValue = "const";
    name.NullValue = "n/a";
    name.DefaultValue = "nobody";
    name.LeftQuote = "<";
    name.RightQuote = ">";
    name.QuoteAction = qaAdd;
    name.CharCase = iccUpperFirst;
    name.CharSet = icsOem;
    name.Functions = ifDate;
    TSorrelReplacement& cafe = name.Replacements.Add();
    // The last letter lies outside ASCII, so the text tests how the file carries such letters.
    cafe.TextToFind = QString::fromUtf8("caf\u00e9");
    cafe.ReplaceWith = "bar";
    cafe.IgnoreCase = true;
    TSorrelReplacement& spaced = name.Replacements.Add();
    // Blanks at both ends and an empty replacement: reading that trims the first, or drops a pair
    // for its empty half, would change the result.
    spaced.TextToFind = " x ";
    spaced.ReplaceWith = "";
    // The list is a local that ends with this function, so the component has to hold a copy of its
    // own.
    r.SetFieldFormats(formats);
    r.SetCommitAfterDone(true);
    r.SetCommitRecCount(250);
    r.SetImportRecCount(5000);
    r.SetErrorLog(true);
    r.SetErrorLogFileName("import.log");
    r.SetRewriteErrorLogFile(false);
    r.SetShowErrorLog(true);
    r.SetImportDestination(qidUserDefined);
    r.SetImportMode(qimUpdateOrInsert);
    r.SetKeyColumns({"ID", "Name"});
    r.SetGridCaptionRow(0);
    r.SetGridStartRow(1);
    r.SetImportEmptyRows(false);
    r.SetAutoTrimValue(true);
}

// The settings as one comparable text.
QString Describe(TSorrel3& r)
{
    // Lists are joined with '|', so the values compared must not contain that character: {"a|b"}
    // and {"a", "b"} would give the same text.
    const TSorrelFormats& f = r.Formats();
    QStringList out{r.FileName(), r.Map().join('|'), f.DecimalSeparator(), f.ThousandSeparator(),
                    f.ShortDateFormat(), f.LongDateFormat(), f.ShortTimeFormat(),
                    f.LongTimeFormat(), f.BooleanTrue().join('|'), f.BooleanFalse().join('|'),
                    f.NullValues().join('|')};
    for (int i = 0; i < r.FieldFormats().Count(); ++i) {
        const TSorrelFieldFormat& ff = r.FieldFormats().Items(i);
        // The five texts fill %4 to %8 in a single call, so a marker inside one of them is not
        // taken for the place of another of the five. For the Name format of SetAll() that part
        // reads "const:n/a:nobody:<:>". The four enums then go into %9 as numbers.
        out << QString("%1:%2:%3:%4:%5:%6:%7:%8:%9")
                   .arg(ff.FieldName)
                   .arg(ff.GeneratorValue)
                   .arg(ff.GeneratorStep)
                   .arg(ff.ConstantValue, ff.NullValue, ff.DefaultValue, ff.LeftQuote,
                        ff.RightQuote)
                   .arg(QString("%1%2%3%4").arg(int(ff.QuoteAction)).arg(int(ff.CharCase))
                            .arg(int(ff.CharSet)).arg(int(ff.Functions)));
        for (int k = 0; k < ff.Replacements.Count(); ++k) {
            const TSorrelReplacement& rep = ff.Replacements.Items(k);
            // The brackets make blanks at the ends visible: the second pair of SetAll() prints as
            // "[ x ]->[]".
            out << QString("  [%1]->[%2]%3").arg(rep.TextToFind, rep.ReplaceWith,
                                                 rep.IgnoreCase ? " i" : "");
        }
    }
    // Each arg() fills the lowest marker still open, so the order of the calls is the order in the
    // text, and the log file name must not contain a marker itself.
    out << QString("%1 %2 %3 %4 %5 %6 %7 %8 %9")
               .arg(r.CommitAfterDone())
               .arg(r.CommitRecCount())
               .arg(r.ImportRecCount())
               .arg(r.ErrorLog())
               .arg(r.ErrorLogFileName())
               .arg(r.RewriteErrorLogFile())
               .arg(r.ShowErrorLog())
               .arg(int(r.ImportDestination()))
               .arg(int(r.ImportMode()));
    out << r.KeyColumns().join('|')
        << QString("%1 %2 %3 %4")
               .arg(r.GridCaptionRow())
               .arg(r.GridStartRow())
               .arg(r.ImportEmptyRows())
               .arg(r.AutoTrimValue());
    return out.join('\n');
}

// The readers' own settings as text.
QString DescribeReader(TSorrel3& r)
{
    // qobject_cast gives null for an object of another class, so the branches can be tried in turn
    // on any reader. Separator and quote are printed as code points: a tab as 9, an apostrophe as
    // 39.
    if (auto* text = qobject_cast<TSorrel3ASCII*>(&r))
        return QString("ascii %1 %2 %3 %4")
            .arg(text->SkipFirstRows())
            .arg(int(text->Encoding()))
            .arg(text->Comma().unicode())
            .arg(text->Quote().unicode());
    if (auto* dbf = qobject_cast<TSorrel3DBF*>(&r))
        return QString("dbf %1 %2").arg(dbf->SkipFirstRows()).arg(int(dbf->CharSet()));
    // A reader of neither class ends here with a null text, so for it this comparison adds nothing
    // to what Describe() checks.
    return QString();
}

// Two checks for each component: the saved file must match the stored one byte for byte, which
// fixes the format for files already written, and a fresh component loading that file must
// describe itself as the saved one does.
TEST(ImportConfig, FullySetComponentsSaveTheGoldenFilesAndLoadBackEqual)
{
    // make runs twice in each case, for the component saved and for the one loaded; setReader runs
    // on the saved one alone, so the loaded one can get those values only from the file.
    struct Case {
        const char* golden;
        std::function<std::unique_ptr<TSorrel3>()> make;
        std::function<void(TSorrel3&)> setReader;
    };
    const std::vector<Case> cases = {
        {"config_full.ini", [] { return std::make_unique<TFakeReader>(); }, [](TSorrel3&) {}},
        {"config_ascii.ini", [] { return std::make_unique<TSorrel3ASCII>(); },
         [](TSorrel3& r) {
             // static_cast does not check the class, so this function has to stay in the same row
             // as the make that builds a TSorrel3ASCII.
             auto& text = static_cast<TSorrel3ASCII&>(r);
             text.SetSkipFirstRows(2);
             text.SetEncoding(TSlCharsetEnums::ctCp1251);
             text.SetComma(QLatin1Char('\t'));
             text.SetQuote(QLatin1Char('\''));
         }},
        {"config_dbf.ini", [] { return std::make_unique<TSorrel3DBF>(); },
         [](TSorrel3& r) {
             // The same pairing holds here: the row's make builds the TSorrel3DBF this cast relies
             // on.
             auto& dbf = static_cast<TSorrel3DBF&>(r);
             dbf.SetSkipFirstRows(3);
             dbf.SetCharSet(TDBFCharSetEnums::dcsKoi8r);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        const std::unique_ptr<TSorrel3> saved = c.make();
        SetAll(*saved);
        c.setReader(*saved);
        {
            // The settings have to be on disk before the comparison below reads the path, hence
            // UpdateFile() inside the block.
            TMemIniFile ini(path);
            saved->SaveConfiguration(ini);
            ini.UpdateFile();
        }
        EXPECT_EQ(ReadAll(path), ReadAll(DataFile(c.golden)));

        // Field formats are read for the destination in force before the load.
        const std::unique_ptr<TSorrel3> loaded = c.make();
        loaded->SetImportDestination(qidUserDefined);
        TMemIniFile ini(path);
        loaded->LoadConfiguration(ini);
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(Describe(*loaded).toStdString(), Describe(*saved).toStdString());
        EXPECT_EQ(DescribeReader(*loaded), DescribeReader(*saved));
    }
}

// Each case writes a small file by hand, loads it into a fresh reader and compares a short text of
// the field formats. These are contents SaveConfiguration need not write itself: doubled entries,
// broken hex, values missing or empty.
TEST(ImportConfig, LoadCases)
{
    struct Case {
        const char* name;
        QByteArray file;
        // The destination in force: a list view with columns ID and NAME when set.
        bool listView;
        QString expect; // the field formats and, after "#", the decimal separator
    };
    const QByteArray base = "[BASE]\r\nImportDestination=4\r\n";
    // In the second case 20616263 decodes to " abc", which differs from "abc" and wins, while 58
    // decodes to "X", which differs from "x" only in case, and the plain text stays. In the third,
    // "6g" has a bad digit and "797" an odd length. In the fourth, the sections NAME_0 and Name_1
    // hold the same pair, but IgnoreCase=1 makes NAME_2 a different one. In the fifth, the empty
    // section C yields no format.
    const std::vector<Case> cases = {
        {"an empty separator keeps the current one", "[BASE_FORMATS]\r\nDecimalSeparator=\r\n",
         false, "#;"},
        {"a decoded hex text that differs wins",
         base + "[REPLACEMENTS_NAME_0]\r\nTextToFind=abc\r\nTextToFindHex=20616263\r\n"
                "ReplaceWith=x\r\nReplaceWithHex=58\r\n",
         false, "NAME 0 0:[ abc]->[x]#;"},
        {"hex that does not decode leaves the plain text",
         base + "[REPLACEMENTS_NAME_0]\r\nTextToFind=abc\r\nTextToFindHex=6g\r\n"
                "ReplaceWith=x\r\nReplaceWithHex=797\r\n",
         false, "NAME 0 0:[abc]->[x]#;"},
        {"the same replacement twice is added once",
         base + "[DATA_FORMATS_NAME]\r\nGeneratorStep=1\r\n"
                "[REPLACEMENTS_NAME_0]\r\nTextToFind=a\r\nReplaceWith=b\r\n"
                "[REPLACEMENTS_Name_1]\r\nTextToFind=a\r\nReplaceWith=b\r\n"
                "[REPLACEMENTS_NAME_2]\r\nTextToFind=a\r\nReplaceWith=b\r\nIgnoreCase=1\r\n",
         false, "NAME 0 1:[a]->[b],[a]->[b]i#;"},
        {"an old 32-bit generator reads unchanged, a 64-bit one whole",
         base + "[DATA_FORMATS_A]\r\nGeneratorValue=7\r\n[DATA_FORMATS_B]\r\n"
                "GeneratorValue=-9000000000\r\n[DATA_FORMATS_C]\r\n",
         false, "A 7 0:;B -9000000000 0:#;"},
        {"a column the destination lacks: its formats are not read, its replacement is",
         "[DATA_FORMATS_NAME]\r\nGeneratorStep=2\r\n[DATA_FORMATS_OTHER]\r\nGeneratorStep=3\r\n"
         "[REPLACEMENTS_OTHER_0]\r\nTextToFind=p\r\nReplaceWith=q\r\n",
         true, "NAME 0 2:;OTHER 0 0:[p]->[q]#;"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("c.ini");
        {
            // The inner scope closes the file, and so flushes it, before the INI object opens the
            // path; without the Text flag the "\r\n" of the cases are written as given.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        // Declared before the reader, which is given its address, so the model is destroyed after
        // it. No rows are needed: the header labels supply the column names.
        QStandardItemModel model(0, 2);
        model.setHorizontalHeaderLabels({"ID", "NAME"});
        TFakeReader r;
        // A mark to be found again: none of the files sets a decimal separator of its own, so each
        // expected text ends in "#;".
        r.Formats().SetDecimalSeparator(';');
        if (c.listView) {
            // The destination is chosen before LoadConfiguration(), since its columns decide which
            // field formats are read: with ID and NAME present, the step 3 of OTHER is passed over
            // and OTHER shows 0.
            r.SetListView(&model);
            r.SetImportDestination(qidListView);
        } else {
            r.SetImportDestination(qidUserDefined);
        }
        TMemIniFile ini(path);
        r.LoadConfiguration(ini);
        QStringList formats;
        for (int i = 0; i < r.FieldFormats().Count(); ++i) {
            const TSorrelFieldFormat& ff = r.FieldFormats().Items(i);
            QStringList reps;
            for (int k = 0; k < ff.Replacements.Count(); ++k)
                reps << QString("[%1]->[%2]%3")
                            .arg(ff.Replacements.Items(k).TextToFind,
                                 ff.Replacements.Items(k).ReplaceWith,
                                 ff.Replacements.Items(k).IgnoreCase ? "i" : "");
            // Field name, generator value, generator step, then the replacements: "A 7 0:" is
            // field A starting at 7 with step 0 and no replacement.
            formats << QString("%1 %2 %3:%4")
                           .arg(ff.FieldName)
                           .arg(ff.GeneratorValue)
                           .arg(ff.GeneratorStep)
                           .arg(reps.join(','));
        }
        EXPECT_EQ((formats.join(';') + "#" + r.Formats().DecimalSeparator()).toStdString(),
                  c.expect.toStdString())
            << c.name;
    }
}

// A replacement removed from the component does not come back from the file it was
// saved in before; nor does a field format removed.
TEST(ImportConfig, RemovedFormatsStayRemovedAfterSaveAndLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    TFakeReader r;
    SetAll(r);
    {
        TMemIniFile ini(path);
        r.SaveConfiguration(ini);
        ini.UpdateFile();
    }
    TSorrelFieldFormats fewer;
    TSorrelFieldFormat& name = fewer.Add();
    // Item 1 is the Name format of SetAll(). It is copied first and its replacements are cleared
    // in the copy, so the component changes only at SetFieldFormats().
    name.Assign(r.FieldFormats().Items(1));
    name.Replacements.Clear();
    TSorrelReplacement& kept = name.Replacements.Add();
    kept.TextToFind = "only";
    kept.ReplaceWith = "this";
    r.SetFieldFormats(fewer);
    // The map and the key columns lose ID too, so the settings no longer name the field whose
    // format was dropped.
    r.SetMap({"Name=2"});
    r.SetKeyColumns({"Name"});
    {
        // Saved over the same path, where the first save left two field formats and two
        // replacements. Sections that the second save did not remove would be loaded again and
        // raise the counts checked at the end.
        TMemIniFile ini(path);
        r.SaveConfiguration(ini);
        ini.UpdateFile();
    }
    TFakeReader loaded;
    loaded.SetImportDestination(qidUserDefined);
    TMemIniFile ini(path);
    loaded.LoadConfiguration(ini);
    EXPECT_EQ(Describe(loaded).toStdString(), Describe(r).toStdString());
    // An ASSERT, because the next line takes item 0 and must not run on an empty list.
    ASSERT_EQ(loaded.FieldFormats().Count(), 1);
    EXPECT_EQ(loaded.FieldFormats().Items(0).Replacements.Count(), 1);
}

// Blanks at a text's ends and a text in quotes come back as they were saved; a file
// written by hand may quote its values.
TEST(ImportConfig, EdgeBlanksAndQuotesSurviveTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    TFakeReader r;
    SetAll(r);
    r.Formats().SetThousandSeparator(' ');
    // A reference into the component's own list, so the assignments below change its settings
    // without SetFieldFormats().
    TSorrelFieldFormat& name = r.FieldFormats().Items(1);
    // The quotes belong to the value here: a reader that strips one pair from what it finds would
    // return abc.
    name.ConstantValue = "\"abc\"";
    name.NullValue = " n/a ";
    // A single apostrophe opens a quote that nothing closes, so it must come back as plain text.
    name.DefaultValue = "'";
    {
        TMemIniFile ini(path);
        r.SaveConfiguration(ini);
        ini.UpdateFile();
    }
    TFakeReader loaded;
    loaded.SetImportDestination(qidUserDefined);
    {
        TMemIniFile ini(path);
        loaded.LoadConfiguration(ini);
    }
    EXPECT_EQ(Describe(loaded).toStdString(), Describe(r).toStdString());
    EXPECT_EQ(loaded.Formats().ThousandSeparator(), QChar(' '));

    QFile f(path);
    // Truncate discards the saved settings, leaving just the two lines written below.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[BASE_FORMATS]\r\nThousandSeparator=' '\r\nDecimalSeparator=\",\"\r\n");
    // Closed by hand because f lives on to the end of the test, while the INI object reads the
    // path just below.
    f.close();
    TFakeReader handWritten;
    TMemIniFile ini(path);
    handWritten.LoadConfiguration(ini);
    EXPECT_EQ(handWritten.Formats().ThousandSeparator(), QChar(' '));
    EXPECT_EQ(handWritten.Formats().DecimalSeparator(), QChar(','));
}

TEST(ImportConfig, HexTexts)
{
    // One byte for each character in lower-case digits: blank 20, A 41, and the accented letter e9
    // rather than the two bytes it has in UTF-8.
    EXPECT_EQ(StrToHexText(QString::fromUtf8(" A\u00e9")), QByteArray("2041e9"));
    struct Case {
        QByteArray hex;
        bool ok;
        QString text;
    };
    // Upper-case digits decode as well, and an empty text is valid. The three failures are an odd
    // number of digits, a character that is no hex digit, and a blank between pairs.
    const std::vector<Case> cases = {
        {"2041E9", true, QString::fromUtf8(" A\u00e9")},
        {"", true, ""},
        {"204", false, "kept"},
        {"2x41", false, "kept"},
        {"20 41", false, "kept"},
    };
    for (const Case& c : cases) {
        // The start value tells the outcomes apart: a failed decoding must leave the argument as
        // it was, while decoding "" must overwrite it with an empty text.
        QString text = "kept";
        EXPECT_EQ(HexTextToStr(c.hex, text), c.ok) << c.hex.constData();
        EXPECT_EQ(text, c.text) << c.hex.constData();
    }
}

} // namespace
} // namespace harlock
