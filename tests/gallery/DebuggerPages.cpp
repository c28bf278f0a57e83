// Gallery pages of the PSQL debugger window on a scratch database of the live server:
// stopped at a breakpoint, and each of its pages.
#include "tests/gallery/Gallery.h"
#include "tests/gallery/GalleryDatabase.h"

#include "ibmodel/IBMeta.h"
#include "script/debug/AddWatchF.h"
#include "script/debug/BaseDebugF.h"
#include "script/debug/BreakpointPropsF.h"
#include "script/debug/ModifyVarF.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "widgets/core/Actions.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QLabel>

#include <memory>

using namespace harlock;
using namespace harlock::test;

namespace {

// The statements run in this order, so DBG_T exists before DBG_FAIL and the INSERT refer to it.
// The row with ID 1 is what makes DBG_FAIL break the primary key when it is called with K = 1.
const char* const Schema[] = {
    "CREATE TABLE DBG_T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))",
    "CREATE PROCEDURE DBG_SUM (N INTEGER, LIMIT INTEGER) RETURNS (I INTEGER, S BIGINT, NOTE "
    "VARCHAR(20)) AS\n"
    "DECLARE VARIABLE J INTEGER = 0;\n"
    "BEGIN\n"
    "  S = 0;\n"
    "  NOTE = 'ok';\n"
    "  WHILE (J < N) DO\n"
    "  BEGIN\n"
    "    J = J + 1;\n"
    "    I = J;\n"
    "    S = S + J * J;\n"
    "    SUSPEND;\n"
    "  END\n"
    "END",
    "CREATE PROCEDURE DBG_FACT (N INTEGER) RETURNS (F BIGINT) AS\n"
    "DECLARE VARIABLE P BIGINT;\n"
    "BEGIN\n"
    "  IF (N <= 1) THEN\n"
    "    F = 1;\n"
    "  ELSE\n"
    "  BEGIN\n"
    "    EXECUTE PROCEDURE DBG_FACT(:N - 1) RETURNING_VALUES :P;\n"
    "    F = N * P;\n"
    "  END\n"
    "END",
    "CREATE PROCEDURE DBG_FAIL (K INTEGER) RETURNS (R INTEGER) AS\n"
    "BEGIN\n"
    "  R = 1;\n"
    "  INSERT INTO DBG_T (ID, NAME) VALUES (:K, 'X');\n"
    "  R = 2;\n"
    "END",
    "INSERT INTO DBG_T (ID, NAME) VALUES (1, 'ONE')",
};

// The server kind, settings, store and the scratch database, made once for every page.
class TDebugScene {
public:
    // The scene is built on the first call and never deleted. If its setup failed, FDatabase stays
    // null and each later call returns null as well, without another attempt; callers must check
    // for that.
    static TDebugScene* Get()
    {
        static TDebugScene* scene = new TDebugScene;
        return scene->FDatabase ? scene : nullptr;
    }
    TIFDatabase* Database() const { return FDatabase.get(); }

private:
    // Each early return leaves FDatabase null, which is how Get recognises a failed setup.
    TDebugScene()
    {
        // Set before the settings are created, so that code reading the variable from then on
        // finds the file in this scene's own folder.
        qputenv("HARLOCK_REGISTRY_FILE", FDir.filePath(QStringLiteral("registry.sqlite")).toLocal8Bit());
        FInstaller = std::make_unique<TServerKindInstaller>(&FServer, &FFactory);
        CreateAppSettings();
        const FbTestEnv& env = FbTestEnv::get();
        if (!env.available())
            return;
        const QString path = env.newDatabasePath(QStringLiteral("gallery_debug"));
        // A separate connection creates the database and its objects, and is detached before the
        // debugger's own connection is opened on the same path.
        IscTestDb admin;
        if (!admin.create(env.remote(path)))
            return;
        // Stops at the first statement that fails, so no page runs against half a schema.
        for (const char* sql : Schema)
            if (!admin.exec(QString::fromUtf8(sql)))
                return;
        admin.detach();
        FDatabase = gallery::ConnectGalleryDatabase(path, "gallery_debug");
    }
    gallery::TGalleryFolder FDir;
    TIFServer FServer;
    TIBClassFactory FFactory;
    // Declared after the server and the factory because it holds pointers to both: members are
    // destroyed in reverse order, so the installer would go first.
    std::unique_ptr<TServerKindInstaller> FInstaller;
    std::unique_ptr<TIFDatabase> FDatabase;
};

// Triggering an action does not wait for its result, so each run or step is followed by this wait;
// otherwise the next action could arrive while the debugger is still busy.
void Settle(TfmBaseDebug* w)
{
    gallery::WaitFor([w] { return w->State() != TfmBaseDebug::dsBusy && !w->Running(); }, "the debugger to stop");
}

// Returns the zero-based index of the first line containing the text, case sensitive. Text that is
// not found gives 0, the same as a match on the first line, so pass text that occurs in the
// source.
int LineOf(TfmBaseDebug* w, const QString& text)
{
    const QStringList lines = w->SourceFrame()->GetText().split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(text))
            return i;
    return 0;
}

// DBG_SUM stopped at its breakpoint on the third pass, with a watch on S.
QWidget* StoppedAtBreakpoint(TTabSheet* TfmBaseDebug::*page)
{
    TDebugScene* scene = TDebugScene::Get();
    // Without a server the page still yields a widget, a label that says so.
    if (!scene)
        return new QLabel(QStringLiteral("No server"));
    TfmBaseDebug* w = OpenDebugWindow(scene->Database(), dokProcedure, QStringLiteral("DBG_SUM"),
                                      {{"N", 5}, {"LIMIT", 1000}}, {});
    if (!w)
        return new QLabel(QStringLiteral("The debugger did not start"));
    // Answers yes to each confirmation, so that no question box holds up the page.
    w->OnConfirm = [](const QString&) { return true; };
    w->resize(900, 640);
    TSQLUniMemo* memo = w->SourceFrame()->smmEdit();
    // The toggle action works on the caret's line, so the caret is moved before each trigger.
    memo->SetCaretPos(QPoint(4, LineOf(w, QStringLiteral("SUSPEND"))));
    w->aToggleBreakpoint->trigger();
    memo->SetCaretPos(QPoint(4, LineOf(w, QStringLiteral("S = S + J"))));
    w->aToggleBreakpoint->trigger();
    // With N = 5, the first two runs stop at SUSPEND with J at 1 and 2, while this breakpoint is
    // still counting passes. The third run stops here with J = 3 and S = 5, before 9 is added. The
    // condition holds on every pass, as J is at least 1 by then.
    if (TBreakpoint* b = w->BreakpointAt(LineOf(w, QStringLiteral("S = S + J")))) {
        b->PassCount = 3;
        b->Condition = QStringLiteral("J >= 0");
    }
    memo->SetCaretPos(QPoint(5, LineOf(w, QStringLiteral("S = 0"))));
    w->AddWatchAtCaret();
    // Three runs are needed to get to the third pass; changing PassCount or either breakpoint
    // changes this number.
    for (int i = 0; i < 3; ++i) {
        w->aRun->trigger();
        Settle(w);
    }
    // The page is a pointer to member, so one function serves all five registrations and resolves
    // the tab on the window it has just opened.
    w->Pages->SetActivePage(w->*page);
    return w;
}

HARLOCK_GALLERY_PAGE("Debugger", "paused-at-breakpoint", [] { return StoppedAtBreakpoint(&TfmBaseDebug::tsParams); });
HARLOCK_GALLERY_PAGE("Debugger", "watches", [] { return StoppedAtBreakpoint(&TfmBaseDebug::tsWatches); });
HARLOCK_GALLERY_PAGE("Debugger", "results", [] { return StoppedAtBreakpoint(&TfmBaseDebug::tsResult); });
HARLOCK_GALLERY_PAGE("Debugger", "last-statement", [] { return StoppedAtBreakpoint(&TfmBaseDebug::tsLastStmt); });
HARLOCK_GALLERY_PAGE("Debugger", "breakpoints", [] { return StoppedAtBreakpoint(&TfmBaseDebug::tsBreakpoints); });

// The return type is spelled out because the branches return different pointer types, a label or
// the window. K = 1 repeats the ID already stored in DBG_T, so the INSERT fails and the run ends
// in an error.
HARLOCK_GALLERY_PAGE("Debugger", "messages-error", []() -> QWidget* {
    TDebugScene* scene = TDebugScene::Get();
    if (!scene)
        return new QLabel(QStringLiteral("No server"));
    TfmBaseDebug* w = OpenDebugWindow(scene->Database(), dokProcedure, QStringLiteral("DBG_FAIL"), {{"K", 1}}, {});
    if (!w)
        return new QLabel(QStringLiteral("The debugger did not start"));
    w->resize(900, 640);
    w->aRun->trigger();
    Settle(w);
    return w;
});

HARLOCK_GALLERY_PAGE("Debugger", "call-stack", []() -> QWidget* {
    TDebugScene* scene = TDebugScene::Get();
    if (!scene)
        return new QLabel(QStringLiteral("No server"));
    TfmBaseDebug* w = OpenDebugWindow(scene->Database(), dokProcedure, QStringLiteral("DBG_FACT"), {{"N", 3}}, {});
    if (!w)
        return new QLabel(QStringLiteral("The debugger did not start"));
    w->resize(900, 640);
    const int call = LineOf(w, QStringLiteral("EXECUTE PROCEDURE"));
    // Steps until the recursive call is the current line. The limit of 10 ends the loop if that
    // line is never reached. With N = 3 the IF is false, so the ELSE branch leads to the call.
    for (int i = 0; i < 10 && w->ExecutionLine() != call; ++i) {
        w->aStepOver->trigger();
        Settle(w);
    }
    // Enters the nested DBG_FACT with N = 2. The step after it moves on inside that call, so the
    // stack page shows more than one level.
    w->aTraceInto->trigger();
    Settle(w);
    w->aStepOver->trigger();
    Settle(w);
    w->Pages->SetActivePage(w->tsStack);
    return w;
});

HARLOCK_GALLERY_PAGE("DebuggerDialogs", "breakpoint-properties", []() -> QWidget* {
    // The dialog receives a pointer to the breakpoint, so it is static. All the fields set here
    // are assigned again whenever the page is built.
    static TBreakpoint breakpoint;
    breakpoint.Line = 16;
    breakpoint.Condition = QStringLiteral("S > 5");
    breakpoint.EvalExpression = QStringLiteral("NOTE = NOTE || 'x'");
    breakpoint.PassCount = 3;
    auto* dialog = CreateForm<TfmBreakpointProps>();
    dialog->SetBreakpoint(&breakpoint, QStringLiteral("dbg_sum"));
    return dialog;
});

HARLOCK_GALLERY_PAGE("DebuggerDialogs", "add-watch", []() -> QWidget* {
    // Static because the dialog is given its address; cleared first so that building the page
    // again does not list the names twice.
    static std::vector<TVarInfo> variables;
    variables.clear();
    for (const char* name : {"N", "LIMIT", "I", "S", "NOTE", "J"}) {
        TVarInfo v;
        v.Name = QString::fromLatin1(name);
        // The kind follows from how many variables are already stored: N and LIMIT get 1, I, S and
        // NOTE get 2, and J gets 0. That matches the inputs, outputs and local variable of
        // DBG_SUM, so the order of the names matters.
        v.Kind = variables.size() < 2 ? 1 : variables.size() < 5 ? 2 : 0;
        v.Watched = v.Name == QLatin1String("S");
        variables.push_back(v);
    }
    auto* dialog = CreateForm<TfmAddWatch>();
    dialog->SetVariables(&variables);
    return dialog;
});

// Modify Variable with each kind of editor: a number, a dialect 1 date with its time, a
// VARCHAR that is NULL, a BOOLEAN.
QWidget* ModifyVariable(const char* name, int32_t fieldType, int32_t size, const QVariant& value, int dialect)
{
    // Keeps each variable alive for the dialog that points to it. Holding unique_ptr means that a
    // growing vector moves only the pointers, so dialogs opened earlier keep valid addresses.
    static std::vector<std::unique_ptr<TVarInfo>> variables;
    auto v = std::make_unique<TVarInfo>();
    v->Name = QString::fromLatin1(name);
    v->FieldType = fieldType;
    v->Size = size;
    v->Value = value;
    v->Kind = 1;
    auto* dialog = CreateForm<TfmModifyVar>();
    dialog->SetDialect(dialect);
    dialog->SetVariable(v.get());
    // Moving the unique_ptr leaves the object where it is, so the pointer given to SetVariable
    // above stays valid.
    variables.push_back(std::move(v));
    return dialog;
}

HARLOCK_GALLERY_PAGE("DebuggerDialogs", "modify-variable-number", [] { return ModifyVariable("LIMIT", 8, 4, 1000, 3); });
HARLOCK_GALLERY_PAGE("DebuggerDialogs", "modify-variable-date-dialect1", [] {
    return ModifyVariable("HIRED", 35, 8, QDateTime(QDate(2026, 12, 29), QTime(9, 30)), 1);
});
// The empty QVariant stands for NULL, and the size of 20 is the declared length of NOTE in
// DBG_SUM.
HARLOCK_GALLERY_PAGE("DebuggerDialogs", "modify-variable-null-string", [] { return ModifyVariable("NOTE", 37, 20, QVariant(), 3); });
HARLOCK_GALLERY_PAGE("DebuggerDialogs", "modify-variable-boolean", [] { return ModifyVariable("DONE", 17, 1, true, 3); });

} // namespace
