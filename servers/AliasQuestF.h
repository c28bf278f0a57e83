#pragma once

// The question of a registration whose alias another database already has: replace, skip,
// rename or abort, for this database or, when several are registered, for all of them.

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace harlock {

enum TAliasConflictAction {
    aaNone = 0,
    aaReplace = 1,
    aaSkip = 2,
    aaRename = 3,
    aaAbort = 4,
    aaReplaceAll = 5,
    aaSkipAll = 6
};

class TfmAliasAction : public QDialog {
    Q_OBJECT
public:
    TfmAliasAction(const QString& alias, bool multiple, QWidget* parent = nullptr);

    // Further databases follow: replace and skip offer to answer for all of them.
    bool Multiple() const { return FMultiple; }

    TAliasConflictAction Action = aaAbort;
    QString NewAlias;

    QLabel* laMessage = nullptr;
    QPushButton* buReplace = nullptr;
    QPushButton* buSkip = nullptr;
    QPushButton* buRename = nullptr;
    QPushButton* buAbort = nullptr;

private:
    void Finish(TAliasConflictAction action);
    bool FMultiple = false;
};

// Asks what to do about a taken alias; with aaRename the new alias is in alias.
TAliasConflictAction AskAliasAction(QString& alias, bool multiple);
// Runs the dialog (tests drive it through this); exec() when unset.
extern std::function<int(TfmAliasAction*)> AliasActionRunHook;

} // namespace harlock
