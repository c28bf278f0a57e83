#pragma once

// The Operations tab of the PSQL editors: one row per object the code reads, changes or
// calls, with the operation and the statement; the focused row's statement in a pane
// below, and a double click or Enter asking the owner to select the statement.

#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>

class QSplitter;

namespace harlock {

class TBaseDDLFrame;
class TIFDatabase;
class TcxTreeList;
class TcxTreeListColumn;
class TfmDBObject;

class TOperationsFrame : public QWidget {
    Q_OBJECT
public:
    explicit TOperationsFrame(QWidget* parent = nullptr);
    ~TOperationsFrame() override;

    // Binds the frame to the owner (whose storage keeps the layout) and reads the layout.
    void Setup(TfmDBObject* owner, const QString& ownerName, TIFDatabase* database);
    void Open(const QString& ownerName, const QString& script, TIFDatabase* database);
    void SetDatabase(TIFDatabase* database) { FDatabase = database; }
    void Refill();
    // The start (1-based) and length of a row's statement in the script.
    static int64_t RowValue(int64_t start, int64_t length) { return length * 1000000 + start; }
    int64_t RowData(int row) const { return FRows.value(row); }
    // The focused row's statement selected in the owner: start - 1 to start + length as
    // columns and lines of the script.
    void GoToStatement();
    void LoadLayout();
    void SaveLayout();
    bool IsStatementPaneClosed() const;
    QString Script() const { return FScript; }

    // Called with the start and end points (column, line; 0-based) of the statement.
    std::function<void(QPoint start, QPoint end)> OnSelectStatement;

    TcxTreeList* tlOperations = nullptr;
    TcxTreeListColumn* tlOperationsOperation = nullptr;
    TcxTreeListColumn* tlOperationsObject = nullptr;
    TcxTreeListColumn* tlOperationsStatement = nullptr;
    QSplitter* spScript = nullptr;
    QWidget* paDesc = nullptr;
    TBaseDDLFrame* frmDDL = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FocusedRowChanged();
    QString LayoutKey() const;

    TfmDBObject* FOwner = nullptr;
    TIFDatabase* FDatabase = nullptr;
    QString FOwnerName;
    QString FScript;
    QList<int64_t> FRows;
    int FPaneHeight = 125;
    bool FLoading = false;
};

// Makes the frame in the panel when there is none, then opens it on the text.
void CreateOperationsFrame(TOperationsFrame*& frame, TfmDBObject* owner, QWidget* panel,
                           const QString& ownerName, const QString& script, TIFDatabase* database);

} // namespace harlock
