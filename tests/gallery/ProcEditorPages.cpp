// Gallery pages of the procedure and PSQL function editors over an offline Firebird 3
// database: the visual and the text editor, the error pane with its icon, the Operations,
// Results and Performance tabs.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBMetaItems.h"
#include "objeditors/OperationsFm.h"
#include "objeditors/ProcViewF.h"
#include "sqleditor/EditFm.h"

#include <QTabWidget>

using namespace harlock;

namespace {

// Opens an editor on an offline database, loads a routine into it from source text and then brings
// it into the state named by a string. All pages go through ProcedureWindow, which picks the
// editor class, loads the text and only afterwards switches tabs or edits the text. This procedure
// has parameters, a variable, a query loop and an update, so the visual editor and the Operations
// tab have something to work on.
const char* const ProcedureText =
    "CREATE PROCEDURE ORDER_TOTALS (CUSTOMER_ID INTEGER, SINCE DATE)\r\n"
    "RETURNS (ORDER_NO INTEGER, TOTAL NUMERIC(15,2))\r\n"
    "AS\r\n"
    "DECLARE VARIABLE RATE NUMERIC(9,4);\r\n"
    "BEGIN\r\n"
    "  SELECT RATE FROM DISCOUNTS WHERE CUST = :CUSTOMER_ID INTO :RATE;\r\n"
    "  FOR SELECT NO, AMOUNT * (1 - :RATE) FROM ORDERS\r\n"
    "      WHERE CUST = :CUSTOMER_ID AND ORDERED >= :SINCE\r\n"
    "      INTO :ORDER_NO, :TOTAL\r\n"
    "  DO\r\n"
    "  BEGIN\r\n"
    "    UPDATE ORDERS SET SEEN = 1 WHERE NO = :ORDER_NO;\r\n"
    "    SUSPEND;\r\n"
    "  END\r\n"
    "END";

// The owner becomes the parent of the database, so each window has its own copy and the pages do
// not affect one another.
TIFDatabase* OfflineDatabase(QObject* owner)
{
    auto* db = CreateMetaObject<TIFDatabase>(nullptr);
    db->setParent(owner);
    db->SetAlias("Employee");
    db->SetServerIdentity(skFirebird, 3.0);
    db->SetIsParamCollationSupported(true);
    db->SetIsParamOfColumnSupported(true);
    // Marks the procedure, function and table collections as already loaded, empty as they are, so
    // that there is no reason to fetch them from a server. A kind without a collection is skipped.
    for (int kind : {ifobProcedure, ifobFunction, ifobTable})
        if (auto* items = qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(kind)))
            items->SetRefreshed(true);
    db->ClearModifications(false);
    return db;
}

// A state that no branch knows, such as "visual", leaves the editor as it is after loading the
// text. A new page therefore needs its own branch here, or it will look like the visual one.
QWidget* ProcedureWindow(const QString& state)
{
    // Both classes fit one pointer because the function view derives from the procedure view, so
    // the setup below serves both.
    auto* editor = state == QLatin1String("function") ? new TfmSQLFunctionView : new TfmProcView;
    editor->AfterConstruction();
    editor->SetSkipConnectCheck(true);
    editor->resize(900, 640);
    TIFDatabase* db = OfflineDatabase(editor);
    if (state == QLatin1String("function")) {
        // The function page ends here: the branches further down apply to the procedure alone.
        editor->NewObjectFromText(db, QString(),
                                  QStringLiteral("CREATE FUNCTION NET_PRICE (GROSS NUMERIC(15,2), VAT_RATE "
                                                 "NUMERIC(5,2))\r\nRETURNS NUMERIC(15,2)\r\nAS\r\nBEGIN\r\n"
                                                 "  RETURN GROSS / (1 + VAT_RATE / 100);\r\nEND"));
        return editor;
    }
    editor->NewObjectFromText(db, QString(), QString::fromLatin1(ProcedureText));
    if (state == QLatin1String("text")) {
        editor->ShowTextEditor();
    } else if (state == QLatin1String("error")) {
        editor->ShowTextEditor();
        // One place matches: "INTO :RATE;" becomes "INTO :RAT;", a variable that the procedure
        // does not declare. The edit is made in the text editor, and going back to the visual one
        // makes the editor deal with the faulty text.
        editor->frmEdit->SetText(editor->frmEdit->GetText().replace(QStringLiteral("INTO :RATE"),
                                                                    QStringLiteral("INTO :RAT")));
        editor->ShowVisualEditor();
    } else if (state == QLatin1String("operations")) {
        // The tab is shown first and its list is then built from the loaded text by an explicit
        // refresh.
        editor->Pages->setCurrentWidget(editor->tsOperations);
        editor->RefreshOperations();
    } else if (state == QLatin1String("results")) {
        // Called for its effect, with the result ignored. The tab is then made visible before it
        // becomes the current one, as a hidden tab cannot be shown to the user.
        editor->ResultsPane();
        editor->Pages->setTabVisible(editor->Pages->indexOf(editor->tsResults), true);
        editor->Pages->setCurrentWidget(editor->tsResults);
    } else if (state == QLatin1String("performance")) {
        editor->PerformancePane();
        editor->Pages->setTabVisible(editor->Pages->indexOf(editor->tsPerformance), true);
        editor->Pages->setCurrentWidget(editor->tsPerformance);
        // Sample text in place of real figures, since nothing is executed; it is written once the
        // pane is there to receive it.
        editor->ShowMessageText(QStringLiteral("------ QUERY PERFORMANCE ------\r\nPrepare       : 0 ms"));
    }
    return editor;
}

} // namespace

HARLOCK_GALLERY_PAGE("ProcedureEditor", "visual", [] { return ProcedureWindow("visual"); });
HARLOCK_GALLERY_PAGE("ProcedureEditor", "text", [] { return ProcedureWindow("text"); });
HARLOCK_GALLERY_PAGE("ProcedureEditor", "parse-error", [] { return ProcedureWindow("error"); });
HARLOCK_GALLERY_PAGE("ProcedureEditor", "operations", [] { return ProcedureWindow("operations"); });
HARLOCK_GALLERY_PAGE("ProcedureEditor", "results", [] { return ProcedureWindow("results"); });
HARLOCK_GALLERY_PAGE("ProcedureEditor", "performance", [] { return ProcedureWindow("performance"); });
// Uses the same builder as the procedure pages; the state string alone selects the function
// editor.
HARLOCK_GALLERY_PAGE("FunctionEditor", "visual", [] { return ProcedureWindow("function"); });
