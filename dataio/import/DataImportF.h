#pragma once

// The program's import wizard: the first page (import type, source file, CSV delimiter
// and quote), the pages shown for the type, the rule for Next, the reading of the source
// on a forward move, templates and the start for a table or a query.

#include "dataio/import/CustomImportF.h"
#include "foundation/util/Exception.h"

#include <array>
#include <optional>

class QAbstractButton;
class QToolButton;

namespace harlock {

// The user cancelled opening the destination.
class EImportPrepareCancelled : public Exception {
public:
    using Exception::Exception;
};

class TfmDataImport : public TfmCustomImport {
    Q_OBJECT
public:
    explicit TfmDataImport(QWidget* parent = nullptr);
    ~TfmDataImport() override;

    // Opens the destination on the database (a table's select, else sqlText) and shows the
    // wizard. Raises when the destination cannot be opened, EImportPrepareCancelled when the
    // user cancelled its wait.
    void Execute(TMetaDatabase* database, const QString& tableName, const QString& sqlText);
    // Sets the wizard up for the destination without showing it (Execute's work).
    void Prepare(TMetaDatabase* database, const QString& tableName, const QString& sqlText);
    // The destination given (owned when own is set) and the pages set up for it.
    void UseDestination(TDataSet* dataSet, bool own, const QString& tableName);
    virtual QString GetTableSelectSQL(const QString& tableName) const;
    QString GetSourceSQL() const { return SourceSQL + GetSQLSuffix(); }
    virtual QString GetSQLSuffix() const { return {}; }
    // The dataset the destination's fields come from (the caller opens it).
    virtual TDataSet* CreateDestinationDataSet(const QString& sql);

    void SetCurrentPage(int index) override;
    bool CanGoNext() const override;
    void EngineToControls() override;
    void LoadTemplate(const QString& fileName) override;
    void SaveTemplate(const QString& fileName) override;
    void InitHelpContext() override;
    // The import type as the radio group and the engine hold it.
    void ImportTypeChanged(int index);
    // Whether the program reads sources of the type.
    static bool TypeAvailable(TImportType type);
    // The type's file filter and default extension (with the dot).
    static QString FileFilter(TImportType type);
    static QString DefaultExtension(TImportType type);
    // "TAB", "SPACE" or the character text (an invalid text keeps current).
    static QChar DelimiterFromText(const QString& text, QChar current);

    // The password prompt of an Access source; tests answer it.
    std::function<bool(const QString& caption, QString& password)> PasswordHook;

    // Server work of Prepare that outlasts this shows the waiting frame.
    int PrepareWaitDelayMs = 300;
    QString SourceSQL;
    QString DestinationTable;
    bool EngineLoading = false;

    QLineEdit* edFileName = nullptr;
    QToolButton* buFileName = nullptr;
    QGroupBox* gbImportType = nullptr;
    QButtonGroup* rgImportType = nullptr;
    QGroupBox* gbCSVFormat = nullptr;
    QLabel* laDelimiter = nullptr;
    QComboBox* cbDelimiter = nullptr;
    QLabel* laQuote = nullptr;
    QComboBox* cbQuote = nullptr;
    QString FileDialogFolder;

protected:
    void aNextExecute() override;
    void PageChanged() override;

private:
    void CreateBeginPage();
    void BrowseFile();
    void DelimiterLeft();
    void QuoteLeft();
    // DBF's texts for true, false and null on the way in; the lists it replaced come back
    // on the way out unless the user changed DBF's.
    void FollowTypeFormats(TImportType type);

    std::unique_ptr<TDataSet> FDestinationDataSet;
    std::optional<std::array<QStringList, 3>> FFormatsBeforeDBF;
};

} // namespace harlock
