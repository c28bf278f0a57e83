#pragma once

// The modal report editor: the designer on a report document a caller owns. OK keeps the
// changes; Cancel or closing asks about changes, and anything but OK gives the document
// back exactly as it was. "Edit Query" edits the SQL of the report's main query.

#include "metamodel/core/MetaDatabases.h"
#include "reports/BaseReportToolF.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QMenuBar;

namespace harlock {

class TAction;
class TfrxComponent;
class TfrxDesigner;
class TfrxReport;

// The questions of the report windows; tests answer them.
struct TReportToolDialogs {
    // mrYes, mrNo or mrCancel.
    std::function<int(const QString& text)> AskSaveChanges;
    // The file to open or to save to (empty: cancelled), the folder and the file proposed.
    std::function<QString(const QString& folder)> OpenFile;
    std::function<QString(const QString& folder, const QString& proposed)> SaveFile;
    std::function<void(const QString& text, const QString& details)> Error;
};
TReportToolDialogs& ReportToolDialogs();
int AskSaveReportChanges();

class TfmBaseEditReport : public TfmBaseReportTool {
    Q_OBJECT
public:
    static constexpr int32_t WindowKind = 173;
    // The tag of the master band's query in the report's data page.
    static constexpr int MasterQueryTag = 5;
    // Where "Edit Query" goes in the Edit menu.
    static constexpr int QueryMenuPosition = 12;

    explicit TfmBaseEditReport(QWidget* parent = nullptr);
    ~TfmBaseEditReport() override;

    int32_t GetObjectKind() const { return WindowKind; }
    void SetDatabase(TMetaDatabase* database);
    TMetaDatabase* GetDatabase() const { return FDatabase; }
    // The report edited (not owned).
    void SetReport(TfrxReport* report);
    TfrxReport* Report() const { return FFrxReport; }
    TfrxDesigner* Designer() const { return frxDesigner; }

    // Shows the editor modally; true when the changes were accepted. Any other result
    // reloads the document as it was before.
    bool Run();
    int EditorResult() const { return FEditorResult; }

    // The report's main query: the object tagged MasterQueryTag on the first data page.
    TfrxComponent* MasterQuery() const;
    void aQueryEditExecute();

    // The flavour's query operations.
    virtual void SetQuerySQL(TfrxComponent* query, const QString& sql) = 0;
    virtual std::optional<QStringList> GetQuerySQL(TfrxComponent* query) const = 0;
    virtual bool EditQuerySQL(TMetaDatabase* database, QString& sql) = 0;
    virtual void RefreshQueryFields(TfrxComponent* query) = 0;
    // Whether EditQuerySQL can run at all.
    virtual bool CanEditQuery() const { return true; }

    QMenuBar* MenuBar() const { return FMenuBar; }
    QAction* aQueryEdit = nullptr;
    QPushButton* buOk = nullptr;
    QPushButton* buCancel = nullptr;
    QPushButton* buHelp = nullptr;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateCaption();
    void UpdateQueryAction();

    QPointer<TMetaDatabase> FDatabase;
    TfrxReport* FFrxReport = nullptr;
    TfrxDesigner* frxDesigner = nullptr;
    QMenuBar* FMenuBar = nullptr;
    QByteArray FBackup;
    int FEditorResult;
};

// Edits a report in the modal report editor (made by the installed editor creator);
// true when the changes were accepted. False for a nil report or without a creator.
bool EditReportInDesigner(TMetaDatabase* database, TfrxReport* report);
// What Run shows the editor with (exec when not set); a test may drive it.
extern std::function<void(TfmBaseEditReport* editor)> ReportEditorExec;

} // namespace harlock
