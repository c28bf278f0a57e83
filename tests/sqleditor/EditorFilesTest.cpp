// Editor files byte for byte: plain files in each charset with and without the mark,
// compressed scripts and their volume chains, refused saves, and the background loader.
#include "sqleditor/EncodeThread.h"

#include "foundation/util/CompressedFileStream.h"
#include "platform/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace harlock;

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does, so a caller
// checks size or content before it indexes the result.
QByteArray readAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE leaves this helper alone on a failed open: the failure is recorded, but the calling
// test runs on.
void writeAll(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Collects a loader's reports.
class TReportSink : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (EventTypeMessage(e->type()) != WM_WORKERPROGRESS)
            return QObject::event(e);
        const auto* m = static_cast<TMessageEvent*>(e);
        Codes.push_back(int(m->WParam));
        // A status report without a text (LParam 0) is still counted in Codes but adds nothing to
        // Texts.
        if (m->WParam == lrStatus && m->LParam)
            Texts << m->Text;
        return true;
    }
    int Count(int code) const { return int(std::count(Codes.begin(), Codes.end(), code)); }
    std::vector<int> Codes;
    QStringList Texts;
};

struct TLoadResult {
    QString Text;
    TCharsetType Charset = ctUndefined;
    bool Loaded = false;
    bool Failed = false;
    QString Error;
};

// Runs one load from start to end and copies out its results. The two flags of the loader follow
// from the arguments: a callback turns the choice on, a sink turns the last flag on.
TLoadResult load(const QString& name, TCharsetType charset = ctUndefined, TReportSink* sink = nullptr,
                 std::function<bool(QIODevice*, TCharsetType&)> choose = {})
{
    TEncodeThread thread(sink, charset, bool(choose), name, sink != nullptr);
    // Set before Start, because the running thread may call it at once.
    thread.OnSelectCharset = choose;
    thread.Start();
    thread.WaitFor();
    // Reports reach the sink as posted events. Those still queued for this thread are delivered
    // here, after the loader has ended; otherwise the sink's counts could be short when load
    // returns.
    QCoreApplication::sendPostedEvents();
    TLoadResult r;
    r.Text = thread.TakeText();
    r.Charset = thread.Charset();
    r.Loaded = thread.Loaded();
    r.Failed = thread.Failed();
    r.Error = thread.ErrorText();
    return r;
}

// 36 UTF-16 units, three of them Cyrillic. That makes the sizes differ by charset: 72 bytes in
// UTF-16, 39 in UTF-8 (two bytes for each Cyrillic letter) and 36 in windows-1251.
const QString kText = QStringLiteral("SELECT 'Жук' FROM rdb$database;\nEND\n");

} // namespace

TEST(EditorFilesTest, PlainFilesHoldTheCharsetAndMarkAsAsked)
{
    const QByteArray cyr = QByteArray("SELECT '\xC6\xF3\xEA' FROM rdb$database;\nEND\n");
    struct Case {
        TCharsetType Charset;
        bool Mark;
        QByteArray Head; // the bytes the file starts with
        // Full file size, mark included: 74 for marked UTF-16, 42 for marked UTF-8. An undefined
        // charset is expected to save as marked UTF-16, and windows-1251 has no mark, so asking
        // for one changes nothing. Heads with zero bytes need an explicit length, since a C string
        // would end at the first zero.
        qsizetype Size;
    } cases[] = {
        {ctUnicode, true, QByteArray("\xFF\xFE" "S\0", 4), 2 + kText.size() * 2},
        {ctUnicode, false, QByteArray("S\0E\0", 4), kText.size() * 2},
        {ctUndefined, true, QByteArray("\xFF\xFE", 2), 2 + kText.size() * 2},
        {ctUtf8, true, QByteArray("\xEF\xBB\xBFSELECT"), 3 + kText.toUtf8().size()},
        {ctUtf8, false, QByteArray("SELECT"), kText.toUtf8().size()},
        {ctCp1251, true, cyr, cyr.size()},
        {ctCp1251, false, cyr, cyr.size()},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Charset) << " mark " << c.Mark);
        const QString name = dir.filePath(QStringLiteral("a.sql"));
        // Each case writes over the file of the case before. The sizes go down from 74 to 36, so
        // the size check also shows that no tail of a longer file stays behind.
        SaveEditorFile(name, kText, c.Charset, c.Mark);
        const QByteArray bytes = readAll(name);
        EXPECT_TRUE(bytes.startsWith(c.Head));
        EXPECT_EQ(bytes.size(), c.Size);
        // Read back by detection where a mark or UTF-8 tells, by the charset otherwise.
        const TLoadResult r = load(name, c.Charset == ctCp1251 || (c.Charset == ctUnicode && !c.Mark) ? c.Charset : ctUndefined);
        EXPECT_TRUE(r.Loaded);
        EXPECT_EQ(r.Text, kText);
    }
}

TEST(EditorFilesTest, AnUnwritableCharacterOrAReadOnlyFolderKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("old.sql"));
    writeAll(name, "old text");
    const QString text = QStringLiteral("line one\nselect '€ and 日' from t");
    // The euro sign at index 17 exists in windows-1251, so the first character that cannot be
    // written is the one at index 23. The result is an index into the text, and -1 means that all
    // of it can be written.
    EXPECT_EQ(FirstUnwritableChar(text, ctCp1251), text.indexOf(QChar(0x65E5)));
    EXPECT_EQ(FirstUnwritableChar(text, ctUtf8), -1);
    EXPECT_EQ(FirstUnwritableChar(text, ctUnicode), -1);
    try {
        SaveEditorFile(name, text, ctCp1251, false);
        FAIL() << "saved";
    } catch (const EEditorFileError& e) {
        EXPECT_TRUE(e.Message().contains(QChar(0x65E5))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("line 2"))) << e.Message().toStdString();
    }
    EXPECT_THROW(SaveCompressedEditorFile(dir.filePath(QStringLiteral("x.zsql")), text, ctCp1251, 1,
                                          DefaultCompressedVolumeSize),
                 EEditorFileError);
    // There was no earlier file of this name, so a refused save must not create one either.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.zsql"))));
    EXPECT_EQ(readAll(name), "old text");

    // A name that cannot be replaced (a folder stands there) leaves it and no temporary file.
    const QString blocked = dir.filePath(QStringLiteral("blocked.sql"));
    // The inner folder gives the blocking folder some content, whose survival is checked after
    // both refused saves.
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inner")));
    EXPECT_THROW(SaveEditorFile(blocked, kText, ctUtf8, true), EEditorFileError);
    EXPECT_THROW(SaveCompressedEditorFile(blocked, kText, ctUnicode, 1, DefaultCompressedVolumeSize),
                 EEditorFileError);
    EXPECT_TRUE(QFileInfo(blocked + QStringLiteral("/inner")).isDir());
    // Removed so that the listing at the end of the test can expect old.sql alone.
    ASSERT_TRUE(QDir(blocked).removeRecursively());

    // A read-only folder (root writes into any folder, so only for other users).
    if (geteuid() != 0) {
        // Mode 0500 still lets the folder be listed and entered, but nothing can be created or
        // renamed in it.
        ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0500), 0);
        EXPECT_THROW(SaveEditorFile(name, kText, ctUtf8, true), EEditorFileError);
        EXPECT_THROW(SaveCompressedEditorFile(dir.filePath(QStringLiteral("old.zsql")), kText, ctUnicode, 1,
                                              DefaultCompressedVolumeSize),
                     EEditorFileError);
        // Write access must come back, or the temporary folder could not be cleaned up. The checks
        // above are EXPECT, not ASSERT, so a failure there does not skip this line.
        chmod(QFile::encodeName(dir.path()).constData(), 0700);
    }
    EXPECT_EQ(readAll(name), "old text");
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would be
    // found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("old.sql")});
}

TEST(EditorFilesTest, CompressedScriptsReadBackAcrossVolumes)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("s.zsql"));
    // The test goes by the last extension and ignores case: a.zsql.sql is a plain script.
    EXPECT_TRUE(IsCompressedScriptName(name));
    EXPECT_TRUE(IsCompressedScriptName(QStringLiteral("A.ZSQL")));
    EXPECT_FALSE(IsCompressedScriptName(QStringLiteral("a.zsql.sql")));

    // One volume, level 1, the default size: the header holds the level; lines end in CR LF.
    SaveCompressedEditorFile(name, QStringLiteral("a\nb"), ctUnicode, 1, DefaultCompressedVolumeSize);
    const QByteArray one = readAll(name);
    // The packed data starts after a 9-byte header, so the size must be known to exceed 9 before
    // the bytes are used.
    ASSERT_GT(one.size(), 9);
    EXPECT_EQ(uint8_t(one[0]), 1);
    QByteArray plain;
    ASSERT_EQ(InflateBounded(one.constData() + 9, one.size() - 9, 1 << 20, plain), TInflateResult::Done);
    // 14 bytes: the 2-byte mark and six UTF-16 units. The literal is split after \xFE because a
    // following "a" is a hex digit and would be read as part of the escape.
    EXPECT_EQ(plain, QByteArray("\xFF\xFE" "a\0\r\0\n\0b\0\r\0\n\0", 14));
    EXPECT_EQ(load(name).Text, QStringLiteral("a\r\nb\r\n"));

    // Another charset: the volume holds the text's bytes in it, without a mark.
    SaveCompressedEditorFile(name, QStringLiteral("Жук"), ctCp1251, 1, DefaultCompressedVolumeSize);
    const QByteArray cyr = readAll(name);
    ASSERT_EQ(InflateBounded(cyr.constData() + 9, cyr.size() - 9, 1 << 20, plain), TInflateResult::Done);
    EXPECT_EQ(plain, QByteArray("\xC6\xF3\xEA\r\n"));
    // With no mark in the volume, the charset has to be given for the read.
    EXPECT_EQ(load(name, ctCp1251).Text, QStringLiteral("Жук\r\n"));

    // Random text compresses badly: small volumes give a chain.
    QString big;
    // A fixed seed gives the same text on each run. Unsigned arithmetic wraps by definition, and
    // the shift takes the high bits because the low bits of such a generator repeat quickly.
    uint32_t seed = 7;
    for (int i = 0; i < 150000; ++i) {
        seed = seed * 1103515245u + 12345u;
        big += QChar(u'A' + (seed >> 16) % 26);
        if (i % 70 == 69)
            big += QStringLiteral("\r\n");
    }
    // Saving ends the last line with CR LF, as "a\nb" shows above. The loop stops inside a line of
    // 60 letters, so the ending is added here to let the text compare equal.
    big += QStringLiteral("\r\n");
    // 150000 letters out of 26 need about 4.7 bits each, some 88000 bytes even when packed well,
    // so a limit of 20000 gives several volumes.
    SaveCompressedEditorFile(name, big, ctUtf8, 3, 20000);
    ASSERT_TRUE(QFile::exists(CompressedVolumeName(name, 1)));
    ASSERT_TRUE(QFile::exists(CompressedVolumeName(name, 2)));
    EXPECT_EQ(load(name, ctUtf8).Text, big);

    // A shorter chain under the same name leaves no old volumes behind to be read.
    SaveCompressedEditorFile(name, QStringLiteral("short"), ctUnicode, 1, DefaultCompressedVolumeSize);
    // The file itself is the first volume and the numbered names start with the second, so a
    // one-volume script has no volume 1.
    EXPECT_FALSE(QFile::exists(CompressedVolumeName(name, 1)));
    EXPECT_EQ(load(name).Text, QStringLiteral("short\r\n"));
}

TEST(EditorFilesTest, ProgressIsReportedAboutOncePerDecimalDigit)
{
    struct Case {
        int64_t Size;
        // The expected counts are the number of digits less one, but at least one: 999 gives 2,
        // 1000000 gives 6, 5 gives 1.
        int Reports;
    } cases[] = {{999, 2}, {1000000, 6}, {5, 1}};
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Size);
        const QString name = dir.filePath(QStringLiteral("p.sql"));
        // One-byte characters make the text length in UTF-8 equal to the file size.
        writeAll(name, QByteArray(qsizetype(c.Size), 'x'));
        // A new sink for each case, so that the counts do not add up over the cases.
        TReportSink sink;
        const TLoadResult r = load(name, ctUtf8, &sink);
        EXPECT_TRUE(r.Loaded);
        EXPECT_EQ(r.Text.size(), c.Size);
        EXPECT_EQ(sink.Count(lrPosition), c.Reports);
        EXPECT_EQ(sink.Codes.front(), lrStart);
        EXPECT_EQ(sink.Count(lrRange), 1);
        EXPECT_TRUE(sink.Texts.contains(QStringLiteral("Converting script charset...")));
    }
}

TEST(EditorFilesTest, LoaderFailuresAndChoices)
{
    QTemporaryDir dir;
    // Unreadable file: failed with a message.
    TLoadResult r = load(dir.filePath(QStringLiteral("missing.sql")), ctUtf8);
    EXPECT_TRUE(r.Failed);
    EXPECT_FALSE(r.Loaded);
    EXPECT_FALSE(r.Error.isEmpty());

    // A damaged compressed script fails and removes its partial output.
    const QString bad = dir.filePath(QStringLiteral("bad.zsql"));
    // The explicit length 9 keeps the header's zero bytes; a C string would end after the first
    // byte.
    writeAll(bad, QByteArray("\x01\0\0\0\0\0\0\0\xFF", 9) + QByteArray(100, 'z'));
    r = load(bad);
    EXPECT_TRUE(r.Failed);

    // The manual choice: the callback sees the file and its answer is taken; a cancel loads nothing.
    const QString cyr = dir.filePath(QStringLiteral("c.sql"));
    writeAll(cyr, "SELECT '\xC6\xF3\xEA'");
    int asked = 0;
    r = load(cyr, ctUndefined, nullptr, [&](QIODevice* stream, TCharsetType& charset) {
        ++asked;
        // 12 is the size in bytes of the file just written: nine ASCII characters and three
        // one-byte Cyrillic letters.
        EXPECT_EQ(stream->size(), 12);
        charset = ctCp1251;
        return true;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(r.Loaded);
    EXPECT_EQ(r.Charset, ctCp1251);
    EXPECT_EQ(r.Text, QStringLiteral("SELECT 'Жук'"));
    // A refused choice is not a failure: Loaded and Failed are both false, so a caller has to look
    // at both flags to tell the three outcomes apart.
    r = load(cyr, ctUndefined, nullptr, [](QIODevice*, TCharsetType&) { return false; });
    EXPECT_FALSE(r.Loaded);
    EXPECT_FALSE(r.Failed);
    EXPECT_TRUE(r.Text.isEmpty());
}
