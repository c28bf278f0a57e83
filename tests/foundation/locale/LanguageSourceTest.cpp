/*
 * Checks how language files are read and written, how lookups follow the active language and how
 * localizers hear of a change. The tests write small files, list them in a source as name=path and
 * open one by its index. Lookups through the global functions reach the source only while a
 * LookupScope has it installed; other checks ask the source or the file object directly. The list
 * must be set before an index is chosen, because setting it closes the active language. The last
 * test runs lookups from two threads against switches on the main thread.
 */
#include "foundation/locale/LanguageSource.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace harlock {
namespace {

// Opened without text translation, so the \r\n in the test data reach the disk unchanged.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

// Opens the file anew at each call and so sees what a write has really left on disk, not what the
// source holds in memory.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Installs a lookup for the test and removes it at the end.
struct LookupScope {
    // Declare it after the source: locals are destroyed in reverse order, so the lookup is removed
    // before the source it refers to.
    explicit LookupScope(TQCustomLanguageSource* source)
    {
        SetLocalizeProc(LanguageSourceLookup(source));
    }
    ~LookupScope() { SetLocalizeProc(nullptr); }
};

TEST(LanguageSource, ValueEncoding)
{
    // Printable text stands in quotes with inner quotes doubled, and control characters stand
    // outside as # and their decimal code. The stored form begins and ends with a quoted part even
    // if that is empty: "end\n" ends in #10"" and "\tstart" begins with ""#9.
    struct Case {
        QString text;
        QString stored;
    } cases[] = {
        {QString(), QStringLiteral("\"\"")},
        {QStringLiteral("line1\r\nline2"), QStringLiteral("\"line1\"#13#10\"line2\"")},
        {QStringLiteral("  blanks  "), QStringLiteral("\"  blanks  \"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {QStringLiteral("end\n"), QStringLiteral("\"end\"#10\"\"")},
        {QStringLiteral("\tstart"), QStringLiteral("\"\"#9\"start\"")},
    };
    // Each pair is checked both ways, so the two functions are held to be exact inverses for these
    // texts.
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeLanguageText(c.text), c.stored);
        EXPECT_EQ(DecodeLanguageText(c.stored), c.text);
    }
    // A value without quotes or codes is taken literally, which allows files written by hand.
    EXPECT_EQ(DecodeLanguageText(QStringLiteral("plain text")), QStringLiteral("plain text"));
    // Decoding stops at the first character after a closing quote that starts neither a code nor
    // another quoted part.
    EXPECT_EQ(DecodeLanguageText(QStringLiteral("\"first\" rest")), QStringLiteral("first"));
    // Codes need no quotes around them: 65 is A and 66 is B.
    EXPECT_EQ(DecodeLanguageText(QStringLiteral("#65#66")), QStringLiteral("AB"));
    // A quote that is never closed is not treated as quoting.
    EXPECT_EQ(DecodeLanguageText(QStringLiteral("\"")), QStringLiteral("\""));
    // The number is too large for 32 bits and must raise an error, not wrap round to some other
    // character.
    EXPECT_THROW(DecodeLanguageText(QStringLiteral("#99999999999")), EConvertError);
}

TEST(LanguageSource, IniFileReadingAndWriting)
{
    QTemporaryDir dir;
    // The text collects the irregular cases: a key before any section, a comment, blanks around a
    // key and a section name, a key repeated in another case, a line without "=", and a section
    // that appears twice.
    const QString path = writeFile(dir, QStringLiteral("t.lng"),
                                   "orphan=ignored\r\n"
                                   "[Message Strings]\r\n"
                                   "; a comment\r\n"
                                   "  sOne   =  \"One\"  \r\n"
                                   "sone=second occurrence\r\n"
                                   "no equals sign here\r\n"
                                   "sEmpty=\r\n"
                                   "\r\n"
                                   "[ fmMain ]\r\n"
                                   "Caption=\"Hauptfenster\"\r\n"
                                   "[message strings]\r\n"
                                   "sTwo=hidden\r\n");
    TQLanguageFile file(path);
    // Section and key match in any case, the blanks around them and the value do not count, and
    // the first of two equal keys wins.
    EXPECT_EQ(file.ReadString(QStringLiteral("MESSAGE STRINGS"), QStringLiteral("SONE"), {}),
              QStringLiteral("One"));
    // A second section of the same name is not merged into the first, so its key is not found and
    // the default comes back.
    EXPECT_EQ(file.ReadString(QStringLiteral("Message Strings"), QStringLiteral("sTwo"),
                              QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    EXPECT_EQ(file.ReadString(QStringLiteral("fmMain"), QStringLiteral("Caption"), {}),
              QStringLiteral("Hauptfenster"));
    // A key above the first section belongs to none of them.
    EXPECT_FALSE(file.ValueExists(QStringLiteral("Message Strings"), QStringLiteral("orphan")));
    QStringList entries;
    file.ReadSection(QStringLiteral("Message Strings"), entries);
    // The list has decoded values, one line for each key. The repeated key and the line without
    // "=" are missing, but a key with an empty value is listed.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("sOne=One"), QStringLiteral("sEmpty=")}));

    // The new key goes to the end of its section, before the blank line; the section in the next
    // call does not exist and is added at the end of the file.
    file.WriteString(QStringLiteral("fmMain"), QStringLiteral("Hint"), QStringLiteral("a\r\nb"));
    file.WriteString(QStringLiteral("New Section"), QStringLiteral("k"), QStringLiteral("v"));
    // A write stores the whole file in a regular form: the orphan key and the comment are gone,
    // the blanks around names are trimmed, and a blank line follows each section. Lines that
    // reading passes over, such as the repeated key, the line without "=" and the second section,
    // are kept.
    EXPECT_EQ(readFile(path), QByteArray("[Message Strings]\r\n"
                                         "sOne=\"One\"\r\n"
                                         "sone=second occurrence\r\n"
                                         "no equals sign here\r\n"
                                         "sEmpty=\r\n"
                                         "\r\n"
                                         "[fmMain]\r\n"
                                         "Caption=\"Hauptfenster\"\r\n"
                                         "Hint=\"a\"#13#10\"b\"\r\n"
                                         "\r\n"
                                         "[message strings]\r\n"
                                         "sTwo=hidden\r\n"
                                         "\r\n"
                                         "[New Section]\r\n"
                                         "k=\"v\"\r\n"
                                         "\r\n"));
    // Erasing matches the name in any case as well, and it reaches the disk at once; the section
    // in between is untouched.
    file.EraseSection(QStringLiteral("message strings"));
    EXPECT_FALSE(readFile(path).contains("sOne"));
    EXPECT_TRUE(readFile(path).contains("[fmMain]"));
}

TEST(LanguageSource, LookupFollowsTheActiveLanguage)
{
    QTemporaryDir dir;
    const QString german = writeFile(dir, QStringLiteral("german.lng"),
                                     "[General Settings]\r\nLanguageName=Deutsch\r\n"
                                     "FontCharSet=russian_charset\r\nBiDiMode=7\r\n"
                                     "[Message Strings]\r\nsDefault=\"Standard\"\r\nsEmpty=\r\n"
                                     "sCount=\"%d Dateien\"\r\n");
    TQLanguageSource source;
    source.SetLanguages({QStringLiteral("German=") + german,
                         QStringLiteral("Missing=") + dir.filePath(QStringLiteral("missing.lng"))});
    LookupScope scope(&source);

    // With no active language a lookup returns the default it was given.
    EXPECT_EQ(LocalizeMessage(QStringLiteral("sDefault"), QStringLiteral("Default")),
              QStringLiteral("Default"));
    // The settings object exists even now, so callers need no null check; it reports "Default" and
    // holds values set on it.
    EXPECT_EQ(source.ActiveSettings()->LanguageName(), QStringLiteral("Default"));
    source.ActiveSettings()->SetBiDiMode(1);
    EXPECT_EQ(source.ActiveSettings()->BiDiMode(), 1);

    source.SetActiveLanguage(0);
    EXPECT_EQ(LocalizeString(QStringLiteral("sDefault"), QStringLiteral("Default")),
              QStringLiteral("Standard"));
    // The language is active but lacks the key, which also leads to the default.
    EXPECT_EQ(LocalizeMessage(QStringLiteral("sNone"), QStringLiteral("None")),
              QStringLiteral("None"));
    // The short form of the windows: a message lookup with a UTF-8 default.
    EXPECT_EQ(Loc("sDefault", "Default"), QStringLiteral("Standard"));
    // The literal is split before "e" because that letter is a hex digit and would extend the
    // escape \x9f.
    EXPECT_EQ(Loc("sNone", "Gr\xc3\xb6\xc3\x9f" "e"), QStringLiteral("Gr\u00f6\u00dfe"));
    // A key that is present but empty counts as a translation and hides the default.
    EXPECT_EQ(LocalizeMessage(QStringLiteral("sEmpty"), QStringLiteral("fallback")), QString());
    QStringList entries;
    source.ReadSection(kMessageStringsSection, entries);
    // The source's own list leaves out entries with an empty value, unlike that of the file class,
    // which keeps "sEmpty=".
    EXPECT_FALSE(entries.join(QLatin1Char('|')).contains(QStringLiteral("sEmpty")));
    EXPECT_EQ(LocalizeSetting(QStringLiteral("LanguageName"), QString()),
              QStringLiteral("Deutsch"));
    // The file names the character set, in any case; RUSSIAN_CHARSET is 204.
    EXPECT_EQ(source.ActiveSettings()->FontCharSet(), 204);
    // The file says 7, which is not accepted as a mode and is read as 0.
    EXPECT_EQ(source.ActiveSettings()->BiDiMode(), 0);
    EXPECT_EQ(LocalizeFormat(QStringLiteral("sCount"), QStringLiteral("%d files"), {3}),
              QStringLiteral("3 Dateien"));
    // A text cannot fill %d. The translated pattern then comes back unformatted, and nothing is
    // thrown at the caller.
    EXPECT_EQ(LocalizeFormat(QStringLiteral("sCount"), QStringLiteral("%d files"),
                             {QStringLiteral("three")}),
              QStringLiteral("%d Dateien"));

    // A missing file is an empty language until the first write creates it.
    source.SetActiveLanguage(1);
    EXPECT_EQ(LocalizeMessage(QStringLiteral("sDefault"), QStringLiteral("Default")),
              QStringLiteral("Default"));
    // This first write creates the file, and the number is stored under its name, 77 as
    // MAC_CHARSET.
    source.ActiveSettings()->SetFontCharSet(77);
    EXPECT_EQ(source.ActiveSettings()->FontCharSet(), 77);
    EXPECT_TRUE(readFile(dir.filePath(QStringLiteral("missing.lng")))
                    .contains("FontCharSet=\"MAC_CHARSET\""));
    // 99 has no name in the table, so the default one is written in its place.
    source.ActiveSettings()->SetFontCharSet(99);
    EXPECT_TRUE(readFile(dir.filePath(QStringLiteral("missing.lng"))).contains("DEFAULT_CHARSET"));

    // Setting the list closes the active language.
    source.SetLanguages({QStringLiteral("German=") + german});
    EXPECT_EQ(source.ActiveLanguage(), -1);
    // The value is the part after "=", which is the path.
    EXPECT_EQ(source.GetLanguageValue(0), german);
    try {
        // The list has one entry, so 0 is the last valid index; the message repeats the one asked
        // for.
        source.SetActiveLanguage(5);
        ADD_FAILURE();
    } catch (const EQLocalError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Index out of bounds (5)"));
    }
    // Only -1 has a meaning below zero, and even that only as "no language".
    EXPECT_THROW(source.GetLanguageValue(-2), EQLocalError);

    source.SetActiveLanguage(0);
    const QString noFolder = dir.filePath(QStringLiteral("no/such/folder.lng"));
    source.SetLanguages({QStringLiteral("X=") + noFolder});
    // Opening does not touch the folder, so a path that cannot exist is accepted here and fails at
    // the first write.
    source.SetActiveLanguage(0);
    EXPECT_THROW(
        source.WriteString(kMessageStringsSection, QStringLiteral("k"), QStringLiteral("v")),
        EQLocalError);

    // The base class has no file to write to, so a write throws and is not silently lost.
    TQCustomLanguageSource readOnly;
    try {
        readOnly.WriteString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
        ADD_FAILURE();
    } catch (const EQLocalError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot write to source file (ReadOnly = True)!"));
    }
}

// A default of the program that a file would hold quoted or coded comes back as it
// stands, with no language and with one that lacks the key; a file's own value is decoded.
TEST(LanguageSource, DefaultsThatStartAsCodedTextComeBackAsTheyStand)
{
    QTemporaryDir dir;
    // Inside the outer quotes each quote is doubled, so the stored value decodes to "%s" fehlt
    // with its own quotes kept.
    const QString file = writeFile(dir, QStringLiteral("one.lng"),
                                   "[Message Strings]\r\nsQuoted=\"\"\"%s\"\" fehlt\"\r\n");
    TQLanguageSource source;
    source.SetLanguages({QStringLiteral("One=") + file});
    LookupScope scope(&source);
    // Decoding would damage all but the last of these or risk it: "#12" would become a single
    // control character, and "a" and "b" would be cut down to a. The last one is plain text for
    // comparison.
    const QString defaults[] = {QStringLiteral("\"%s\" is not valid %s value."),
                                QStringLiteral("\"a\" and \"b\""),
                                QStringLiteral("#1 of 2"),
                                QStringLiteral("#12"),
                                QStringLiteral("\""),
                                QStringLiteral("plain")};
    // The new source has no active language, so the round for -1 needs no call and has to come
    // first.
    for (const int language : {-1, 0}) {
        if (language >= 0)
            source.SetActiveLanguage(language);
        for (const QString& text : defaults) {
            EXPECT_EQ(LocalizeString(QStringLiteral("sMissing"), text), text) << language;
            EXPECT_EQ(LocalizeFormat(QStringLiteral("sMissing"),
                                     QStringLiteral("\"%s\" is not valid"), {QStringLiteral("x")}),
                      QStringLiteral("\"x\" is not valid"));
        }
    }
    // Language 0 is still active from the loop, so this value comes from the file.
    EXPECT_EQ(LocalizeString(QStringLiteral("sQuoted"), QStringLiteral("\"%s\" missing")),
              QStringLiteral("\"%s\" fehlt"));
}

// Stands in for a real localizer: it touches no texts and only counts how often the source asks it
// to localize.
class CountingLocalizer : public TQCustomLocalizer {
public:
    using TQCustomLocalizer::TQCustomLocalizer;
    void Localize() override { ++localized; }
    void UpdateAllLanguages(QObject*) override {}
    int localized = 0;
};

TEST(LanguageSource, ChangesAreAnnouncedAndMayBeRefused)
{
    QTemporaryDir dir;
    const QString a = writeFile(dir, QStringLiteral("a.lng"), "[Message Strings]\r\nsX=A\r\n");
    const QString b = writeFile(dir, QStringLiteral("b.lng"), "[Message Strings]\r\nsX=B\r\n");
    TQLanguageSource source;
    source.SetLanguages({QStringLiteral("A=") + a, QStringLiteral("B=") + b});
    int changing = 0, changed = 0;
    bool refuse = false;
    // The handler of the source has the last word: setting allow to false keeps the old language.
    source.OnLanguageChanging = [&](QObject*, int, bool& allow) {
        ++changing;
        if (refuse)
            allow = false;
    };
    source.OnLanguageChanged = [&](QObject*) { ++changed; };
    CountingLocalizer localizer;
    // A localizer has the same kind of handler, and this one always says no; the checks below show
    // that the source does not heed it.
    localizer.OnLanguageChanging = [](QObject*, int, bool& allow) { allow = false; };
    localizer.SetSource(&source);

    // Setting the list made the source ready, so every change is announced.
    source.SetActiveLanguage(0);
    EXPECT_EQ(changing, 1);
    // One call for one change: binding to a source without an active language did not count.
    EXPECT_EQ(localizer.localized, 1);
    source.SetActiveLanguage(1); // the localizer's refusal is ignored
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(source.ReadString(kMessageStringsSection, QStringLiteral("sX"), {}),
              QStringLiteral("B"));
    // Choosing the language that is already active does nothing: no handler is called and no texts
    // are set again.
    source.SetActiveLanguage(1);
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(localizer.localized, 2);
    refuse = true;
    // After the refusal both the index and the open file are still those of the second language,
    // so lookups go on as before.
    source.SetActiveLanguage(0);
    EXPECT_EQ(source.ActiveLanguage(), 1);
    EXPECT_EQ(source.ReadString(kMessageStringsSection, QStringLiteral("sX"), {}),
              QStringLiteral("B"));
    EXPECT_EQ(localizer.GetActiveLanguageFile(), b);

    // Loading applies the stored index when it ends.
    TQLanguageSource loaded;
    loaded.BeginLoading();
    loaded.SetLanguages({QStringLiteral("A=") + a});
    loaded.SetActiveLanguage(0);
    // While loading, the index is only remembered, so the order in which the properties are set
    // does not matter.
    EXPECT_EQ(loaded.ActiveLanguage(), -1);
    loaded.EndLoading();
    EXPECT_EQ(loaded.ActiveLanguage(), 0);
}

// A localizer that keeps its texts when its source goes, as the component texts do.
class KeepingLocalizer : public CountingLocalizer {
public:
    using CountingLocalizer::CountingLocalizer;

protected:
    // Left empty so that nothing in this class gives up the source; if Source() is null
    // afterwards, the code that announces the end has cleared it.
    void SourceDestroyed() override {}
};

TEST(LanguageSource, ALocalizerLetsGoOfItsSourceWhenTheSourceGoes)
{
    // The localizer is once an object of its own and once a child that the source deletes.
    for (const bool child : {false, true}) {
        SCOPED_TRACE(child ? "a child of the source" : "apart");
        auto source = std::make_unique<TQLanguageSource>();
        KeepingLocalizer apart;
        // A QPointer turns null when its object is destroyed, so it can be asked afterwards
        // whether the child has gone.
        QPointer<KeepingLocalizer> localizer = child ? new KeepingLocalizer(source.get()) : &apart;
        localizer->SetSource(source.get());
        ASSERT_EQ(localizer->Source(), source.get());
        // A child goes after the source's own part, without reaching back into it.
        source.reset();
        // In the other round this localizer was never bound, and the bound one no longer exists,
        // so there is nothing to ask.
        if (!child) {
            EXPECT_EQ(apart.Source(), nullptr);
        }
        // Gone exactly when it was a child; the separate one outlives the source.
        EXPECT_EQ(localizer.isNull(), child);
    }
}

// Lookups of different sections from worker threads while the main thread switches languages.
TEST(LanguageSource, ConcurrentLookupsKeepTheirSection)
{
    QTemporaryDir dir;
    QByteArray one =
        "[Message Strings]\r\nsKey=\"message-1\"\r\n[General Settings]\r\nsKey=\"setting-1\"\r\n";
    QByteArray two = one;
    // Changes both values at once, to message-2 and setting-2. The number tells the language and
    // the word tells the section.
    two.replace("-1", "-2");
    TQLanguageSource source;
    source.SetLanguages({QStringLiteral("1=") + writeFile(dir, QStringLiteral("1.lng"), one),
                         QStringLiteral("2=") + writeFile(dir, QStringLiteral("2.lng"), two)});
    LookupScope scope(&source);
    // These counters are shared with the workers without a lock, so they have to be atomic.
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> lookups{0};
    // Both sections have the key sKey. Any number may come back, 0 being the default, since the
    // language can change at any moment; the word before it must fit the section asked for. A
    // lookup that mixed up sections would show here.
    auto worker = [&](bool messages) {
        while (!stop) {
            const QString text =
                messages ? LocalizeMessage(QStringLiteral("sKey"), QStringLiteral("message-0"))
                         : LocalizeSetting(QStringLiteral("sKey"), QStringLiteral("setting-0"));
            if (!text.startsWith(messages ? QStringLiteral("message-")
                                          : QStringLiteral("setting-")))
                ++wrong;
            ++lookups;
        }
    };
    QThread* a = QThread::create(worker, true);
    QThread* b = QThread::create(worker, false);
    a->start();
    b->start();
    // Switch until both workers have looked up plenty (they may start late on a busy machine).
    QElapsedTimer timer;
    timer.start();
    // The index runs through -1, 0 and 1, so files are opened and closed all the time. The loop
    // makes at least 300 switches and goes on until 2,000 lookups are done, but starts no new
    // round after 20 seconds, so it cannot hang.
    for (int i = 0; (i < 300 || lookups < 2000) && timer.elapsed() < 20000; ++i)
        source.SetActiveLanguage(i % 3 - 1);
    // Must come before the waits, as the workers leave their loop only when they see it.
    stop = true;
    // A running QThread must not be deleted, and the workers use the source and the counters of
    // this function, so both have to end first.
    a->wait();
    b->wait();
    delete a;
    delete b;
    EXPECT_EQ(wrong, 0);
    // Without this, zero wrong answers could simply mean that no worker ever ran.
    EXPECT_GT(lookups, 0);
}

} // namespace
} // namespace harlock
