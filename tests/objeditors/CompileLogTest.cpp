#include "ibmodel/IBScriptStatements.h"
#include "objeditors/CompileF.h"
#include "sqlparse/script/IFCompileStatements.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

QByteArray Utf16(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The log entry: the dated header, CR LF line breaks, passwords masked.
TEST(CompileLog, EntriesAreHeadedWithCrLfAndMaskPasswords)
{
    EXPECT_EQ(MetaLogEntry("27.12.2026 10:00", "Creating user U", "CREATE USER U\nPASSWORD 'secret'"),
              QString("\r\n\r\n\r\n/*------ 27.12.2026 10:00: Creating user U --------*/\r\n\r\n"
                      "CREATE USER U\r\nPASSWORD '*****'"));
}

// A new Unicode file starts with FF FE and is private to the user; an appended one gets no
// second mark; an ANSI file has no mark at all.
TEST(CompileLog, NewFilesGetTheMarkAndMode0600AppendedOnesDoNot)
{
    QTemporaryDir folder;
    const QString unicode = folder.filePath("u.log");
    ASSERT_TRUE(AppendMetaLog(unicode, true, {"\r\nA\u00e9"}));
    ASSERT_TRUE(AppendMetaLog(unicode, true, {"B", "C"}));
    EXPECT_EQ(Read(unicode), QByteArray("\xFF\xFE", 2) + Utf16("\r\nA\u00e9BC"));
    EXPECT_EQ(QFile(unicode).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser |
                                               QFileDevice::ExeUser),
              QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &
                  ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser));
    EXPECT_EQ(QFile(unicode).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());

    const QString ansi = folder.filePath("a.log");
    ASSERT_TRUE(AppendMetaLog(ansi, false, {"X"}));
    ASSERT_TRUE(AppendMetaLog(ansi, false, {"Y"}));
    EXPECT_EQ(Read(ansi), QByteArray("XY"));

    EXPECT_FALSE(AppendMetaLog(folder.filePath("missing/folder.log"), true, {"X"}));
}

// The check-in text: statements trimmed, ended by ";", separated by an empty line; the
// description parameter quoted through the literal escaper where it is replaced.
TEST(CompileLog, CheckInTextQuotesTheDescriptionAndMasksPasswords)
{
    TIFCompileBlobSequence sequence(nullptr);
    auto* comment = static_cast<TIFCompileBlobStatement*>(sequence.Add());
    comment->Kind = sSettingDescFor;
    comment->SetSQLText("  UPDATE RDB$RELATIONS SET RDB$DESCRIPTION = :VALUE WHERE RDB$RELATION_NAME = 'T'  ");
    comment->BlobTexts = QStringList{"it's"};
    auto* user = static_cast<TIFCompileStatement*>(sequence.Add());
    user->Kind = 35;
    user->SetSQLText("CREATE USER U PASSWORD 'pw';");
    EXPECT_EQ(BuildCheckInText(&sequence, true),
              QString("UPDATE RDB$RELATIONS SET RDB$DESCRIPTION = 'it''s' WHERE RDB$RELATION_NAME = 'T';"
                      "\r\n\r\nCREATE USER U PASSWORD '*****';"));
    EXPECT_TRUE(BuildCheckInText(&sequence, false).startsWith("UPDATE RDB$RELATIONS SET RDB$DESCRIPTION = :VALUE"));
}
