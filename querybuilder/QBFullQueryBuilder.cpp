// The multi-query builder: queries on pages, the query tree, the statement-kind selector and
// the settings every query shares.

#include "querybuilder/QBWindow.h"

#include "platform/db/DataSet.h"
#include "querybuilder/QBControls.h"
#include "querybuilder/QBCriterionPanel.h"
#include "querybuilder/QBDataPanel.h"
#include "querybuilder/QBDialogs.h"
#include "querybuilder/QBSelectPanel.h"
#include "sqlparse/qb/QBIBParser.h"
#include "settings/QBStyles.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"
#include "widgets/treelist/TreeList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

namespace {

// The first query's caption is the one union caption without a marker: AddQuery compares with it
// to decide whether a marker is appended.
const QString kFirstCaption = QStringLiteral("Query 1");
// The position of a text is used as the statement kind: ApplySelector switches on the index it
// finds here, so the order must stay that of the qsk constants, with Select first as the entry
// that is offered in all cases.
const QStringList kKindTexts = {QStringLiteral("Select"), QStringLiteral("Insert"), QStringLiteral("Update"),
                                QStringLiteral("Delete")};

// Positions in FImages. They hold only while the constructor adds the query picture first and the
// subquery picture second.
enum : int { kQueryImage = 0, kSubqueryImage = 1 };

// The two tree pictures: a query sheet, and a smaller sheet inside one for a subquery.
QImage QueryPicture(bool subquery)
{
    // The background colour the constructor names again when it adds the picture with AddMasked.
    // Both must stay the same, or the background would be drawn as part of the icon.
    const QColor mask(255, 0, 255);
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(mask);
    QPainter p(&image);
    p.setPen(QColor(0x40, 0x55, 0x80));
    p.setBrush(QColor(0xF4, 0xF7, 0xFC));
    p.drawRect(1, 2, 13, 11);
    p.fillRect(2, 3, 12, 3, QColor(0x6A, 0x8C, 0xC8));
    p.setPen(QColor(0x90, 0xA0, 0xB8));
    for (int y = 8; y < 13; y += 2)
        p.drawLine(3, y, 12, y);
    // The smaller sheet is painted last, so it covers the lower right corner of the query sheet
    // and its text lines.
    if (subquery) {
        p.setPen(QColor(0x80, 0x50, 0x10));
        p.setBrush(QColor(0xFF, 0xD8, 0x70));
        p.drawRect(7, 8, 8, 7);
    }
    return image;
}

// The caption before its union marker.
QString CutUnion(const QString& caption)
{
    // The search text stops before the closing bracket so that it matches both markers: "Query 2
    // [union]" and "Query 2 [union all]" both give "Query 2". A caption without a marker comes
    // back whole.
    const qsizetype at = caption.indexOf(QLatin1String(" [union"));
    return at < 0 ? caption : caption.left(at);
}

// Other code reads these texts back: CutUnion looks for " [union", Renumber for " [" and the tree
// menu for "[union all]". A changed marker has to be changed there too.
QString UnionMarker(bool all)
{
    return all ? QStringLiteral(" [union all]") : QStringLiteral(" [union]");
}

// A null node gives an empty text, so callers may pass the focused node or a parent without
// testing it first.
QString NodeText(const TcxTreeListNode* node)
{
    return node ? node->Texts(0) : QString();
}

} // namespace

// The owner of one query's parser inside the builder.
class TFullQueryBuilder::TQueryOwner : public TQBParserOwner {
public:
    // Both pointers are borrowed. NewItem creates this object beside its query, and RemoveItem
    // takes it away from the parser before the item that holds it is destroyed.
    TQueryOwner(TFullQueryBuilder* builder, TCustomQueryBuilder* query) : FBuilder(builder), FQuery(query) {}

    bool OnlySelect() const override { return FBuilder->FOnlySelect; }
    bool HasFullBuilder() const override { return true; }
    // The template parser, which holds the settings shared by the queries, stands for the whole
    // builder here.
    TQBSelectParser* FullParser() override { return FBuilder->FTemplate.get(); }
    TQBQueryTab AddSubQuery(bool, const QString&, const QString&) override
    {
        // AddQuery(false) hangs the new query under the focused tree node, so the query that asks
        // has to be focused first. Otherwise the subquery would land under whichever query the
        // user last looked at.
        FBuilder->ShowQuery(FQuery->Caption);
        return Tab(FBuilder->AddQuery(false));
    }
    // A derived table always belongs to the query whose FROM clause holds it.
    TQBQueryTab AddDerivedTable(bool, const QString& alias, const QString&) override
    {
        FBuilder->ShowQuery(FQuery->Caption);
        // The alias becomes the caption of the new query. When the tree already has that caption,
        // nothing is added and the caller gets an empty tab.
        return Tab(FBuilder->AddFromSubquery(false, false, alias, QString()));
    }
    TQBQueryTab AddUnionMember(bool unionAll) override
    {
        // AddQuery marks the member by UnionAllByDefault, which can differ from what the caller
        // asks for. The toggle then corrects both the flag and the caption marker, for example
        // "Query 2 [union]" to "Query 2 [union all]".
        TCustomQueryBuilder* member = FBuilder->AddQuery(true);
        if (member && member->UnionAll != unionAll)
            FBuilder->ToggleUnionAll(FBuilder->FindNode(member->Caption), unionAll);
        return Tab(member);
    }
    void SetQueryText(const TQBQueryTab& tab, const QString& text) override
    {
        // The query is looked up by its parser on each call, so a tab whose parser belongs to no
        // query of the builder is ignored.
        if (TCustomQueryBuilder* query = Find(tab))
            query->SetSQL(text);
    }
    void SetQueryAlias(const TQBQueryTab& tab, const QString& alias) override
    {
        // Only the alias changes here; the tree and page captions stay. ShowQuery therefore also
        // searches the aliases of derived tables.
        if (TCustomQueryBuilder* query = Find(tab))
            query->Alias = alias;
    }
    void SelectQueryTab(const QString& caption) override { FBuilder->ShowQuery(caption); }
    int QueryCount() const override { return FBuilder->QueryCount(); }
    bool IsMainQuery(const TQBSelectParser* parser) const override
    {
        // With no query in the list any parser counts as the main one. This covers the first
        // query, whose parser gets its owner in NewItem before the item is put in the list.
        return FBuilder->QueryCount() == 0 || FBuilder->Query(0)->Parser() == parser;
    }
    QStringList QueryAliases() const override
    {
        // One entry per query in list order, with the main query first. Queries without an alias
        // contribute an empty string, so positions match the query indexes.
        QStringList aliases;
        for (const auto& item : FBuilder->FQueries)
            aliases << item->Control->Alias;
        return aliases;
    }
    void ListAllColumnNames(QStringList& names) const override { names = FQuery->DiagramColumnNames(); }

private:
    static TQBQueryTab Tab(TCustomQueryBuilder* query)
    {
        // A query that could not be added turns into a default tab instead of a null dereference.
        return query ? TQBQueryTab{query->Parser(), query->Caption} : TQBQueryTab();
    }
    TCustomQueryBuilder* Find(const TQBQueryTab& tab) const
    {
        for (const auto& item : FBuilder->FQueries)
            if (item->Control->Parser() == tab.Parser)
                return item->Control;
        return nullptr;
    }

    TFullQueryBuilder* FBuilder;
    TCustomQueryBuilder* FQuery;
};

// Members are initialized in the order the class declares them, so FFactory has to be declared
// before FTemplate, which is made by calling it. Without a factory the parsers are
// TQBIBSelectParser objects.
TFullQueryBuilder::TFullQueryBuilder(QWidget* parent, TParserFactory factory, TQueryFactory queryFactory)
    : QWidget(parent),
      FFactory(factory ? std::move(factory)
                       : TParserFactory([] { return std::make_unique<TQBIBSelectParser>(); })),
      FQueryFactory(std::move(queryFactory)), FTemplate(FFactory())
{
    resize(500, 300);
    // The template's script format is the one callers edit through ScriptFormat(). A change to it
    // is passed to the queries that exist now; later ones receive it in HandDown.
    FTemplate->ScriptFormat->OnChange = [this](QObject*) {
        for (const auto& item : FQueries)
            item->Control->Parser()->SetScriptFormat(FTemplate->ScriptFormat);
    };
    // The style and the palette are the builder's children; their owner only names them.
    FStyle = new TQBStyle(this);
    FStyle->setParent(this);
    FStyle->OnStyleChanged = [this](TQBStyle::TQBStyleProperty which) {
        if (which == TQBStyle::qspOldStyleLook)
            UpdateTreeVisibility();
    };
    // Every query paints with the builder's colours and look.
    FStyle->OnChange = [this](QObject*) {
        for (const auto& item : FQueries)
            item->Control->SetStyle(FStyle);
    };
    FPalette = new TQBPalette(this);
    FPalette->setParent(this);
    FPalette->OnChange = [this](QObject*) {
        for (const auto& item : FQueries)
            item->Control->SetPalette(FPalette);
    };
    FImages = new TImageList(this, QSize(16, 16), QStringLiteral("QueryImages"));
    // The order of these two calls fixes the image indexes kQueryImage and kSubqueryImage.
    FImages->AddMasked(QueryPicture(false), QColor(255, 0, 255));
    FImages->AddMasked(QueryPicture(true), QColor(255, 0, 255));

    auto* layout = Unpadded(new QVBoxLayout(this));
    layout->setSpacing(0);
    FTopStrip = new QWidget(this);
    FTopStrip->setFixedHeight(21);
    auto* strip = Unpadded(new QHBoxLayout(FTopStrip));
    FSelector = new TQBComboBox(FTopStrip, QStringLiteral("StatementKind"));
    FSelector->SetItems({kKindTexts[0]});
    strip->addWidget(FSelector);
    layout->addWidget(FTopStrip);
    // The activated signal comes from a choice by the user and not from setCurrentIndex. Code that
    // changes the index itself must call ApplySelector when the statement should follow.
    connect(FSelector, qOverload<int>(&QComboBox::activated), this, [this](int) { ApplySelector(); });

    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setHandleWidth(6);
    FSplitter->setChildrenCollapsible(false);
    layout->addWidget(FSplitter, 1);
    FLeftPanel = new QWidget(FSplitter);
    auto* left = Unpadded(new QVBoxLayout(FLeftPanel));
    FTree = new TcxTreeList(FLeftPanel, QStringLiteral("QueryTree"));
    FTree->CreateColumn();
    FTree->SetShowHeader(false);
    // Whole captions, with a scroll bar when the panel is narrower.
    FTree->header()->setStretchLastSection(false);
    FTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    FTree->SetImages(FImages);
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    left->addWidget(FTree);
    FPages = new TQBPageControl(FSplitter, QStringLiteral("QueryPageCtrl"));
    FPages->SetImages(FImages);
    FSplitter->addWidget(FLeftPanel);
    FSplitter->addWidget(FPages);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setSizes({150, 344});
    FTreeMenu = new QMenu(this);

    // The tree and the pages drive each other through these two handlers. The loop ends because
    // TreeSelectionChanged leaves a page alone that is already active, and PageChanged returns
    // when the focused node already has the page's caption.
    FTree->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode*) { TreeSelectionChanged(); };
    FPages->OnChange = [this](TPageControl*) { PageChanged(); };
    connect(FTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A click on a node focuses it first, so that the menu's commands work on the node under
        // the mouse. A click on empty space keeps the focused node and shows its menu.
        auto* node = static_cast<TcxTreeListNode*>(FTree->itemAt(pos));
        if (node)
            FTree->SetFocusedNode(node);
        if (QMenu* menu = BuildTreeMenu(FTree->FocusedNode()); !menu->isEmpty())
            menu->popup(FTree->viewport()->mapToGlobal(pos));
    });

    // The first query is added after the handlers are set and the widgets exist, since adding it
    // focuses its node and thereby activates its page. From here on the builder has at least one
    // query until it is destroyed.
    AddQuery(true);
    FSelector->setCurrentIndex(0);
    UpdateTreeVisibility();
}

TFullQueryBuilder::~TFullQueryBuilder()
{
    // The layout is saved while the queries and their widgets still exist.
    SaveStoredLayout();
    // The tree and the pages outlive the queries; they tell nobody of their last changes.
    FTree->OnFocusedNodeChanged = nullptr;
    FPages->OnChange = nullptr;
    // Each parser is marked as released before the first query is destroyed, so the mark is
    // already set on the others while one of them goes.
    for (const auto& item : FQueries)
        item->Control->Parser()->Released = true;
    while (!FQueries.empty())
        RemoveItem(FQueries.back()->Control);
}

TCustomQueryBuilder* TFullQueryBuilder::Query(int index) const
{
    // An index out of range gives null, also while the list is still empty. QueryTablesChanged
    // relies on this when it compares with Query(0).
    return index >= 0 && index < QueryCount() ? FQueries[size_t(index)]->Control : nullptr;
}

// Captions are the key that ties a query, its page and its tree node together; there is no pointer
// from node to query. They must therefore be unique without regard to case, and a caption must
// change in all three places at once, as SetCaption does.
TCustomQueryBuilder* TFullQueryBuilder::FindByCaption(const QString& caption) const
{
    for (const auto& item : FQueries)
        if (item->Control->Caption.compare(caption, Qt::CaseInsensitive) == 0)
            return item->Control;
    return nullptr;
}

TcxTreeListNode* TFullQueryBuilder::FindNode(const QString& caption) const
{
    // The iterator visits the nodes of all levels, so a caption is taken even when it belongs to a
    // nested subquery.
    for (QTreeWidgetItemIterator it(FTree); *it; ++it)
        if ((*it)->text(0).compare(caption, Qt::CaseInsensitive) == 0)
            return static_cast<TcxTreeListNode*>(*it);
    return nullptr;
}

TFullQueryBuilder::TItem* TFullQueryBuilder::ItemOf(const TCustomQueryBuilder* query) const
{
    for (const auto& item : FQueries)
        if (item->Control == query)
            return item.get();
    return nullptr;
}

TFullQueryBuilder::TItem* TFullQueryBuilder::ItemOf(const TcxTreeListNode* node) const
{
    // Goes from the node's text to the query of that caption. A node whose text is not set yet, or
    // whose query has been removed, gives null.
    return node ? ItemOf(FindByCaption(NodeText(node))) : nullptr;
}

int TFullQueryBuilder::StatementKind() const
{
    // The first query decides the kind of the whole statement; the others are its unions and
    // subqueries. Without queries it is a SELECT.
    return FQueries.empty() ? int(qskSelect) : int(FQueries.front()->Control->Parser()->StatementKind);
}

TCustomQueryBuilder* TFullQueryBuilder::ActiveQuery() const
{
    TItem* item = ItemOf(FTree->FocusedNode());
    return item ? item->Control : nullptr;
}

bool TFullQueryBuilder::ParsedOK() const
{
    return FTemplate->ParsedOK;
}

// ---------------------------------------------------------------------------
// Adding and deleting

TCustomQueryBuilder* TFullQueryBuilder::CreateQueryBuilder(QWidget* owner)
{
    if (FQueryFactory)
        return FQueryFactory(owner);
    return new TCustomQueryBuilder(owner, FFactory());
}

// Keeps a free caption and otherwise counts its last number up until one is free: "Query 1.2"
// becomes "Query 1.3", or "Query 1.4" when that is taken too. A caption that does not end in a
// number after its last dot gets one appended, starting at 2, so "Orders" becomes "Orders.2".
QString TFullQueryBuilder::UniqueCaption(const QString& caption) const
{
    if (!FindNode(caption))
        return caption;
    const qsizetype dot = caption.lastIndexOf(u'.');
    const QString head = caption.left(dot + 1);
    bool number = false;
    int n = caption.mid(dot + 1).toInt(&number);
    if (!number)
        n = 1;
    QString next;
    do
        next = (number ? head : caption + u'.') + QString::number(++n);
    while (FindNode(next));
    return next;
}

QString TFullQueryBuilder::NextChildCaption(TcxTreeListNode* parent) const
{
    // The union marker of the parent is left out, so the first child of "Query 2 [union]" is
    // "Query 2.1".
    const QString base = CutUnion(NodeText(parent)).trimmed();
    if (parent->Count() == 0)
        return UniqueCaption(base + QStringLiteral(".1"));
    const QString last = NodeText(parent->Items(parent->Count() - 1));
    const qsizetype dot = last.lastIndexOf(u'.');
    bool number = false;
    // Counts on from the last child, so after "Query 1.3" comes "Query 1.4". If the last of two
    // children is named "Orders", there is no number and the next caption is "Query 1.3", from the
    // number of children plus one.
    const int n = dot >= 0 ? last.mid(dot + 1).toInt(&number) : 0;
    // A last subquery named by its alias has no number to count on: count the children.
    if (!number || !last.startsWith(base + u'.', Qt::CaseInsensitive))
        return UniqueCaption(base + u'.' + QString::number(parent->Count() + 1));
    return UniqueCaption(last.left(dot + 1) + QString::number(n + 1));
}

// Builds the page, the query on it and the owner of its parser, then applies the shared settings.
// The caption must already be unique. The reference stays valid when the list grows, because the
// list holds pointers to the items.
TFullQueryBuilder::TItem& TFullQueryBuilder::NewItem(const QString& caption)
{
    auto item = std::make_unique<TItem>();
    item->Sheet = new TTabSheet(FPages, QStringLiteral("QuerySheet%1").arg(FQueries.size() + 1), caption);
    auto* layout = Unpadded(new QVBoxLayout(item->Sheet));
    item->Control = CreateQueryBuilder(item->Sheet);
    layout->addWidget(item->Control);
    item->Control->Caption = caption;
    item->Owner = std::make_unique<TQueryOwner>(this, item->Control);
    // The owner is set before HandDown so that the parser can already reach the builder while its
    // settings are applied.
    item->Control->Parser()->SetQueryOwner(item->Owner.get());
    HandDown(item->Control);
    WireSubqueryCommands(item->Control);
    FQueries.push_back(std::move(item));
    return *FQueries.back();
}

void TFullQueryBuilder::WireSubqueryCommands(TCustomQueryBuilder* query)
{
    // Subqueries of conditions and source queries of INSERT are queries of this builder.
    auto captionOf = [this](TQBSelectParser* parser) {
        for (const auto& item : FQueries)
            if (item->Control->Parser() == parser)
                return item->Control->Caption;
        return QString();
    };
    // The new query becomes a child of the query whose panel asked, because showing that query
    // focuses its node first. The panel gets the parser of the new query, by which the other two
    // commands find it again.
    auto add = [this, query]() -> TQBSelectParser* {
        ShowQuery(query->Caption);
        TCustomQueryBuilder* added = AddQuery(false);
        return added ? added->Parser() : nullptr;
    };
    // The caption is looked up at the moment of the call, since Renumber may have changed it since
    // the query was added. A parser that is not in the list gives an empty caption and nothing is
    // deleted.
    auto remove = [this, captionOf](TQBSelectParser* parser) {
        const QString caption = captionOf(parser);
        if (!caption.isEmpty())
            DeleteQuery(caption);
    };
    auto show = [this, captionOf](TQBSelectParser* parser) {
        const QString caption = captionOf(parser);
        if (!caption.isEmpty())
            ShowQuery(caption);
    };
    query->WherePanel()->OnAddQuery = add;
    query->WherePanel()->OnDeleteQuery = remove;
    query->WherePanel()->OnShowQuery = show;
    query->DataPanel()->OnAddQuery = add;
    query->DataPanel()->OnDeleteQuery = remove;
    query->DataPanel()->OnShowQuery = show;
    query->SelectPanel()->OnAddQuery = add;
    query->SelectPanel()->OnDeleteQuery = remove;
    query->SelectPanel()->Grid()->OnShowQuery = show;
    query->SelectPanel()->OnGetAggregates = [this] { return Aggregates(); };
}

// Brings a new query to the state the setters have given to the existing ones. A setting added to
// the builder needs both its loop over FQueries and a line here, or queries added later would miss
// it.
void TFullQueryBuilder::HandDown(TCustomQueryBuilder* query)
{
    TQBSelectParser* parser = query->Parser();
    parser->Aggregates = FTemplate->Aggregates;
    parser->Scanner->Functions = FTemplate->Scanner->Functions;
    parser->Scanner->Quantifiers = FTemplate->Scanner->Quantifiers;
    parser->Scanner->ExistsWords = FTemplate->Scanner->ExistsWords;
    parser->Scanner->Keywords = FTemplate->Scanner->Keywords;
    // The operator names are saved before the template's operators are copied in and restored
    // afterwards. The three calls belong together in this order.
    query->SaveOperatorNames();
    parser->Operators->Assign(*FTemplate->Operators);
    query->RestoreOperators();
    parser->SetScriptFormat(FTemplate->ScriptFormat);
    parser->Scanner->TrueText = FTemplate->Scanner->TrueText;
    parser->Scanner->FalseText = FTemplate->Scanner->FalseText;
    parser->Scanner->QuoteIdentifiers = FTemplate->Scanner->QuoteIdentifiers;
    parser->SetNamesCaseSensitive(FTemplate->GetNamesCaseSensitive());
    query->SetVisibleTabs(FVisibleTabs);
    query->PageCtrl()->setFixedHeight(FTabHeight);
    query->ParserFactory = FFactory;
    query->SetOptions(FOptions);
    query->SetPalette(FPalette);
    query->SetStyle(FStyle);
    query->SetWorkAreaPopupMenu(FWorkAreaMenu);
    query->SetTabsPopupMenu(FTabsMenu);
    PassOnTo(*query);
    // Searches the queries of the whole builder for a derived table with this alias, ignoring
    // case, and returns its text folded for the asking query. No match gives an empty text.
    query->OnSubqueryText = [this, query](const QString& alias) {
        for (const auto& item : FQueries)
            if (item->Control->IsFromSubquery && item->Control->Alias.compare(alias, Qt::CaseInsensitive) == 0)
                return FoldSubqueryText(query, item->Control);
        return QString();
    };
    query->OnTablesChanged = [this](TCustomQueryBuilder* sender, TQBFloatBox* closed) {
        QueryTablesChanged(sender, closed);
    };
}

// The node's text is written last because ItemOf finds the query through the old text. With the
// text changed first, the query and its page would keep their old caption.
void TFullQueryBuilder::SetCaption(TcxTreeListNode* node, const QString& caption)
{
    if (TItem* item = ItemOf(node)) {
        item->Control->Caption = caption;
        item->Sheet->SetCaption(caption);
    }
    node->SetTexts(0, caption);
}

// Adds a union member at the top level or a subquery under the focused node. The first query of an
// empty tree is always treated as a union part, whatever the caller passes, but it carries no
// marker and is not a UNION ALL.
TCustomQueryBuilder* TFullQueryBuilder::AddQuery(bool isUnion)
{
    QString caption;
    TcxTreeListNode* parent = nullptr;
    if (FTree->Count() == 0) {
        caption = kFirstCaption;
        isUnion = true;
    } else if (isUnion) {
        // The number starts after the six characters of "Query ". With "Query 2 [union all]" as
        // the last top node, cutting the marker leaves "Query 2", the number is 2 and the new
        // caption begins with "Query 3".
        const QString last = CutUnion(NodeText(FTree->Items(FTree->Count() - 1)));
        bool number = false;
        const int n = last.mid(6).trimmed().toInt(&number);
        caption = number ? QStringLiteral("Query %1").arg(n + 1) : last;
    } else {
        // Without a focused node the subquery goes under the main query.
        parent = FTree->FocusedNode() ? FTree->FocusedNode() : FTree->Items(0);
        caption = NextChildCaption(parent);
    }
    const bool unionAll = isUnion && caption != kFirstCaption && UnionAllByDefault;
    if (isUnion && caption != kFirstCaption)
        caption += UnionMarker(unionAll);
    TItem& item = NewItem(caption);
    item.Control->IsUnionPart = isUnion;
    item.Control->UnionAll = unionAll;
    const int image = isUnion ? kQueryImage : kSubqueryImage;
    item.Sheet->SetImageIndex(FUseIcons ? image : -1);
    return Added(item, parent, image);
}

TCustomQueryBuilder* TFullQueryBuilder::Added(TItem& item, TcxTreeListNode* parent, int image)
{
    TcxTreeListNode* node = parent ? parent->AddChild() : FTree->Add();
    // The text has to be set before the node is focused: the focus handler finds the query by it,
    // and with an empty text the new page would not be activated.
    node->SetTexts(0, item.Control->Caption);
    node->SetImageIndex(image);
    node->SetSelectedIndex(image);
    if (parent)
        parent->SetExpanded(true);
    FTree->SetFocusedNode(node);
    // A further query can rule out INSERT, UPDATE and DELETE, so the selector's list is built
    // again after each addition.
    UpdateStatementKinds();
    // Only the step from one query to two changes what the old look shows, so the tree is brought
    // in just then.
    if (FStyle->GetOldStyleLook() && QueryCount() == 2)
        UpdateTreeVisibility();
    if (OnAddQuery)
        OnAddQuery(this);
    return item.Control;
}

TCustomQueryBuilder* TFullQueryBuilder::AddFromSubquery(bool asSibling, bool askAlias, const QString& alias,
                                                        const QString& anchorCaption)
{
    QString name = alias.trimmed();
    if (askAlias) {
        QString answer;
        // A handler replaces the built-in input dialog. Cancelling or a blank answer adds nothing,
        // and the answer takes the place of the alias passed in.
        const bool given = OnAskAlias ? OnAskAlias(answer)
                                      : QBInputQuery(tr("Input query alias"), tr("Input query alias"), answer);
        name = answer.trimmed();
        if (!given || name.isEmpty())
            return nullptr;
    }
    // The alias is about to become a caption, and captions must be unique in the tree. An empty
    // alias passes, since a numbered caption is made for it below.
    if (!name.isEmpty() && FindNode(name))
        return nullptr;
    TcxTreeListNode* parent = FTree->FocusedNode() ? FTree->FocusedNode() : FTree->Items(0);
    if (asSibling) {
        // As a sibling the query goes under the parent of the named node, or of the node after the
        // first when no such name is found. If that node is a top one or missing, the focused node
        // chosen above stays the parent.
        TcxTreeListNode* anchor = anchorCaption.isEmpty() ? nullptr : FindNode(anchorCaption);
        if (!anchor)
            anchor = static_cast<TcxTreeListNode*>(FTree->Items(0)->GetNext());
        if (anchor && anchor->Parent())
            parent = anchor->Parent();
    }
    const QString caption = name.isEmpty() ? NextChildCaption(parent) : name;
    TItem& item = NewItem(caption);
    item.Control->IsFromSubquery = true;
    item.Control->Alias = name;
    item.Sheet->SetImageIndex(FUseIcons ? kQueryImage : -1);
    Added(item, parent, kQueryImage);
    // The selector stays disabled while a derived table exists. DeleteQuery and
    // UpdateStatementKinds enable it again once fewer than two queries are left.
    FSelector->setEnabled(false);
    return item.Control;
}

void TFullQueryBuilder::RemoveItem(TCustomQueryBuilder* query)
{
    auto it = std::find_if(FQueries.begin(), FQueries.end(), [&](const auto& item) { return item->Control == query; });
    if (it == FQueries.end())
        return;
    query->Parser()->Released = true;
    // The parser lets go of its owner before the erase below, which destroys the owner together
    // with the item.
    query->Parser()->SetQueryOwner(nullptr);
    // The page is read before the item goes. Deleting it afterwards also deletes the query, which
    // is a child widget of the page, so the pointer passed in is dangling when this returns.
    TTabSheet* sheet = (*it)->Sheet;
    FQueries.erase(it);
    delete sheet;
}

// Works in a fixed order: collect the subtree, remove what refers to it elsewhere, remove the
// queries, then the node, and last renumber the siblings. The lookups go through captions and live
// queries, so they have to come before the removal.
void TFullQueryBuilder::DeleteQuery(const QString& caption)
{
    // The first query stays, whatever case the caption is given in.
    TcxTreeListNode* node = FindNode(caption);
    if (!node || node == FTree->Items(0))
        return;
    // The queries of the subtree, children before their parent.
    QList<TCustomQueryBuilder*> doomed;
    // A std::function because the lambda calls itself. Adding a query after its children makes the
    // removal below run from the leaves up.
    std::function<void(TcxTreeListNode*)> collect = [&](TcxTreeListNode* n) {
        for (int i = 0; i < n->Count(); ++i)
            collect(n->Items(i));
        if (TItem* item = ItemOf(n))
            doomed << item->Control;
    };
    collect(node);
    // Columns and conditions of other queries that use a doomed query go with it.
    for (const auto& item : FQueries) {
        if (doomed.contains(item->Control))
            continue;
        TQBTableDefs* tables = item->Control->Parser()->Tables;
        // Both loops run backwards so that deleting a field does not shift the ones still to be
        // visited.
        for (int t = tables->Count() - 1; t >= 0; --t) {
            TQBFieldDefs* fields = tables->Items(t)->Fields;
            for (int f = fields->Count() - 1; f >= 0; --f) {
                TQBFieldDef* field = fields->Items(f);
                if (field->IsSubQuery && field->SubQuery
                    && std::any_of(doomed.cbegin(), doomed.cend(),
                                   [&](TCustomQueryBuilder* q) { return q->Parser() == field->SubQuery; }))
                    fields->Delete(f);
            }
        }
    }
    // So do the conditions that compare with a doomed query.
    for (const auto& item : FQueries) {
        if (doomed.contains(item->Control))
            continue;
        TQBSelectParser* parser = item->Control->Parser();
        // WHERE and HAVING are both searched, and the conditions are then reloaded so that the
        // panels do not keep rows of conditions that are gone.
        RemoveConditionsOn(parser->Where, doomed);
        RemoveConditionsOn(parser->Having, doomed);
        item->Control->ReloadConditions();
    }
    // A derived table leaves its parent's FROM clause too.
    TItem* parentItem = ItemOf(node->Parent());
    TCustomQueryBuilder* deleted = ItemOf(node) ? ItemOf(node)->Control : nullptr;
    // While the box itself is closing, the table is already on its way out and must not be removed
    // again from here.
    if (parentItem && deleted && deleted->IsFromSubquery && !FBoxClosing) {
        const QString alias = deleted->Alias.isEmpty() ? deleted->Caption : deleted->Alias;
        // Removing the table can report a closed box to QueryTablesChanged. The counter makes that
        // handler return early, so it does not start deleting the same query a second time.
        ++FSyncing;
        parentItem->Control->RemoveTable(alias);
        --FSyncing;
    }
    // All parsers are marked before the first query is removed, as in the destructor.
    for (TCustomQueryBuilder* q : doomed)
        q->Parser()->Released = true;
    for (TCustomQueryBuilder* q : doomed)
        RemoveItem(q);

    TcxTreeListNode* parent = node->Parent();
    const int index = node->Index();
    // Focus moves to the main query before the node is deleted, so that the focused node is never
    // one whose query is gone.
    FTree->SetFocusedNode(FTree->Items(0));
    node->Delete();
    const int count = parent ? parent->Count() : FTree->Count();
    // The siblings after the deleted node have moved up by one, so numbering starts at its old
    // index. Deleting "Query 2 [union]" turns "Query 3 [union all]" at index 1 into "Query 2
    // [union all]"; the nodes before it keep their captions.
    for (int i = index; i < count; ++i)
        Renumber(parent ? parent->Items(i) : FTree->Items(i));

    UpdateStatementKinds();
    if (FStyle->GetOldStyleLook() && QueryCount() == 1)
        UpdateTreeVisibility();
    if (!FSelector->isEnabled() && QueryCount() < 2)
        FSelector->setEnabled(true);
}

namespace {

// True when the operand is a subquery and its parser belongs to one of the queries. A null
// operand, or a subquery without a parser, does not refer to anything.
bool RefersTo(const TQBFunctionDef* item, const QList<TCustomQueryBuilder*>& queries)
{
    return item && item->IsSubQuery && item->SubQuery
           && std::any_of(queries.cbegin(), queries.cend(),
                          [&](TCustomQueryBuilder* q) { return q->Parser() == item->SubQuery; });
}

} // namespace

void TFullQueryBuilder::RemoveConditionsOn(TQBCriterions* conditions, const QList<TCustomQueryBuilder*>& queries)
{
    // Backwards, because conditions are deleted during the loop.
    for (int i = conditions->Count() - 1; i >= 0; --i) {
        TQBCriterion* criterion = conditions->Items(i);
        bool refers = RefersTo(criterion->LeftOperand, queries);
        TQBFunctionDefs* operands = criterion->Operands;
        // A subquery can stand for the whole operand list, as well as for the left side or a
        // single operand, so the three places are tested separately.
        refers = refers
                 || (operands->IsSubQuery && operands->SubQuery
                     && std::any_of(queries.cbegin(), queries.cend(),
                                    [&](TCustomQueryBuilder* q) { return q->Parser() == operands->SubQuery; }));
        for (int o = 0; !refers && o < operands->Count(); ++o)
            refers = RefersTo(operands->Items(o), queries);
        // A group is cleaned first and goes itself when that leaves it empty. A group of two
        // conditions that loses one stays with the other; a group that was already empty is not
        // removed for that reason.
        if (criterion->SubCriteria && criterion->SubCriteria->Count() > 0) {
            RemoveConditionsOn(criterion->SubCriteria, queries);
            refers = refers || criterion->SubCriteria->Count() == 0;
        }
        if (refers)
            conditions->Delete(i);
    }
}

void TFullQueryBuilder::Renumber(TcxTreeListNode* node)
{
    TItem* item = ItemOf(node);
    // A derived table is named by its alias and keeps its caption, but its children are still
    // visited below.
    if (item && !item->Control->IsFromSubquery) {
        const QString old = NodeText(node);
        TcxTreeListNode* parent = node->Parent();
        QString caption;
        if (!parent) {
            const qsizetype marker = old.indexOf(QLatin1String(" ["));
            // The marker is carried over as it stands, so a union member keeps its kind: at index
            // 1, "Query 3 [union all]" becomes "Query 2 [union all]".
            caption = QStringLiteral("Query %1").arg(node->Index() + 1) + (marker < 0 ? QString() : old.mid(marker));
        } else {
            const QString parentText = NodeText(parent);
            const qsizetype marker = parentText.indexOf(QLatin1String(" ["));
            // Only a top node can carry a marker, so it is cut only when the parent is one: the
            // third child of "Query 2 [union]" becomes "Query 2.3", and its first child "Query
            // 2.3.1".
            caption = (parent->Parent() || marker < 0 ? parentText : parentText.left(marker)) + u'.'
                      + QString::number(node->Index() + 1);
        }
        SetCaption(node, caption);
    }
    // Children come after their parent, since their captions are built from its new text.
    for (int i = 0; i < node->Count(); ++i)
        Renumber(node->Items(i));
}

void TFullQueryBuilder::ShowQuery(const QString& caption)
{
    TcxTreeListNode* node = FindNode(caption);
    // A derived table is named by its alias in its parent's diagram.
    for (int i = 0; !node && i < QueryCount(); ++i)
        if (Query(i)->IsFromSubquery && Query(i)->Alias.compare(caption, Qt::CaseInsensitive) == 0)
            node = FindNode(Query(i)->Caption);
    if (!node)
        return;
    // Setting the focus to the node that already has it would report no change, so the handler is
    // called directly to bring its page forward and refresh the derived table fields.
    if (FTree->FocusedNode() != node)
        FTree->SetFocusedNode(node);
    else
        TreeSelectionChanged();
}

void TFullQueryBuilder::Clear()
{
    if (FQueries.empty())
        return;
    // The first query object is emptied and kept, with its caption and page; the others are
    // removed.
    TCustomQueryBuilder* first = FQueries.front()->Control;
    first->Clear();
    first->Alias.clear();
    // The nodes go before the queries, so while pages are being deleted PageChanged finds no node
    // to focus.
    FTree->Clear();
    while (QueryCount() > 1) {
        FQueries.back()->Control->Parser()->Released = true;
        RemoveItem(FQueries.back()->Control);
    }
    TcxTreeListNode* node = FTree->Add();
    node->SetTexts(0, first->Caption);
    node->SetImageIndex(kQueryImage);
    node->SetSelectedIndex(kQueryImage);
    FTree->SetFocusedNode(node);
    FSelector->setEnabled(true);
    FSelector->setCurrentIndex(0);
    // Setting the index does not raise the activated signal, so the first query is switched to
    // SELECT by this call.
    ApplySelector();
    UpdateStatementKinds();
}

void TFullQueryBuilder::BeginUpdate()
{
    for (const auto& item : FQueries)
        item->Control->BeginUpdate();
}

void TFullQueryBuilder::EndUpdate()
{
    for (const auto& item : FQueries)
        item->Control->EndUpdate();
}

// ---------------------------------------------------------------------------
// Tree, pages, menu and selector

void TFullQueryBuilder::TreeSelectionChanged()
{
    // Null while the tree is being filled or cleared, when the focused node is missing or has no
    // query; the pages are then left alone.
    TItem* item = ItemOf(FTree->FocusedNode());
    if (!item)
        return;
    if (FPages->ActivePage() != item->Sheet)
        FPages->SetActivePage(item->Sheet);
    // During a synchronization the field lists of derived tables are being changed already, so
    // they are not refreshed from here.
    if (!FSyncing)
        RefreshFromSubqueryFields();
}

void TFullQueryBuilder::PageChanged()
{
    TTabSheet* page = FPages->ActivePage();
    // The comparison ends the round trip after the tree itself has switched the page.
    if (!page || NodeText(FTree->FocusedNode()) == page->Caption())
        return;
    if (TcxTreeListNode* node = FindNode(page->Caption()))
        FTree->SetFocusedNode(node);
}

bool TFullQueryBuilder::CanAddFromSubquery(TcxTreeListNode* node) const
{
    // Starts at 1 because the main query is itself flagged as a union part. Any other union member
    // rules out derived tables, just as the menu offers no union while a derived table exists.
    for (size_t i = 1; i < FQueries.size(); ++i)
        if (FQueries[i]->Control->UnionAll || FQueries[i]->Control->IsUnionPart)
            return false;
    return FTree->FocusedNode() && AllowFromSubqueries && node == FTree->Items(0);
}

QMenu* TFullQueryBuilder::BuildTreeMenu(TcxTreeListNode* node)
{
    // One menu object is reused and emptied each time, so a caller must not keep its actions. It
    // comes back empty when there is no node, and the caller then shows nothing.
    FTreeMenu->clear();
    if (!node)
        return FTreeMenu;
    const bool select = StatementKind() == qskSelect;
    const bool topLevel = !node->Parent();
    const bool addAllowed = topLevel && select;
    const bool deleteAllowed = node != FTree->Items(0);
    const bool noFromSubqueries = std::none_of(FQueries.cbegin(), FQueries.cend(),
                                               [](const auto& item) { return item->Control->IsFromSubquery; });
    const QString caption = NodeText(node);
    auto addSubquery = [this] {
        // The kind is tested again when the action runs, since the menu was built earlier.
        if (StatementKind() == qskSelect)
            AddFromSubquery(false, true, QString(), QString());
    };
    if (addAllowed && noFromSubqueries)
        FTreeMenu->addAction(tr("Add union"), this, [this] {
            if (StatementKind() == qskSelect)
                AddQuery(true);
        });
    if (addAllowed && CanAddFromSubquery(node))
        FTreeMenu->addAction(tr("Add subquery"), this, addSubquery);
    // The action keeps the caption and not the node, so a node that has vanished by the time it
    // runs is simply not found.
    if (deleteAllowed)
        FTreeMenu->addAction(topLevel ? tr("Delete union") : tr("Delete subquery"), this, [this, caption] {
            const bool yes = OnConfirmDelete ? OnConfirmDelete(caption)
                                             : ConfirmDialog(tr("Are you sure you want to delete query?"));
            if (yes)
                DeleteQuery(caption);
        });
    if (deleteAllowed && CanAddFromSubquery(node))
        FTreeMenu->addAction(tr("Add subquery"), this, addSubquery);
    if (topLevel && node != FTree->Items(0) && noFromSubqueries) {
        FTreeMenu->addSeparator();
        QAction* all = FTreeMenu->addAction(tr("Union All"));
        all->setCheckable(true);
        // Set before the signal is connected, so showing the current state does not count as a
        // toggle by the user.
        all->setChecked(caption.contains(QLatin1String("[union all]")));
        connect(all, &QAction::toggled, this, [this, caption](bool on) { ToggleUnionAll(FindNode(caption), on); });
    }
    return FTreeMenu;
}

void TFullQueryBuilder::ToggleUnionAll(TcxTreeListNode* node, bool on)
{
    // Also covers a null node, which the callers pass on when FindNode finds nothing.
    TItem* item = ItemOf(node);
    if (!item)
        return;
    item->Control->UnionAll = on;
    SetCaption(node, CutUnion(NodeText(node)) + UnionMarker(on));
}

// Builds the list of kinds the query can still be turned into and keeps the current choice if it
// is still in it.
void TFullQueryBuilder::UpdateStatementKinds()
{
    if (FQueries.empty())
        return;
    QStringList items{kKindTexts[0]};
    if (!FOnlySelect) {
        const TQBTableDefs* tables = FQueries.front()->Control->Parser()->Tables;
        int named = 0;
        for (int t = 0; t < tables->Count(); ++t)
            if (!tables->Items(t)->Name.isEmpty())
                ++named;
        // The other kinds need a statement without unions, with at most one named table and at
        // most one query besides the main one. A second named table, for example, leaves only
        // "Select".
        if (FTree->Count() < 2 && named <= 1 && QueryCount() <= 2)
            items << kKindTexts[1] << kKindTexts[2] << kKindTexts[3];
    }
    const QString current = FSelector->currentText();
    if (FSelector->GetItems() != items) {
        const QSignalBlocker quiet(FSelector);
        FSelector->SetItems(items);
        // A choice that is no longer offered gives index -1. With "Update" selected and only
        // "Select" left, the block below then selects it and really switches the query.
        FSelector->setCurrentIndex(int(items.indexOf(current)));
    }
    if (FSelector->currentIndex() < 0 && items.size() == 1) {
        FSelector->setCurrentIndex(0);
        ApplySelector();
    }
    if (!FSelector->isEnabled() && QueryCount() < 2)
        FSelector->setEnabled(true);
}

void TFullQueryBuilder::ApplySelector()
{
    if (FQueries.empty())
        return;
    TCustomQueryBuilder* first = FQueries.front()->Control;
    // Stays -1 when the selector shows no known text; the switch below then falls back to SELECT.
    int kind = -1;
    for (int i = 0; i < kKindTexts.size(); ++i)
        if (kKindTexts[i].compare(FSelector->currentText(), Qt::CaseInsensitive) == 0)
            kind = i;
    // The kind is compared before the switch below, while the parser still has the old one. With
    // the option set, the WHERE conditions do not carry over to a statement of another kind.
    if ((FOptions & TBaseQueryBuilderOptions::qboClearTabsOnTypeChange) && kind != first->Parser()->StatementKind) {
        first->Parser()->Where->Clear();
        first->ReloadConditions();
    }
    switch (kind) {
    case qskInsert: first->SwitchToInsert(); break;
    case qskUpdate: first->SwitchToUpdate(); break;
    case qskDelete: first->SwitchToDelete(); break;
    case qskSelect: first->SwitchToSelect(); break;
    default:
        FSelector->setCurrentIndex(0);
        first->SwitchToSelect();
        break;
    }
}

void TFullQueryBuilder::UpdateTreeVisibility()
{
    const bool oldLook = FStyle->GetOldStyleLook();
    // In the old look a single query needs neither the tree nor page tabs, so both are hidden; the
    // new look always shows them. With more than one query both are visible in either look.
    FLeftPanel->setVisible(!(oldLook && QueryCount() <= 1));
    if (QueryCount() <= 1)
        FPages->SetHideTabs(oldLook);
    else
        FPages->SetHideTabs(false);
}

void TFullQueryBuilder::QueryTablesChanged(TCustomQueryBuilder* query, TQBFloatBox* closed)
{
    // The number of named tables in the main query decides which statement kinds are offered, so
    // its changes rebuild the selector's list.
    if (query == Query(0))
        UpdateStatementKinds();
    if (!closed || FSyncing)
        return;
    // Closing the box of a derived table deletes that query.
    TcxTreeListNode* node = FindNode(query->Caption);
    for (int i = 0; node && i < node->Count(); ++i) {
        // Only direct children are searched, since a derived table is placed under the query whose
        // diagram holds its box.
        TItem* child = ItemOf(node->Items(i));
        if (child && child->Control->IsFromSubquery
            && child->Control->Alias.compare(closed->Alias(), Qt::CaseInsensitive) == 0) {
            SyncFromSubqueryBox(child->Control->Caption, nullptr, false, false);
            // The loop must end here: the call above may have deleted the node it is walking over.
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Shared settings

void TFullQueryBuilder::SetOnlySelect(bool value)
{
    FOnlySelect = value;
    // If the main query is of another kind when the restriction is set, this falls back to SELECT
    // and switches it.
    UpdateStatementKinds();
}

void TFullQueryBuilder::SetUseIcons(bool value)
{
    if (value == FUseIcons)
        return;
    FUseIcons = value;
    // The nodes keep their image indexes; taking the image list away is what hides the icons.
    FTree->SetImages(value ? FImages : nullptr);
    FPages->SetImages(value ? FImages : nullptr);
}

void TFullQueryBuilder::SetOptions(TQBOptions value)
{
    if (value == FOptions)
        return;
    FOptions = value;
    for (const auto& item : FQueries)
        item->Control->SetOptions(value);
}

void TFullQueryBuilder::SetPalette(TQBPalette* value)
{
    // The values are copied into the builder's own palette and the caller's object is not kept. A
    // null value only passes the current palette to the queries again.
    if (value && value != FPalette)
        FPalette->Assign(value);
    for (const auto& item : FQueries)
        item->Control->SetPalette(FPalette);
}

void TFullQueryBuilder::SetWorkAreaPopupMenu(QMenu* menu)
{
    if (menu == FWorkAreaMenu)
        return;
    FWorkAreaMenu = menu;
    for (const auto& item : FQueries)
        item->Control->SetWorkAreaPopupMenu(menu);
}

void TFullQueryBuilder::SetTabsPopupMenu(QMenu* menu)
{
    FTabsMenu = menu;
    for (const auto& item : FQueries)
        item->Control->SetTabsPopupMenu(menu);
}

void TFullQueryBuilder::SetTabHeight(int value)
{
    if (value == FTabHeight)
        return;
    FTabHeight = value;
    for (const auto& item : FQueries)
        item->Control->PageCtrl()->setFixedHeight(value);
}

void TFullQueryBuilder::SetVisibleTabs(uint8_t value)
{
    if (value == FVisibleTabs)
        return;
    FVisibleTabs = value;
    for (const auto& item : FQueries)
        item->Control->SetVisibleTabs(value);
}

QStringList TFullQueryBuilder::Aggregates() const
{
    return FTemplate->Aggregates;
}

void TFullQueryBuilder::SetAggregates(const QStringList& value)
{
    // Upper-cased like the scanner's word lists, but left in the caller's order. The template gets
    // the list too, so that HandDown passes it to queries added later.
    QStringList upper;
    for (const QString& s : value)
        upper << s.toUpper();
    FTemplate->Aggregates = upper;
    for (const auto& item : FQueries)
        item->Control->Parser()->Aggregates = upper;
}

namespace {

// Upper-cased and sorted without regard to case, as the scanner's searches need.
QStringList UpperSorted(const QStringList& value)
{
    QStringList upper;
    for (const QString& s : value)
        upper << s.toUpper();
    std::sort(upper.begin(), upper.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return upper;
}

} // namespace

QStringList TFullQueryBuilder::Functions() const
{
    return FTemplate->Scanner->Functions;
}

// The member pointer names which of the scanner's lists is replaced, so functions and keywords
// share one path. The sorted list goes to the template first and from there to the existing
// queries, which keeps all of them equal.
void TFullQueryBuilder::SetWordList(QStringList TQBSQLScanner::*list, const QStringList& value)
{
    FTemplate->Scanner->*list = UpperSorted(value);
    for (const auto& item : FQueries)
        item->Control->Parser()->Scanner->*list = FTemplate->Scanner->*list;
}

void TFullQueryBuilder::SetFunctions(const QStringList& value)
{
    SetWordList(&TQBSQLScanner::Functions, value);
}

QStringList TFullQueryBuilder::Keywords() const
{
    return FTemplate->Scanner->Keywords;
}

void TFullQueryBuilder::SetKeywords(const QStringList& value)
{
    SetWordList(&TQBSQLScanner::Keywords, value);
}

TQBScriptFormat* TFullQueryBuilder::ScriptFormat() const
{
    return FTemplate->ScriptFormat;
}

void TFullQueryBuilder::SetScriptFormat(TQBScriptFormat* value)
{
    // Copied into the template's own object, so the change handler set in the constructor stays in
    // place. Null keeps the current format and only passes it on again.
    if (value && value != FTemplate->ScriptFormat)
        FTemplate->ScriptFormat->Assign(value);
    for (const auto& item : FQueries)
        item->Control->Parser()->SetScriptFormat(FTemplate->ScriptFormat);
}

void TFullQueryBuilder::SetStyle(TQBStyle* value)
{
    if (value && value != FStyle)
        FStyle->Assign(value);
    for (const auto& item : FQueries)
        item->Control->SetStyle(FStyle);
    // The new style may have another look, which decides whether the tree and the tabs are shown
    // for a single query.
    UpdateTreeVisibility();
}

} // namespace harlock
