#pragma once

// Export as SQL Script templates (".smt"): the wizard's settings as INI text. The key
// spellings are those of the templates other installations share.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace harlock {

class TMemIniFile;

struct TSQLScriptTemplate {
    // General
    int32_t Server = 0;
    bool CreateTable = false;
    // Dest
    bool SaveToFile = false;
    QString FileName;
    // The character set entry's text; when a template has none, the entry's index.
    QString CharsetName;
    int32_t Charset = 0;
    QString TableName;
    QString Schema;
    // Dest, the InterBase/Firebird wizard's compression.
    bool Compress = false;
    int32_t CompressLevel = 0;
    int32_t SplitFile = 100;
    // Blob
    bool DontExtractBlob = false;
    bool BlobAsString = true;
    bool BlobIntoFile = false;
    QString BlobFile;
    bool CompressBlob = false;
    int32_t BlobCompressLevel = 0;
    bool ArrayIntoFile = false;
    // Fields
    QStringList Fields;
    // Options
    bool ReplaceNonPrint = false;
    bool QuoteIdentifiers = true;
    int32_t Block = 500;
    bool CommitAfterBlock = false;
    // Finish
    bool LoadIntoEditor = true;
    bool CloseAfterComplete = false;
};

// Writes the template; an existing file is replaced ("File write error!" when it cannot
// be). withCompression adds the compression keys of the Dest section.
void SaveSQLScriptTemplate(const QString& fileName, const TSQLScriptTemplate& data, bool withCompression);
// Reads a template file; a missing key takes its default.
TSQLScriptTemplate LoadSQLScriptTemplate(const QString& fileName, bool withCompression);
// The same from template text.
TSQLScriptTemplate ParseSQLScriptTemplate(const QByteArray& text, bool withCompression);
TSQLScriptTemplate ReadSQLScriptTemplate(TMemIniFile& ini, bool withCompression);

} // namespace harlock
