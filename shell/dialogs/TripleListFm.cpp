/*
 * Pairs destination rows with source rows by moving them between three lists. Making a pair takes
 * the row out of the destination list and adds it to the map, while the source row stays and can
 * be used again; removing or clearing pairs turns map rows back into destination rows. The initial
 * position travels with the row through each of these moves. The buttons trigger actions, and the
 * methods that change rows end with UpdateActions so that the enabled states follow. Filling
 * either the destination or the source list first dissolves the existing pairs.
 */
#include "shell/dialogs/TripleListFm.h"

#include "widgets/core/Actions.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

namespace harlock {

namespace {

// Kept in column 0, in the range Qt leaves to applications from Qt::UserRole upwards.
constexpr int PositionRole = Qt::UserRole + 41;

TcxTreeListNode* AddRow(TcxTreeList* list, const QStringList& texts, int image, int position)
{
    TcxTreeListNode* node = list->Add();
    for (int i = 0; i < texts.size(); ++i)
        node->SetTexts(i, texts[i]);
    node->SetImageIndex(image);
    // The same image for both states keeps the icon unchanged when the row is selected.
    node->SetSelectedIndex(image);
    node->setData(0, PositionRole, position);
    return node;
}

// Selected rows show the highlight while their list has the focus, the inactive-border
// colour otherwise; the text stays in the window-text colour.
void StyleList(TcxTreeList* list)
{
    QPalette palette = list->palette();
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0xB4, 0xB4, 0xB4));
    // Both groups get the same text and background colours, which leaves the highlight as the
    // difference between them.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::HighlightedText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Base, palette.color(QPalette::Active, QPalette::Base));
    }
    list->setPalette(palette);
}

} // namespace

TfrTripleList::TfrTripleList(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("frTripleList"));
    resize(500, 307);
    auto makeList = [this](const QString& name, const QStringList& captions) {
        auto* list = new TcxTreeList(this, name);
        for (int i = 0; i < captions.size(); ++i)
            list->CreateColumn(captions[i], name + QStringLiteral("Column%1").arg(i + 1));
        list->SetShowHeader(true);
        list->setRootIsDecorated(false);
        list->header()->setStretchLastSection(true);
        StyleList(list);
        return list;
    };
    tlDestination = makeList(QStringLiteral("tlDestination"), {QStringLiteral("Destination Fields")});
    tlSource = makeList(QStringLiteral("tlSource"), {QStringLiteral("Source Fields")});
    tlMap = makeList(QStringLiteral("tlMap"),
                     {QStringLiteral("Destination Fields"), QString(), QStringLiteral("Source Fields")});
    tlMap->Columns(1)->SetWidth(24);

    alTriple = new TActionList(this, QStringLiteral("alTriple"));
    aAdd = alTriple->Add(QStringLiteral("aAdd"), QStringLiteral("&Add"));
    aAutoFill = alTriple->Add(QStringLiteral("aAutoFill"), QStringLiteral("Auto &Fill"));
    aRemove = alTriple->Add(QStringLiteral("aRemove"), QStringLiteral("&Remove"));
    aClear = alTriple->Add(QStringLiteral("aClear"), QStringLiteral("&Clear"));
    aAdd->OnExecute = [this](TAction*) { AddPair(); };
    aRemove->OnExecute = [this](TAction*) { RemovePair(); };
    aClear->OnExecute = [this](TAction*) { ClearPairs(); };
    aAutoFill->OnExecute = [this](TAction*) { AutoFill(); };
    auto makeButton = [this](const QString& name, TAction* action) {
        auto* button = new QPushButton(action->text(), this);
        button->setObjectName(name);
        button->resize(ButtonWidth, ButtonHeight);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        // The button follows the action's enabled state through this signal, so the connection has
        // to exist before the first UpdateActions call below.
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        return button;
    };
    buAdd = makeButton(QStringLiteral("buAdd"), aAdd);
    buAutoFill = makeButton(QStringLiteral("buAutoFill"), aAutoFill);
    buRemove = makeButton(QStringLiteral("buRemove"), aRemove);
    buClear = makeButton(QStringLiteral("buClear"), aClear);
    for (TcxTreeList* list : {tlDestination, tlSource, tlMap})
        connect(list, &QTreeWidget::currentItemChanged, this, &TfrTripleList::UpdateActions);
    // Needs the lists and buttons created above. A resize event for a hidden widget waits until it
    // is shown, so the first layout is made here.
    Arrange();
    UpdateActions();
}

int TfrTripleList::RowPosition(const TcxTreeListNode* node)
{
    // Source rows also give -1, since FillList stores that for them.
    return node ? node->data(0, PositionRole).toInt() : -1;
}

void TfrTripleList::UpdateActions()
{
    // A pair needs a focused row on both sides.
    aAdd->setEnabled(tlDestination->FocusedNode() && tlSource->FocusedNode());
    aRemove->setEnabled(tlMap->FocusedNode() != nullptr);
    aClear->setEnabled(tlMap->Count() > 0);
    aAutoFill->setEnabled(true);
}

void TfrTripleList::SelectRow(TcxTreeList* list, int index)
{
    if (list->Count() == 0)
        return;
    // Clamping lets callers pass the index of a row they have just deleted: with three rows left,
    // index 3 selects row 2, the new last one.
    TcxTreeListNode* node = list->Items(std::clamp(index, 0, list->Count() - 1));
    list->ClearSelection();
    list->SetFocusedNode(node);
    node->SetSelected(true);
}

void TfrTripleList::FillList(TcxTreeList* list, const QStringList& names, int imageIndex, bool withPositions)
{
    // Must come before the list is emptied. For destinations, the rows returned from the map are
    // then cleared with the old ones; done later, they would be mixed into the new names.
    ClearPairs();
    list->BeginUpdate();
    list->Clear();
    for (int i = 0; i < names.size(); ++i)
        AddRow(list, {names[i]}, imageIndex, withPositions ? i : -1);
    list->EndUpdate();
    SelectRow(list, 0);
    UpdateActions();
}

void TfrTripleList::SetDestinations(const QStringList& names, int imageIndex)
{
    FillList(tlDestination, names, imageIndex, true);
}

void TfrTripleList::SetSources(const QStringList& names, int imageIndex)
{
    FillList(tlSource, names, imageIndex, false);
}

void TfrTripleList::SetSourcesArray(const std::vector<QString>& names, int imageIndex)
{
    SetSources(QStringList(names.begin(), names.end()), imageIndex);
}

void TfrTripleList::BeginUpdate()
{
    for (TcxTreeList* list : {tlDestination, tlSource, tlMap})
        list->BeginUpdate();
}

void TfrTripleList::EndUpdate()
{
    for (TcxTreeList* list : {tlDestination, tlSource, tlMap})
        list->EndUpdate();
}

void TfrTripleList::FocusDestinations()
{
    if (tlDestination->isEnabled() && tlDestination->isVisible())
        tlDestination->setFocus();
}

QList<QPair<QString, QString>> TfrTripleList::Pairs() const
{
    QList<QPair<QString, QString>> pairs;
    // Column 1 holds just the "=" sign, so the source text is in column 2.
    for (int i = 0; i < tlMap->Count(); ++i)
        pairs.append({tlMap->Items(i)->Texts(0), tlMap->Items(i)->Texts(2)});
    return pairs;
}

bool TfrTripleList::AddPairByName(const QString& destination, const QString& source)
{
    // The first matching row is taken. The source text is used as given, without looking it up in
    // the source list.
    for (int i = 0; i < tlDestination->Count(); ++i) {
        TcxTreeListNode* node = tlDestination->Items(i);
        if (node->Texts(0).compare(destination, Qt::CaseInsensitive) != 0)
            continue;
        AddRow(tlMap, {node->Texts(0), QStringLiteral("="), source}, node->ImageIndex(), RowPosition(node));
        // Deleting the node also takes it out of its list, so this follows the last use of the
        // node, and the loop ends here because the row indexes have shifted.
        delete node;
        UpdateActions();
        return true;
    }
    return false;
}

void TfrTripleList::FocusFirstRows()
{
    SelectRow(tlMap, 0);
    SelectRow(tlDestination, 0);
    UpdateActions();
}

void TfrTripleList::AddPair()
{
    TcxTreeListNode* destination = tlDestination->FocusedNode();
    TcxTreeListNode* source = tlSource->FocusedNode();
    if (!destination || !source)
        return;
    TcxTreeListNode* pair = AddRow(tlMap, {destination->Texts(0), QStringLiteral("="), source->Texts(0)},
                                   destination->ImageIndex(), RowPosition(destination));
    tlMap->ClearSelection();
    tlMap->SetFocusedNode(pair);
    pair->SetSelected(true);
    // Read before the delete, as the next row moves up into this index: removing B from A, B, C
    // selects C, and removing C selects B through the clamp in SelectRow.
    const int at = destination->Index();
    const int sourceAt = source->Index();
    delete destination;
    SelectRow(tlDestination, at);
    // Moves on to the next source so that repeated adding walks both lists in step; on the last
    // source row the selection stays.
    if (sourceAt + 1 < tlSource->Count())
        SelectRow(tlSource, sourceAt + 1);
    if (tlDestination->Count() > 0)
        tlDestination->setFocus();
    else
        tlMap->setFocus();
    UpdateActions();
}

void TfrTripleList::RemovePair()
{
    TcxTreeListNode* pair = tlMap->FocusedNode();
    if (!pair)
        return;
    const int position = RowPosition(pair);
    // Before the row with the smallest initial position above the pair's own.
    int insertAt = tlDestination->Count();
    // -1 means no candidate yet. The full scan does not rely on the rows being sorted: for a pair
    // with position 2 and rows at 0, 3 and 4, best ends as 3 and the row goes in at index 1. With
    // no higher position it goes to the end.
    int best = -1;
    for (int i = 0; i < tlDestination->Count(); ++i) {
        const int p = RowPosition(tlDestination->Items(i));
        if (p > position && (best < 0 || p < best)) {
            best = p;
            insertAt = i;
        }
    }
    auto* node = new TcxTreeListNode;
    tlDestination->insertTopLevelItem(insertAt, node);
    node->SetTexts(0, pair->Texts(0));
    node->SetImageIndex(pair->ImageIndex());
    node->SetSelectedIndex(pair->SelectedIndex());
    // Keeps the initial position with the row, so it can be paired and removed again.
    node->setData(0, PositionRole, position);
    SelectRow(tlDestination, insertAt);
    const int at = pair->Index();
    delete pair;
    SelectRow(tlMap, at);
    if (tlMap->Count() > 0)
        tlMap->setFocus();
    else
        tlDestination->setFocus();
    UpdateActions();
}

void TfrTripleList::ClearPairs()
{
    if (tlMap->Count() > 0) {
        QList<TcxTreeListNode*> pairs;
        for (int i = 0; i < tlMap->Count(); ++i)
            pairs.append(tlMap->Items(i));
        // The map holds pairs in the order they were made; sorting returns them in order of their
        // initial positions.
        std::stable_sort(pairs.begin(), pairs.end(), [](const TcxTreeListNode* a, const TcxTreeListNode* b) {
            return RowPosition(a) < RowPosition(b);
        });
        for (const TcxTreeListNode* pair : pairs)
            AddRow(tlDestination, {pair->Texts(0)}, pair->ImageIndex(), RowPosition(pair));
        // Deletes the pair nodes, so it has to follow the loop that copies from them.
        tlMap->Clear();
    }
    // Runs even when there were no pairs, so each call resets both selections and moves the focus
    // to the destinations.
    SelectRow(tlDestination, 0);
    SelectRow(tlSource, 0);
    tlDestination->setFocus();
    UpdateActions();
}

void TfrTripleList::AutoFill()
{
    // Returns the paired destinations first, so that they take part again.
    ClearPairs();
    const int n = std::min(tlDestination->Count(), tlSource->Count());
    tlMap->BeginUpdate();
    for (int i = 0; i < n; ++i) {
        const TcxTreeListNode* destination = tlDestination->Items(i);
        const TcxTreeListNode* source = tlSource->Items(i);
        AddRow(tlMap, {destination->Texts(0), QStringLiteral("="), source->Texts(0)}, source->ImageIndex(),
               RowPosition(destination));
    }
    tlMap->EndUpdate();
    // Deleting is left until the pairs are made, so that index i means the same row number in both
    // lists above. Taking row 0 away n times removes the first n rows: five destinations and three
    // sources give three pairs and leave two destinations.
    for (int i = 0; i < n; ++i)
        delete tlDestination->Items(0);
    SelectRow(tlMap, 0);
    tlMap->setFocus();
    UpdateActions();
}

void TfrTripleList::resizeEvent(QResizeEvent* event)
{
    TLocalizedFrame::resizeEvent(event);
    Arrange();
}

void TfrTripleList::Arrange()
{
    const int margin = 0;
    const int w = width();
    const int h = height();
    // At 500 by 307 the upper part is (307 - 8) / 2 = 149 high, the buttons start at x = 194, the
    // two lists are 186 wide, and the map starts at y = 157 with a height of 150. The lower limits
    // keep the sizes positive in a very small frame.
    const int topHeight = std::max(60, (h - ButtonGap) / 2);
    // The buttons centred over the map, stacked between the two lists.
    const int buttonsLeft = (w - ButtonWidth) / 2;
    // The stack is 4 * 25 + 3 * 8 = 124 high, so a height of 149 puts the first button at y = 12;
    // a lower frame starts it at 0.
    int y = std::max(0, (topHeight - (4 * ButtonHeight + 3 * ButtonGap)) / 2);
    for (QPushButton* button : {buAdd, buAutoFill, buRemove, buClear}) {
        button->setGeometry(buttonsLeft, y, ButtonWidth, ButtonHeight);
        y += ButtonHeight + ButtonGap;
    }
    const int listWidth = std::max(40, buttonsLeft - ButtonGap - margin);
    tlDestination->setGeometry(margin, 0, listWidth, topHeight);
    tlSource->setGeometry(w - margin - listWidth, 0, listWidth, topHeight);
    tlMap->setGeometry(margin, topHeight + ButtonGap, w - 2 * margin, std::max(40, h - topHeight - ButtonGap));
}

} // namespace harlock
