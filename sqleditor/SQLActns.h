#pragma once

#include "sqleditor/control/SQLUniMemo.h"
#include "widgets/core/Actions.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QPrinter;

namespace harlock {

class TSQLUniMemo;
class TKeyMapping;

// The short hint of a caption: the caption without its accelerator marks ("Cu&t" -> "Cut").
QString ActionShortHint(const QString& caption);

// An action that runs on an editor: bound to one or, unbound, on the focused SQL editor.
class TsqlBaseAction : public TAction {
    Q_OBJECT
public:
    explicit TsqlBaseAction(QObject* parent = nullptr, const QString& name = {});

    // Texts of every key binding after the first (chords included), shown in menus.
    QStringList SecondaryShortCutTexts() const { return FSecondaryTexts; }
    void SetSecondaryShortCutTexts(const QStringList& texts);
    void AddSecondaryShortCutText(const QString& text);
    void ClearSecondaryShortCuts();

    std::function<void(TsqlBaseAction* sender)> OnExecuteOK;

protected:
    // Runs the action on the current target; the base fires OnExecuteOK.
    virtual void DoExecute();

private:
    QStringList FSecondaryTexts;
};

class TsqlBaseMemoAction : public TsqlBaseAction {
    Q_OBJECT
public:
    explicit TsqlBaseMemoAction(QObject* parent = nullptr, const QString& name = {});

    TSQLUniMemo* SyntMemo() const { return FSyntMemo; }
    void SetSyntMemo(TSQLUniMemo* memo) { FSyntMemo = memo; }
    TSQLUniMemo* CurrentTarget() const { return FTarget; }

    // The action protocol: Run executes, Refresh updates (both also through triggered and
    // the list's update), HandlesTarget and ExecuteTarget serve the focused editor.
    bool Run();
    void Refresh();
    bool HandlesTarget(QObject* target) const;
    bool ExecuteTarget(QObject* target);
    void UpdateTarget(QObject* target);

protected:
    // The target the action runs on for an editor; the base: the editor itself.
    virtual TSQLUniMemo* GetTarget(TSQLUniMemo* memo);
    // Enables the action exactly when GetTarget gives a target.
    virtual void UpdateState(TSQLUniMemo* memo);
    // The SQL editor that has the focus, if any.
    static TSQLUniMemo* FocusedMemo();

private:
    QPointer<TSQLUniMemo> FSyntMemo;
    QPointer<TSQLUniMemo> FTarget;
};

// An action standing for one command of the editor command table.
class TsqlCustomCommandAction : public TsqlBaseMemoAction {
    Q_OBJECT
    Q_PROPERTY(bool KeyMappingSync READ KeyMappingSync WRITE SetKeyMappingSync)
public:
    explicit TsqlCustomCommandAction(QObject* parent = nullptr, const QString& name = {},
                                     int command = 0);

    int Command() const { return FCommand; }
    // An id the command table does not hold is ignored.
    virtual void SetCommand(int id);
    bool KeyMappingSync() const { return FKeyMappingSync; }
    void SetKeyMappingSync(bool value) { FKeyMappingSync = value; }

protected:
    void DoExecute() override;
    TSQLUniMemo* GetTarget(TSQLUniMemo* memo) override;
    // For the commands the table does not hold by default.
    void SetCommandDirectly(int id) { FCommand = id; }

private:
    int FCommand = 0;
    bool FKeyMappingSync = false;
};

// A command action whose command is set from outside (the bookmark actions).
class TsqlCommandAction : public TsqlCustomCommandAction {
    Q_OBJECT
    Q_PROPERTY(int Command READ Command WRITE SetCommand)
public:
    using TsqlCustomCommandAction::TsqlCustomCommandAction;
    void SetCommand(int id) override;
};

// Whether the command table knows the command.
bool IsKnownCommand(int id);
// Copies the key bindings of the action's command onto it: from the mapping's active scheme
// when given, else from the default command table.
void CopyCommandKeys(TsqlBaseAction* action, int command, TKeyMapping* mapping);
// Refreshes a command action from the command table: caption and hint when it has no
// caption, shortcut and secondary shortcuts, tag.
void SyncCommandAction(TsqlCustomCommandAction* action);

// One class per editor operation, fixing its command.
#define HARLOCK_SQL_COMMAND_ACTION(Class, Id)                                                     \
    class Class : public TsqlCustomCommandAction {                                              \
    public:                                                                                     \
        explicit Class(QObject* parent = nullptr, const QString& name = {})                    \
            : TsqlCustomCommandAction(parent, name, Id)                                         \
        {                                                                                       \
        }                                                                                       \
    };

HARLOCK_SQL_COMMAND_ACTION(TsqlCopy, 301)
HARLOCK_SQL_COMMAND_ACTION(TsqlCut, 302)
HARLOCK_SQL_COMMAND_ACTION(TsqlPaste, 303)
HARLOCK_SQL_COMMAND_ACTION(TsqlUndo, 304)
HARLOCK_SQL_COMMAND_ACTION(TsqlRedo, 305)
HARLOCK_SQL_COMMAND_ACTION(TsqlSelectAll, 306)
HARLOCK_SQL_COMMAND_ACTION(TsqlIndent, 350)
HARLOCK_SQL_COMMAND_ACTION(TsqlUnindent, 351)
HARLOCK_SQL_COMMAND_ACTION(TsqlUpperCase, 365)
HARLOCK_SQL_COMMAND_ACTION(TsqlLowerCase, 366)
HARLOCK_SQL_COMMAND_ACTION(TsqlToggleCase, 367)
HARLOCK_SQL_COMMAND_ACTION(TsqlLoadFromFile, 1001)
HARLOCK_SQL_COMMAND_ACTION(TsqlSaveToFile, 1002)
HARLOCK_SQL_COMMAND_ACTION(TsqlIncrementalSearch, 550)
HARLOCK_SQL_COMMAND_ACTION(TsqlCommandSearch, 1012)
HARLOCK_SQL_COMMAND_ACTION(TsqlCommandSearchNext, 1013)
HARLOCK_SQL_COMMAND_ACTION(TsqlCommandReplace, 1014)
HARLOCK_SQL_COMMAND_ACTION(TsqlToggleComment, 1011)
HARLOCK_SQL_COMMAND_ACTION(TsqlCodeTemplate, 1003)
HARLOCK_SQL_COMMAND_ACTION(TsqlCodeCompletion, 1009)
HARLOCK_SQL_COMMAND_ACTION(TsqlCodeParameters, 1010)
HARLOCK_SQL_COMMAND_ACTION(TsqlFormatSQL, 1008)
HARLOCK_SQL_COMMAND_ACTION(TsqlSelectCharacter, 703)
HARLOCK_SQL_COMMAND_ACTION(TsqlSaveAsFavorite, 1018)
HARLOCK_SQL_COMMAND_ACTION(TsqlNextBookmark, 423)
HARLOCK_SQL_COMMAND_ACTION(TsqlPreviousBookmark, 424)
HARLOCK_SQL_COMMAND_ACTION(TsqlMarkerDrop, 430)
HARLOCK_SQL_COMMAND_ACTION(TsqlMarkerCollect, 431)
HARLOCK_SQL_COMMAND_ACTION(TsqlMarkerSwap, 432)
HARLOCK_SQL_COMMAND_ACTION(TsqlExternalPrint, 1004)
HARLOCK_SQL_COMMAND_ACTION(TsqlExternalPreview, 1005)
HARLOCK_SQL_COMMAND_ACTION(TsqlExternalProperties, 1006)
HARLOCK_SQL_COMMAND_ACTION(TsqlOriginalHelp, 1007)
HARLOCK_SQL_COMMAND_ACTION(TsqlMisprintSkip, 1015)
HARLOCK_SQL_COMMAND_ACTION(TsqlMisprintSkipAll, 1016)
HARLOCK_SQL_COMMAND_ACTION(TsqlMisprintCorrectAll, 1017)
HARLOCK_SQL_COMMAND_ACTION(TsqlMisprintAddToDictionary, 1022)
HARLOCK_SQL_COMMAND_ACTION(TsqlMisprintCorrectWith, 1023)
HARLOCK_SQL_COMMAND_ACTION(TsqlBreakpointToggle, 1019)
HARLOCK_SQL_COMMAND_ACTION(TsqlBreakpointStyleToggle, 1020)
HARLOCK_SQL_COMMAND_ACTION(TsqlBreakpointProperties, 1021)

#undef HARLOCK_SQL_COMMAND_ACTION

// Flips the editor's word wrap; the check mark shows whether it wraps.
class TsqlToggleWordWrap : public TsqlBaseMemoAction {
    Q_OBJECT
public:
    explicit TsqlToggleWordWrap(QObject* parent = nullptr, const QString& name = {});

protected:
    void DoExecute() override;
    void UpdateState(TSQLUniMemo* memo) override;
};

// Prints the editor's text on a printer: the one set, or what OnGetPrinter hands (a printer
// of its own for the run when neither gives one).
class TsqlBasePrintAction : public TsqlBaseMemoAction {
    Q_OBJECT
public:
    explicit TsqlBasePrintAction(QObject* parent = nullptr, const QString& name = {});

    QPrinter* SyntPrinter() const { return FPrinter; }
    void SetSyntPrinter(QPrinter* printer) { FPrinter = printer; }
    // May replace the printer before use.
    std::function<void(TsqlBasePrintAction* sender, QPrinter*& printer)> OnGetPrinter;

protected:
    // The printer for this run; nullptr when there is none.
    QPrinter* CurrentPrinter();

private:
    QPrinter* FPrinter = nullptr;
};

// Print with the print dialog: fires OnExecuteOK, asks for printer, page range and copies,
// prints, and fires OnExecuteOK once more when something was printed.
class TsqlPrintAction : public TsqlBasePrintAction {
    Q_OBJECT
public:
    explicit TsqlPrintAction(QObject* parent = nullptr, const QString& name = {});
    ~TsqlPrintAction() override;

    // The print dialog; false cancels. The base shows the platform's dialog.
    std::function<bool(QPrinter* printer, int pageCount)> OnPrintDialog;
    // Pages printed by the last run.
    int PrintedPages() const { return FPrinted; }

protected:
    void DoExecute() override;

private:
    std::unique_ptr<QPrinter> FOwnPrinter;
    int FPrinted = 0;
};

// Actions whose commands the default table does not hold: they set them directly.
class TsqlGotoLine : public TsqlCustomCommandAction {
public:
    explicit TsqlGotoLine(QObject* parent = nullptr, const QString& name = {});
};
class TsqlCommentLines : public TsqlCustomCommandAction {
public:
    explicit TsqlCommentLines(QObject* parent = nullptr, const QString& name = {});
};
class TsqlUnCommentLines : public TsqlCustomCommandAction {
public:
    explicit TsqlUnCommentLines(QObject* parent = nullptr, const QString& name = {});
};

} // namespace harlock
