/*
 * Maps destination fields to fixed-width spans of a text file's lines. The field list holds the
 * mapping itself, with the start in column 1 and the width in column 2 as text, and the viewer
 * shows the bounds as separators. Control runs both ways: focusing a field selects its span in the
 * viewer, while a selection there writes to the focused field and a removed or moved separator
 * updates the fields it bounds. BuildMap and ApplyMapLine turn the two columns into map lines and
 * back.
 */
#include "dataio/import/ImportTXTPage.h"

#include "dataio/controls/Sorrel3TXTViewer.h"
#include "dataio/import/CustomImportParts.h"
#include "dataio/import/ImportEngine.h"
#include "foundation/locale/LanguageSource.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace harlock {

using namespace importparts;

namespace {

// "p;s" with a trailing ";" allowed.
bool ParsePosition(const QString& value, int& p, int& s)
{
    // "5;10" and "5;10;" both give 5 and 10, while "5", "5;x" and "5;-1" fail. p and s are written
    // only on success, so a caller's values survive a bad text.
    QString text = value.trimmed();
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    const QStringList parts = text.split(QLatin1Char(';'));
    if (parts.size() != 2)
        return false;
    bool okP = false, okS = false;
    const int pp = parts[0].trimmed().toInt(&okP);
    const int ss = parts[1].trimmed().toInt(&okS);
    if (!okP || !okS || pp < 0 || ss < 0)
        return false;
    p = pp;
    s = ss;
    return true;
}

// The position and size of a field row; false when either is not a number.
bool SpanOf(const TcxTreeListNode* node, int& p, int& s)
{
    return IsInteger(node->Texts(1), &p) && IsInteger(node->Texts(2), &s);
}

// Blank texts and not zeros mark a field without a span, because 0 is a valid start and the list's
// delegate tests for empty texts.
void ClearSpan(TcxTreeListNode* node)
{
    node->SetTexts(1, {});
    node->SetTexts(2, {});
}

} // namespace

TImportTXTPage::TImportTXTPage(QWidget* parent) : TImportTextPage(parent)
{
    setObjectName(QStringLiteral("tsTXTOptions"));
    const TMappingSides sides = NewMappingSplitter(this);
    QWidget* left = sides.Left;
    left->setMinimumWidth(240);
    tlTXTFields = NewFieldList(
        left, "tlTXTFields", {Loc("sFields", "Fields"), QStringLiteral("P"), QStringLiteral("S")});
    tlTXTFields->setItemDelegate(
        new TMappedFieldDelegate(tlTXTFields, [this](const QModelIndex& index) {
            // A field is drawn as mapped when both columns have text and ShowsMapped, if set,
            // agrees. This is looser than FieldMapped, which also wants a width above 0.
            return (!ShowsMapped || ShowsMapped()) &&
                   !index.siblingAtColumn(1).data().toString().isEmpty() &&
                   !index.siblingAtColumn(2).data().toString().isEmpty();
        }));
    sides.LeftLayout->addWidget(tlTXTFields, 1);
    auto* hint = new QLabel(
        Loc("sTXTViewerHint",
             "Select the target field in the list, and then double-click in the text viewer area "
             "to add separators, delimiting the source column bounds. Click between the separators "
             "to assign the correspondence. Proceed to the next field when done. "),
        left);
    hint->setWordWrap(true);
    sides.LeftLayout->addWidget(hint);
    AddButtonRow(left, sides.LeftLayout,
                 {{&buTXTFill, "buTXTFill", Loc("sTXTFill", "&Fill")},
                  {&buTXTClearAll, "buTXTClearAll", Loc("sTXTClearAll", "&Clear all")}});
    QWidget* right = sides.Right;
    edTXTSkipLines =
        AddSkipAndCharsetRow(right, sides.RightLayout, Loc("sSkipLines", "Skip Lines"),
                             "edTXTSkipLines", "cbTxtCharset", cbTxtCharset);
    TXTViewer = new TSorrel3TXTViewer(right);
    sides.RightLayout->addWidget(TXTViewer, 1);
    tlTXTFields->Columns(0)->SetWidth(120);
    tlTXTFields->Columns(1)->SetWidth(44);

    tlTXTFields->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode*) {
        ShowFocusedField();
    };
    TXTViewer->OnSelectionChanged = [this] { SelectionChanged(); };
    TXTViewer->OnSeparatorRemoved = [this](int p) { SeparatorRemoved(p); };
    // A dropped separator is treated like a removed one: the fields it bounded lose their spans.
    TXTViewer->OnSeparatorDropped = [this](int p) { SeparatorRemoved(p); };
    TXTViewer->OnSeparatorMoved = [this](int from, int to) { SeparatorMoved(from, to); };
    connect(buTXTFill, &QPushButton::clicked, this, &TImportTXTPage::Fill);
    connect(buTXTClearAll, &QPushButton::clicked, this, &TImportTXTPage::ClearAll);
    UseControls(tlTXTFields, edTXTSkipLines, cbTxtCharset);
}

void TImportTXTPage::FillFields(const QStringList& fields)
{
    FillFieldList(tlTXTFields, fields);
}

bool TImportTXTPage::FieldMapped(const TcxTreeListNode* node) const
{
    int size = 0;
    // A width of 0 covers no text, so such a field counts as unmapped and BuildMap leaves it out.
    return IsInteger(node->Texts(2), &size) && size > 0;
}

void TImportTXTPage::BuildMap(QStringList& map) const
{
    for (int i = 0; i < tlTXTFields->Count(); ++i) {
        const TcxTreeListNode* node = tlTXTFields->Items(i);
        // A field NAME that starts at 0 and is 10 wide gives "NAME=0;10", the form ParsePosition
        // reads.
        if (FieldMapped(node))
            map << QStringLiteral("%1=%2;%3").arg(node->Texts(0), node->Texts(1), node->Texts(2));
    }
}

bool TImportTXTPage::ApplyMapLine(const QString& name, const QString& value)
{
    TcxTreeListNode* node = FindField(tlTXTFields, name);
    if (!node)
        return false;
    int p = 0, s = 0;
    // A value that does not parse leaves the field's span as it was, and the answer is still true,
    // since it only tells whether the field exists.
    if (ParsePosition(value, p, s)) {
        node->SetTexts(1, QString::number(p));
        node->SetTexts(2, QString::number(s));
        // Both ends get a separator: "5;10" puts them at 5 and 15.
        TXTViewer->AddSeparator(p);
        TXTViewer->AddSeparator(p + s);
    }
    return true;
}

void TImportTXTPage::ShowFocusedField()
{
    TcxTreeListNode* node = tlTXTFields->FocusedNode();
    int p = 0, s = 0;
    // The viewer takes a start and an end, while the list holds a start and a width.
    if (node && SpanOf(node, p, s))
        TXTViewer->SelectSpan(p, p + s);
    else
        TXTViewer->ClearSelection();
}

// Lays the fields end to end, each starting where the one before it ends, with the width
// ImportAutoWidth finds in the loaded lines. Widths of 10 and 5 give the spans 0;10 and 10;5 and
// separators at 0, 10 and 15. Without lines there is nothing to measure, and the present mapping
// is kept.
void TImportTXTPage::Fill()
{
    const QStringList& lines = TXTViewer->Lines();
    if (lines.isEmpty())
        return;
    ClearAll();
    int p = 0;
    int s = 0;
    for (int i = 0; i < tlTXTFields->Count(); ++i) {
        p = i == 0 ? 0 : p + s;
        TXTViewer->AddSeparator(p);
        s = ImportAutoWidth(lines, p + 1);
        TXTViewer->AddSeparator(p + s);
        tlTXTFields->Items(i)->SetTexts(1, QString::number(p));
        tlTXTFields->Items(i)->SetTexts(2, QString::number(s));
    }
    // The spans were changed without a change of focus, so the viewer has to be told to select the
    // new one.
    ShowFocusedField();
}

void TImportTXTPage::ClearAll()
{
    for (int i = 0; i < tlTXTFields->Count(); ++i)
        ClearSpan(tlTXTFields->Items(i));
    ShowFocusedField();
}

void TImportTXTPage::SelectionChanged()
{
    TcxTreeListNode* node = tlTXTFields->FocusedNode();
    if (!node)
        return;
    // A negative start means that nothing is selected, so the focused field loses its span.
    if (TXTViewer->SelStart() < 0) {
        ClearSpan(node);
    } else {
        node->SetTexts(1, QString::number(TXTViewer->SelStart()));
        node->SetTexts(2, QString::number(TXTViewer->SelWidth()));
    }
}

void TImportTXTPage::SeparatorRemoved(int position)
{
    for (int i = 0; i < tlTXTFields->Count(); ++i) {
        TcxTreeListNode* node = tlTXTFields->Items(i);
        int p = 0, s = 0;
        // A separator can be the end of one field and the start of the next, so the loop goes
        // through all fields: removing 10 clears both 0;10 and 10;5.
        if (SpanOf(node, p, s) && (p == position || p + s == position))
            ClearSpan(node);
    }
}

void TImportTXTPage::SeparatorMoved(int from, int to)
{
    for (int i = 0; i < tlTXTFields->Count(); ++i) {
        TcxTreeListNode* node = tlTXTFields->Items(i);
        int p = 0, s = 0;
        if (!SpanOf(node, p, s))
            continue;
        // A field that ends at the moved separator gets a new width: 0;10 becomes 0;12 when 10
        // moves to 12.
        if (p == from)
            node->SetTexts(1, QString::number(to));
        else if (p + s == from)
            node->SetTexts(2, QString::number(to - p));
    }
}

} // namespace harlock
