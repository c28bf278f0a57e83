// Gallery pages of the compile dialog: a recorded run in the states the user meets.
#include "tests/gallery/Gallery.h"

#include "objeditors/CompileF.h"
#include "shell/dialogs/WaitingFm.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "widgets/treelist/TreeList.h"

#include <QPlainTextEdit>
#include <QPushButton>

using namespace harlock;

namespace {

// Error text for the rows that RecordedRun() lists as failed. The failed-commit page replaces it
// on its last row with a duplicate-key message, since nothing is wrong with that row's domain or
// type.
const char* const ServerError =
    "Dynamic SQL Error\r\nSQL error code = -607\r\nInvalid command\r\n"
    "Specified domain or source column NOSUCHTYPE does not exist\r\n\r\nSQL Code: -607\r\n"
    "IB Error Number: 335544351";

// The dialog with a recorded run: results per statement, the failed ones with the error.
TfmCompile* RecordedRun(const QStringList& results, int focus, bool canCommit = false)
{
    auto* dialog = new TfmCompile;
    // A view of a run that ended: nothing runs when it shows.
    dialog->SetSilent(true);
    // Only feeds AssignSequence(): this local is destroyed on return, so from then on the
    // statements are reached through dialog->Sequence().
    TIFCompileSequence sequence(nullptr);
    // Each pair holds Kind and the SQL text. The rows taken are the first results.size() ones, so
    // three results leave out the index, and more than four would read past the end of the list.
    const QList<QPair<int, QString>> statements = {
        {35, "CREATE DOMAIN D_AMOUNT AS NUMERIC(15, 2) DEFAULT 0 NOT NULL"},
        {35, "CREATE DOMAIN D_CODE AS NOSUCHTYPE"},
        {35, "ALTER TRIGGER SET_CUST_NO INACTIVE"},
        {35, "CREATE UNIQUE INDEX UX_CUSTOMER ON CUSTOMER (CUSTOMER)"},
    };
    for (int i = 0; i < results.size(); ++i) {
        auto* statement = static_cast<TIFCompileStatement*>(sequence.Add());
        statement->Kind = uint8_t(statements[i].first);
        statement->SetSQLText(statements[i].second);
    }
    dialog->AssignSequence(&sequence);
    for (int i = 0; i < results.size(); ++i) {
        TIFCompileStatement* statement = dialog->Sequence()->GetStatement(i);
        // The result text doubles as the failure marker: passing Err() is what gives a row its
        // error text and position.
        if (results[i] == TfmCompile::ErrorResultText()) {
            statement->ErrorText = QString::fromLatin1(ServerError);
            statement->SetErrorLine(0);
            // Counted from 1, character 25 of the D_CODE statement is the N of NOSUCHTYPE, because
            // "CREATE DOMAIN D_CODE AS " takes up 24.
            statement->SetErrorPosition(25);
        }
        dialog->ListStatement(statement, results[i]);
    }
    dialog->FocusNode(dialog->tlLogs->Items(focus));
    dialog->UpdateActions();
    // Set after UpdateActions(), so the caller's choice is the last one applied to the button.
    dialog->buCommit->setEnabled(canCommit);
    return dialog;
}

QString Ok()
{
    return TfmCompile::SuccessfulText();
}
QString Err()
{
    return TfmCompile::ErrorResultText();
}

} // namespace

HARLOCK_GALLERY_PAGE("CompileDialog", "all-successful", [] {
    return RecordedRun({Ok(), Ok(), Ok()}, 0, true);
});

HARLOCK_GALLERY_PAGE("CompileDialog", "failure-error-tab", [] {
    return RecordedRun({Ok(), Err(), Ok()}, 1);
});

HARLOCK_GALLERY_PAGE("CompileDialog", "failed-commit", [] {
    TfmCompile* dialog = RecordedRun({Ok(), Ok(), Ok(), Err()}, 3);
    TIFCompileStatement* last = dialog->Sequence()->GetStatement(3);
    last->ErrorText = QStringLiteral(
        "attempt to store duplicate value (visible to active transactions) in unique index "
        "\"UX_CUSTOMER\"\r\nProblematic key value is (\"CUSTOMER\" = 'Dallas Technologies')\r\n\r\n"
        "SQL Code: -803\r\nIB Error Number: 335544349");
    // RecordedRun() focused row 3 while it still held ServerError; focusing it again comes after
    // the text has been replaced.
    dialog->FocusNode(dialog->tlLogs->Items(3));
    return dialog;
});

HARLOCK_GALLERY_PAGE("CompileDialog", "statement-running", [] {
    // The third result is a null string: the statement is listed, but has neither succeeded nor
    // failed yet.
    TfmCompile* dialog = RecordedRun({Ok(), Ok(), QString()}, 2);
    dialog->buCommit->setEnabled(false);
    dialog->buRepeat->setEnabled(false);
    auto* frame = new TWaitingFrame(dialog->gbStatement);
    frame->SetCancelVisible(true);
    frame->ShowWaiting();
    return dialog;
});

HARLOCK_GALLERY_PAGE("CompileDialog", "version-control-comment", [] {
    TfmCompile* dialog = RecordedRun({Ok(), Ok(), Ok()}, 0, true);
    dialog->SetVCCommentVisible(true);
    dialog->edVCComment->setPlainText(QStringLiteral("Domains for the order amounts (ticket 4711)"));
    return dialog;
});
