#pragma once

// Rows of an Access database (".mdb", ".accdb"): a whole table or a simple query. The
// file is read by mdbtools' libmdb in the child process harlock-mdbread, which streams
// tables, columns and rows in frames over a pipe: a damaged file can end the child, never
// Harlock. Read only; the format comes from the file's header.

#include "importkit/base/Sorrel3.h"
#include "importkit/readers/Sorrel3MdbFrames.h"
#include "importkit/readers/Sorrel3ReaderEnums.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QProcess;

namespace harlock {

namespace sorrel {

// One run of the reader process, frame by frame. Failures raise Exception "The Access
// file %s could not be read: %s"; an encrypted ACE file "The Access file %s is encrypted
// and cannot be read here"; the reader's own messages ("Table %s not found", a query's
// error) as they stand.
class TMdbReaderRun {
public:
    // canceled, when given, is asked while waiting: true ends the child.
    TMdbReaderRun(const QString& fileName, const QStringList& args,
                  std::function<bool()> canceled = {});
    ~TMdbReaderRun();
    // False at the end of the frames (or after a cancel).
    bool Next(mdbframes::TFrame& frame);
    void Stop();

    // The reader program; by default harlock-mdbread beside the application.
    static QString Program();
    static void SetProgram(const QString& path);
    // Milliseconds without a byte from the reader before it is given up (30 s).
    static int SilenceLimit();
    static void SetSilenceLimit(int ms);

private:
    [[noreturn]] void Fail(const QString& reason);

    QString FFileName;
    std::unique_ptr<QProcess> FProcess;
    mdbframes::TFrameReader FReader;
    std::function<bool()> FCanceled;
    bool FDone = false;
};

} // namespace sorrel

// Imports a table of an Access file (by libmdb's table API, no SQL text) or the rows of
// a simple SELECT (libmdbsql's subset). Map lines are "Field=source column"; a source part
// holding a further "=" names the column before it.
class TADO_Sorrel3Access : public TSorrel3 {
    Q_OBJECT
    Q_PROPERTY(harlock::sorrel::TReaderEnums::TSorrelAccessSourceType SourceType READ SourceType WRITE
                   SetSourceType)
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
    Q_PROPERTY(QStringList SQL READ SQL WRITE SetSQL)
    Q_PROPERTY(QString Login READ Login WRITE SetLogin)
    Q_PROPERTY(QString Password READ Password WRITE SetPassword)

public:
    explicit TADO_Sorrel3Access(QObject* owner = nullptr);
    ~TADO_Sorrel3Access() override;

    sorrel::TSorrelAccessSourceType SourceType() const { return FSourceType; }
    void SetSourceType(sorrel::TSorrelAccessSourceType v) { FSourceType = v; }
    QString TableName() const { return FTableName; }
    void SetTableName(const QString& v) { FTableName = v; }
    QStringList SQL() const { return FSQL; }
    void SetSQL(const QStringList& v) { FSQL = v; }
    // Not needed for reading; kept for the settings that carry them.
    QString Login() const { return FLogin; }
    void SetLogin(const QString& v) { FLogin = v; }
    QString Password() const { return FPassword; }
    void SetPassword(const QString& v) { FPassword = v; }

    // The user tables of the file (system tables left out).
    void GetTableNames(QStringList& list);
    // The columns the table or the query yields: names, type names ("Text(50)", "Number",
    // ...), sizes and field types.
    void GetFieldInfo(QStringList& names, QStringList& typeNames, QList<int>& sizes,
                      QList<TFieldType>& dataTypes);

    // The field type and the type name of a libmdb column type.
    static TFieldType FieldTypeOf(int mdbType, bool autoNumber);
    static QString TypeNameOf(TFieldType type, int size);

    void LoadConfiguration(TCustomIniFile& ini) override;
    void SaveConfiguration(TCustomIniFile& ini) override;

protected:
    void StartImport() override;
    bool HasMoreRows() override;
    bool SkipRow() override { return FToSkip > 0; }
    void FillImportRow() override;
    int ImportRow() override { return StandardImportRow(); }
    void NextRow() override;
    void FinishImport() override;
    void AfterImport() override;

private:
    struct TColumnInfo {
        QString Name;
        int Type = 0;
        int Size = 0;
        bool Auto = false;
    };
    QStringList RequestArgs(bool rows);
    std::vector<TColumnInfo> ReadColumns(sorrel::TMdbReaderRun& run, mdbframes::TFrame& first);

    sorrel::TSorrelAccessSourceType FSourceType = sorrel::TReaderEnums::isTable;
    QString FTableName;
    QStringList FSQL;
    QString FLogin;
    QString FPassword;
    std::unique_ptr<sorrel::TMdbReaderRun> FRun;
    std::vector<TColumnInfo> FColumns;
    mdbframes::TFrame FPending;
    bool FHasPending = false;
    mdbframes::TFrame FCurrent;
    QStringList FMapNames;
    std::vector<int> FMapColumns;
    int FToSkip = 0;
};

} // namespace harlock
