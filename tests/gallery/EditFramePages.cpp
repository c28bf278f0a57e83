// Gallery pages of the SQL edit frame: the frame with its status panels, its popups (the
// completion list, the parameter hint, the character picker), the find and replace dialogs,
// and the code-page dialog with a preview.
#include "tests/gallery/Gallery.h"

#include "foundation/util/CommonClasses.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/BaseFindTextF.h"
#include "sqleditor/BaseReplaceTextF.h"
#include "sqleditor/BaseSelectCodePageF.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "widgets/core/StatusBar.h"
#include "widgets/editors/Editors.h"

#include <QBuffer>
#include <QCheckBox>
#include <QListWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace harlock;

namespace {

// Shows the SQL edit frame in several states, along with the find, replace and code page dialogs.
// Most edit frame pages pair a builder, which returns a frame with text, with a second function
// that moves the caret, selects or opens a popup on that finished widget. The builders share one
// set of editor properties. THintFrame and TCompletionFrame override the frame's queries, so hints
// and completion work with fixed data and no database.
TEditorProperties* gallerySettings()
{
    static TEditorProperties* settings = [] {
        auto* s = new TEditorProperties;
        // The defaults come first, since they would otherwise overwrite the three flags set below.
        s->SetDefaults();
        s->General.ShowLineNumbers = true;
        s->Display.VisibleGutter = true;
        s->Display.DisplayLineState = true;
        return s;
    }();
    return settings;
}

QWidget* frameWithPanels()
{
    auto* window = new QWidget;
    window->resize(700, 380);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* frame = new TBaseEditFrame(window);
    // The properties are given before AfterConstruction, which is called by hand because the frame
    // is made with plain new. The other frame builders keep this order too.
    frame->SetEditorProperties(gallerySettings());
    frame->AfterConstruction();
    auto* bar = new TStatusBar(window);
    bar->SetPanelWidths({80, 90, 70, 60, 90, 130, 200});
    layout->addWidget(frame, 1);
    layout->addWidget(bar);
    frame->SetText(QStringLiteral("select o.ID, o.CREATED, c.NAME\n"
                                  "from ORDERS o\n"
                                  "join CUSTOMER c on c.ID = o.CUSTOMER_ID\n"
                                  "where o.CREATED > current_date - 7\n"
                                  "order by o.CREATED desc;\n"));
    frame->SetStatusBar(bar);
    frame->SetCharset(ctUtf8);
    frame->smmEdit()->SetBookmark(1, 1);
    return window;
}

// Types one character so that the frame shows a modified text and a changed line.
void typeIntoFrame(QWidget* window)
{
    auto* frame = window->findChild<TBaseEditFrame*>();
    frame->smmEdit()->SetCaretPos(QPoint(34, 3));
    frame->smmEdit()->ReplaceSelText(QStringLiteral("0"));
    // Moving the caret can scroll the text sideways; this brings the first column back into view.
    frame->smmEdit()->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 0L);
}

// A script with one statement selected, ready for Format SQL.
QWidget* frameForFormat()
{
    auto* frame = new TBaseEditFrame;
    frame->resize(900, 380);
    frame->SetEditorProperties(gallerySettings());
    frame->AfterConstruction();
    // The analyzer is told the server type before the text arrives, so the script is parsed by
    // that server's rules.
    frame->smmEdit()->SyntAnalyzer()->SetServerType(TServerTypes::sqlFirebird21);
    frame->SetText(QStringLiteral("-- orders of the last week\n"
                                  "set term ^ ;\n"
                                  "    select o.ID, c.NAME from ORDERS o join CUSTOMER c on c.ID = o.CUSTOMER_ID "
                                  "where o.CREATED > current_date - 7 and c.NAME like 'A%' order by 2^\n"
                                  "commit^\n"));
    frame->smmEdit()->SetBookmark(1, 3);
    return frame;
}

void selectStatement(QWidget* window)
{
    auto* memo = static_cast<TBaseEditFrame*>(window)->smmEdit();
    // Starts at column 4 to skip the indent. The line length includes the line end, so taking off
    // 2 leaves out both that and the ^ terminator.
    memo->setSelection(2, 4, 2, memo->lineLength(2) - 2);
    memo->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 0L);
}

void formatSelection(QWidget* window)
{
    selectStatement(window);
    auto* memo = static_cast<TBaseEditFrame*>(window)->smmEdit();
    // Works on the selection just made, so the before and after pages differ by this one command.
    memo->ExecCommand(1008);
    memo->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 0L);
}

QWidget* findDialog()
{
    // The dialog receives nothing through its constructor, so the shared search settings are
    // filled in before it is created. The replace dialog works the same way.
    FindInfo().FindText = QStringLiteral("CUSTOMER_ID");
    FindInfo().Options = TSearchInfo::soCaseSensitive;
    return new TfmBaseFindText;
}

QWidget* replaceDialog()
{
    ReplaceInfo().FindText = QStringLiteral("ORDERS");
    ReplaceInfo().ReplaceText = QStringLiteral("SALES_ORDERS");
    ReplaceInfo().SelectedOnly = 1;
    ReplaceInfo().Options = TSearchInfo::soRegularExpression | TSearchInfo::soPrompt;
    return new TfmBaseReplaceText;
}

QWidget* codePageDialog()
{
    // QBuffer keeps a pointer to the byte array and the dialog gets a pointer to the buffer, so
    // both are static to outlive the dialog.
    static QByteArray script("-- \xCE\xF2\xF7\xE5\xF2 \xEF\xEE \xE7\xE0\xEA\xE0\xE7\xE0\xEC\n"
                             "select \xD4\xC8\xCE, \xC0\xC4\xD0\xC5\xD1 from \xCA\xCB\xC8\xC5\xCD\xD2\xDB;\n");
    static QBuffer stream(&script);
    // The buffer is still open if the page is built again, and opening it twice would fail.
    if (!stream.isOpen())
        stream.open(QIODevice::ReadOnly);
    auto* dialog = new TfmBaseSelectCodePage;
    dialog->SetStream(&stream);
    // Matches the whole caption, ignoring case. If the list has no such entry, the dialog keeps
    // its initial choice.
    const auto items = dialog->lbEncodings->findItems(GetCharsetTypeCaption(ctCp1251), Qt::MatchFixedString);
    if (!items.isEmpty())
        dialog->lbEncodings->setCurrentItem(items.front());
    return dialog;
}

// A frame that knows one routine's signatures.
class THintFrame : public TBaseEditFrame {
public:
    using TBaseEditFrame::TBaseEditFrame;

protected:
    // Answers for one routine in any letter case, so SUBSTRING matches too. For other names it
    // returns false and leaves signatures alone.
    bool GetParameterHint(const QString& routine, QStringList& signatures) override
    {
        if (routine.compare(QLatin1String("substring"), Qt::CaseInsensitive) != 0)
            return false;
        signatures = {QStringLiteral("VALUE : VARCHAR(32765), START : INTEGER, LENGTH : INTEGER")};
        return true;
    }
};

QWidget* frameForPopups()
{
    auto* frame = new THintFrame;
    frame->resize(620, 300);
    frame->SetEditorProperties(gallerySettings());
    frame->AfterConstruction();
    frame->SetText(QStringLiteral("select substring(c.NAME, 1, 20)\n"
                                  "from CUSTOMER c\n"
                                  "where c.NAME like 'A%';\n"));
    return frame;
}

// A frame that offers tables, a view, a procedure and many keywords.
class TCompletionFrame : public THintFrame {
public:
    using THintFrame::THintFrame;

protected:
    // Each item is a kind followed by a space and the name, such as "table ORDERS". The keywords
    // get their prefix in the loop, which gives 5 objects and 38 keywords, 43 items in all.
    void GetCompletionItems(QStringList& items) override
    {
        items << QStringLiteral("table CUSTOMER") << QStringLiteral("table ORDERS")
              << QStringLiteral("table ORDER_LINES") << QStringLiteral("view ORDER_TOTALS")
              << QStringLiteral("procedure SHIP_ORDER");
        for (const char* word : {"ACTIVE", "ADD", "AFTER", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AVG",
                                 "BEFORE", "BEGIN", "BETWEEN", "BLOB", "BY", "CASE", "CAST", "CHAR", "CHECK",
                                 "COALESCE", "COMMIT", "COUNT", "CREATE", "CURRENT_DATE", "DATE", "DECLARE",
                                 "DEFAULT", "DELETE", "DESC", "DISTINCT", "DROP", "ELSE", "END", "EXISTS",
                                 "FIRST", "FROM", "GROUP", "HAVING"})
            items << QStringLiteral("keyword ") + QLatin1String(word);
    }
};

QWidget* frameForCompletion()
{
    auto* frame = new TCompletionFrame;
    frame->resize(620, 300);
    frame->SetEditorProperties(gallerySettings());
    frame->AfterConstruction();
    frame->SetText(QStringLiteral("select * from "));
    return frame;
}

void showCompletionList(QWidget* window)
{
    auto* frame = static_cast<TCompletionFrame*>(window);
    frame->smmEdit()->setFocus();
    // The caret goes behind the trailing space of "select * from ", at offset 14, so no word has
    // been started that could narrow the list.
    frame->smmEdit()->SetSelStart(frame->smmEdit()->TextLength());
    frame->smmEdit()->ExecCommand(1009);
}

void showParameterHint(QWidget* window)
{
    auto* frame = static_cast<THintFrame*>(window);
    frame->smmEdit()->setFocus();
    // Offset 27 is just after the second comma in substring(c.NAME, 1, 20), which puts the caret
    // in the third argument, LENGTH in the signature.
    frame->smmEdit()->SetSelStart(27);
    frame->ShowParameterHint();
}

void showSelectCharacter(QWidget* window)
{
    // The cast holds only for windows made by frameForPopups or a class derived from THintFrame.
    auto* frame = static_cast<THintFrame*>(window);
    frame->smmEdit()->setFocus();
    // The first two lines take 32 and 16 characters with their line ends, so the third starts at
    // 48 and offset 62 lies within it.
    frame->smmEdit()->SetSelStart(62);
    frame->ShowSelectCharacter();
    const QPoint cell = frame->SelectCharacterPopup()->CellOf(QChar(0xE9));
    // CellOf returns the column in x and the row in y, while setCurrentCell takes the row first,
    // hence the swapped order.
    frame->SelectCharacterPopup()->Grid()->setCurrentCell(cell.y(), cell.x());
}

} // namespace

HARLOCK_GALLERY_PAGE("SQLEditFrame", "status-panels", frameWithPanels, typeIntoFrame);
HARLOCK_GALLERY_PAGE("SQLEditFrame", "format-selection-before", frameForFormat, selectStatement);
HARLOCK_GALLERY_PAGE("SQLEditFrame", "format-selection-after", frameForFormat, formatSelection);
HARLOCK_GALLERY_PAGE("SQLEditFrame", "completion-list", frameForCompletion, showCompletionList);
HARLOCK_GALLERY_PAGE("SQLEditFrame", "parameter-hint", frameForPopups, showParameterHint);
HARLOCK_GALLERY_PAGE("SQLEditFrame", "select-character", frameForPopups, showSelectCharacter);
HARLOCK_GALLERY_PAGE("FindText", "case-sensitive", findDialog);
HARLOCK_GALLERY_PAGE("ReplaceText", "selected-text", replaceDialog);
HARLOCK_GALLERY_PAGE("SelectCodePage", "cp1251-preview", codePageDialog);
