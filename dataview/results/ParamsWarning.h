#pragma once
// The list of procedures and triggers that depend on a procedure whose
// parameters change, offered for recompilation with the change.

#include "shell/dialogs/DialogF.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QPushButton;

namespace harlock {

class TcxTreeList;
class TcxTreeListColumn;
class TIFCompileSequence;
class TIFDatabase;
class TOkCancelFrame;

// One dependency: dependent depends on dependedOn (names, object types).
struct TParamsDependency {
    QString DependedOn;
    QString Dependent;
    int DependentType = 0;
};

class TfmParamsWarning : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmParamsWarning(QWidget* parent = nullptr);

    void SetDatabase(TIFDatabase* database) { FDatabase = database; }
    void SetSequence(TIFCompileSequence* sequence) { FSequence = sequence; }
    // Lists the procedures and triggers that depend on the object, directly or
    // through other dependents, each once (a cycle ends); the dependencies are
    // read from the database in a worker unless given.
    void FillDependents(const QString& objectName);
    void FillDependents(const QString& objectName, const QList<TParamsDependency>& dependencies);
    int Count() const { return FCount; }
    QStringList ListedTexts() const;
    // The listed names and their object types, in the order of the list.
    const QList<TParamsDependency>& Listed() const { return FListed; }
    void CopyList();
    // Compile: the change statements of every listed object that still exists go into the
    // sequence, read in one worker with Cancel. False when cancelled: the sequence is as it was.
    bool AddRecompileStatements();

    QLabel* laInfo;
    QCheckBox* chRecompile;
    TcxTreeList* tlObjects;
    TcxTreeListColumn* tlObjectsProcTrigger;
    QPushButton* buCopy;
    TOkCancelFrame* frmOkCancel;

    void done(int result) override;

private:
    void AddDependents(const QString& name, const QList<TParamsDependency>& dependencies, QSet<QString>& visited);
    QPointer<QObject> FDatabaseGuard;
    TIFDatabase* FDatabase = nullptr;
    TIFCompileSequence* FSequence = nullptr;
    QString FObjectName;
    int FCount = 0;
    QList<TParamsDependency> FListed;
};

// Lists what depends on the object; none: false without a dialog. Otherwise the
// dialog is shown modally and true is returned for Compile (the recompile
// statements then in the sequence when asked for), the option "Recompile
// dependencies" taking the box's state. Answer (tests) stands for the modal
// run when set.
bool ShowParamsWarning(const QString& objectName, TIFDatabase* database, TIFCompileSequence* sequence,
                       const std::function<int(TfmParamsWarning*)>& answer = {});

} // namespace harlock
