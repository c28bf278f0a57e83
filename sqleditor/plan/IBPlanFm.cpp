/*
 * Turns the plan text the server reports for a prepared statement into a tree of operations and
 * shows it in a tree list and an optional diagram. The text is parsed by recursive descent into
 * owned nodes, the aliases are then resolved through the parsed statement, and the views are
 * filled last. ExplainPlan drives the whole path through PreparePlan, DrawPlan, ParsePlan and
 * ShowParsedPlan, then hands the text to the host. Tree items carry raw pointers to the
 * operations, so the views have to be emptied before the nodes behind them are replaced or freed.
 * A second path swaps system index names in the plan text for constraint names.
 */
#include "sqleditor/plan/IBPlanFm.h"

#include "foundation/storing/AnsiText.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBQueryBrackets.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqlparse/grammar/SqlGrammar.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QSplitter>
#include <QVBoxLayout>

namespace harlock {

namespace {

// The words and signs of a plan text.
class TPlanLexer {
public:
    // Reads the first token at once, so Token() is valid right after construction. The parser
    // looks one token ahead and calls Next() to consume it.
    explicit TPlanLexer(const QString& text) : FText(text) { Next(); }

    const QString& Token() const { return FToken; }
    // An empty token marks the end without doubt, because a real token has at least one character;
    // even an empty quoted name keeps its two quotes.
    bool AtEnd() const { return FToken.isEmpty(); }
    bool Is(const char* word) const { return FToken.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; }
    void Next()
    {
        while (FPos < FText.size() && FText[FPos].isSpace())
            ++FPos;
        FToken.clear();
        if (FPos >= FText.size())
            return;
        const QChar c = FText[FPos];
        if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',')) {
            FToken = c;
            ++FPos;
            return;
        }
        // A quoted name keeps its quotes in the token, so a table named "JOIN" or "INDEX" is not
        // taken for a keyword by Is(). Callers remove them with Unquoted.
        if (c == QLatin1Char('"')) {
            int end = FPos + 1;
            while (end < FText.size()) {
                if (FText[end] == QLatin1Char('"')) {
                    // A doubled quote stands for one quote inside the name and does not end it:
                    // "A""B" is a single token of six characters.
                    if (end + 1 < FText.size() && FText[end + 1] == QLatin1Char('"')) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            if (end >= FText.size())
                throw EIBPlanParser(QStringLiteral("Plan Parser. Unterminated name in the plan"));
            FToken = FText.mid(FPos, end - FPos + 1);
            FPos = end + 1;
            return;
        }
        // The character here is no space, bracket, comma or opening quote, so the loop takes at
        // least one character and the token cannot come out empty before the end of the text.
        const int start = FPos;
        while (FPos < FText.size() && !FText[FPos].isSpace() && FText[FPos] != QLatin1Char('(') &&
               FText[FPos] != QLatin1Char(')') && FText[FPos] != QLatin1Char(','))
            ++FPos;
        FToken = FText.mid(start, FPos - start);
    }
    // Checks the current token and consumes it; on a mismatch nothing is consumed. Both values go
    // into one arg call, so a percent sign in the token is not taken for another placeholder.
    void Expect(const char* sign)
    {
        if (FToken != QLatin1String(sign))
            throw EIBPlanParser(QStringLiteral("Plan Parser. \"%1\" expected but \"%2\" found")
                                    .arg(QLatin1String(sign),
                                         AtEnd() ? QStringLiteral("end of plan") : FToken));
        Next();
    }

private:
    QString FText;
    int FPos = 0;
    QString FToken;
};

// Strips the outer quotes and undoubles the inner ones: "A""B" becomes A"B. An unquoted name comes
// back as it is, with its case unchanged.
QString Unquoted(const QString& name)
{
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name;
}

bool IsGroupWord(const TPlanLexer& lex)
{
    return lex.Is("JOIN") || lex.Is("SORT") || lex.Is("MERGE") || lex.Is("HASH");
}

void ParseExpr(TPlanLexer& lex, TPlanOperation* parent);

// "(" expr {"," expr} ")" into parent.
void ParseList(TPlanLexer& lex, TPlanOperation* parent)
{
    lex.Expect("(");
    ParseExpr(lex, parent);
    while (lex.Token() == QLatin1String(",")) {
        lex.Next();
        ParseExpr(lex, parent);
    }
    lex.Expect(")");
}

// Reads a bracketed index list such as (IDX_A, "Idx b") and consumes both brackets. An empty list
// or a comma with no name after it raises EIBPlanParser.
QStringList ParseNames(TPlanLexer& lex)
{
    QStringList names;
    lex.Expect("(");
    for (;;) {
        if (lex.AtEnd() || lex.Token() == QLatin1String(")") || lex.Token() == QLatin1String(","))
            throw EIBPlanParser(QStringLiteral("Plan Parser. Index name expected"));
        names << Unquoted(lex.Token());
        lex.Next();
        if (lex.Token() != QLatin1String(","))
            break;
        lex.Next();
    }
    lex.Expect(")");
    return names;
}

// The parent owns the new node through Children, while Parent is a plain back pointer. The
// returned pointer stays valid when Children grows, since the vector moves only the unique_ptr and
// not the node.
TPlanOperation* AddChild(TPlanOperation* parent)
{
    parent->Children.push_back(std::make_unique<TPlanOperation>());
    parent->Children.back()->Parent = parent;
    return parent->Children.back().get();
}

// Parses one expression and appends what it finds to parent, leaving the lexer on the token after
// it. It calls itself through ParseList for groups. For example, SORT (JOIN (A NATURAL, B INDEX
// (I1))) gives a SORT node holding a JOIN node with two streams.
void ParseExpr(TPlanLexer& lex, TPlanOperation* parent)
{
    if (lex.AtEnd())
        throw EIBPlanParser(QStringLiteral("Plan Parser. Unexpected end of plan"));
    if (IsGroupWord(lex)) {
        TPlanOperation* node = AddChild(parent);
        node->Operation = lex.Token().toUpper();
        lex.Next();
        ParseList(lex, node);
        return;
    }
    if (lex.Token() == QLatin1String("(")) {
        // A bracketed list: one stream stays itself, several are joined.
        TPlanOperation group;
        // The list is gathered under a temporary parent because the number of streams is known
        // only after the closing bracket. (A NATURAL) adds just the stream A to parent; (A
        // NATURAL, B NATURAL) adds a JOIN node with A and B below it.
        ParseList(lex, &group);
        if (group.Children.size() == 1) {
            // The child still points back at the local group, which dies at the end of this block,
            // so Parent must be set anew. Deeper nodes need no change, as their parents are on the
            // heap and do not move.
            group.Children.front()->Parent = parent;
            parent->Children.push_back(std::move(group.Children.front()));
        } else {
            TPlanOperation* node = AddChild(parent);
            node->Operation = QStringLiteral("JOIN");
            for (auto& child : group.Children) {
                child->Parent = node;
                node->Children.push_back(std::move(child));
            }
        }
        return;
    }
    // A stream: its alias words, then how it is read.
    QStringList alias;
    // An alias can have several words, as for a table reached through a view: V T NATURAL gives
    // the alias "V T". The words are collected until one names the access method.
    while (!lex.AtEnd() && !lex.Is("NATURAL") && !lex.Is("INDEX") && !lex.Is("ORDER")) {
        if (lex.Token() == QLatin1String("(") || lex.Token() == QLatin1String(")") ||
            lex.Token() == QLatin1String(","))
            throw EIBPlanParser(QStringLiteral("Plan Parser. Access method expected after \"%1\"")
                                    .arg(alias.join(QLatin1Char(' '))));
        alias << Unquoted(lex.Token());
        lex.Next();
    }
    if (alias.isEmpty() || lex.AtEnd())
        throw EIBPlanParser(QStringLiteral("Plan Parser. Stream expected"));
    TPlanOperation* node = AddChild(parent);
    node->Alias = alias.join(QLatin1Char(' '));
    node->ObjectType = QStringLiteral("Table");
    // The alias serves as the object name until Resolve finds the table behind it, and it stays
    // when none is found.
    node->ObjectName = node->Alias;
    if (lex.Is("NATURAL")) {
        node->Operation = QStringLiteral("NATURAL");
        lex.Next();
    } else if (lex.Is("ORDER")) {
        node->Operation = QStringLiteral("ORDER");
        lex.Next();
        if (lex.AtEnd() || lex.Token() == QLatin1String("(") || lex.Token() == QLatin1String(")"))
            throw EIBPlanParser(QStringLiteral("Plan Parser. Index name expected after ORDER"));
        node->OrderIndex = Unquoted(lex.Token());
        lex.Next();
        // ORDER may be followed by an index list that filters the rows: T ORDER PK INDEX (I1, I2)
        // keeps PK in OrderIndex and I1 and I2 in Indices.
        if (lex.Is("INDEX")) {
            lex.Next();
            node->Indices = ParseNames(lex);
        }
    } else {
        node->Operation = QStringLiteral("INDEX");
        lex.Next();
        node->Indices = ParseNames(lex);
    }
}

// Replaces the object name of each aliased node by its table. The statement part given as scope is
// asked first, so an alias used in two selects gets the table of its own select; after that the
// parser's items are tried in order until one knows the alias. With neither scope nor parser the
// names stay as they are.
void Resolve(TPlanOperation* node, const TPlanItem* scope, const TIBPlanParser* parser)
{
    if (!node->Alias.isEmpty()) {
        const QByteArray alias = SqlTo8Bit(node->Alias);
        QByteArray table = scope ? scope->FindTable(alias) : QByteArray();
        for (int i = 0; table.isEmpty() && parser && i < parser->Count(); ++i)
            table = parser->ItemPreOrder(i)->FindTable(alias);
        if (!table.isEmpty())
            node->ObjectName = SqlFrom8Bit(table);
    }
    for (auto& child : node->Children)
        Resolve(child.get(), scope, parser);
}

// The column numbers here must follow the order in which the TIBPlanFrame constructor creates the
// columns.
void AddTreeNodes(TcxTreeListNode* treeNode, const TPlanOperation* node)
{
    treeNode->SetTexts(0, node->Operation);
    treeNode->SetTexts(1, node->ObjectType);
    treeNode->SetTexts(2, node->ObjectName);
    treeNode->SetTexts(3, node->Alias);
    QStringList fields = node->Indices;
    // The index that gives the order is listed before the filtering ones, so T ORDER PK INDEX (I1,
    // I2) shows "PK, I1, I2".
    if (!node->OrderIndex.isEmpty())
        fields.prepend(node->OrderIndex);
    treeNode->SetTexts(4, fields.join(QStringLiteral(", ")));
    // The item stores the bare address of the operation, which PlanNodeOf reads back. It does not
    // keep the operation alive.
    treeNode->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(node)));
    for (const auto& child : node->Children)
        AddTreeNodes(treeNode->AddChild(), child.get());
}

// Visits the node before its children. The callback must not add or remove nodes, because the walk
// goes by index.
void WalkTreeNode(TcxTreeListNode* node, const std::function<void(TcxTreeListNode*)>& f)
{
    f(node);
    for (int i = 0; i < node->Count(); ++i)
        WalkTreeNode(node->Items(i), f);
}

void ForEachTreeNode(TcxTreeList* tree, const std::function<void(TcxTreeListNode*)>& f)
{
    for (int i = 0; i < tree->Count(); ++i)
        WalkTreeNode(tree->Items(i), f);
}

} // namespace

// A blank text gives an empty vector and no exception. Otherwise each part has to begin with PLAN,
// so any text left over after a complete part raises EIBPlanParser.
std::vector<std::unique_ptr<TPlanOperation>> ParsePlanText(const QString& planText)
{
    std::vector<std::unique_ptr<TPlanOperation>> roots;
    TPlanLexer lex(planText);
    if (lex.AtEnd())
        return roots;
    while (!lex.AtEnd()) {
        if (!lex.Is("PLAN"))
            throw EIBPlanParser(
                QStringLiteral("Plan Parser. \"PLAN\" expected but \"%1\" found").arg(lex.Token()));
        lex.Next();
        auto root = std::make_unique<TPlanOperation>();
        root->Operation = QStringLiteral("PLAN");
        ParseExpr(lex, root.get());
        roots.push_back(std::move(root));
    }
    return roots;
}

// A null node gives nullptr, and so does an item without stored data, since its value reads as 0.
const TPlanOperation* PlanNodeOf(const TcxTreeListNode* node)
{
    return node ? reinterpret_cast<const TPlanOperation*>(node->data(0, Qt::UserRole).value<quintptr>())
                : nullptr;
}

void FillPlanViews(const QString& statement, const QString& planText, TcxTreeList* treeList,
                   const IPlanParserDatabase* database, IPlanDiagram* diagram,
                   std::vector<std::unique_ptr<TPlanOperation>>& nodes)
{
    // Both views are emptied while the old nodes still exist, as they hold pointers to them. If
    // the parse below throws, the views stay empty and nodes keeps its former content.
    if (treeList)
        treeList->Clear();
    if (diagram)
        diagram->ClearPlan();
    nodes = ParsePlanViews(statement, planText, database);
    ShowPlanViews(treeList, diagram, nodes);
}

std::vector<std::unique_ptr<TPlanOperation>> ParsePlanViews(const QString& statement,
                                                            const QString& planText,
                                                            const IPlanParserDatabase* database)
{
    // A failure to parse the plan itself leaves this function as an exception. Only the statement
    // parse that follows has a fallback.
    std::vector<std::unique_ptr<TPlanOperation>> nodes = ParsePlanText(planText);

    TIBPlanParser parser(database);
    bool parsed = false;
    try {
        parsed = parser.Parse(SqlTo8Bit(statement));
    } catch (const EIBPlanProcFound&) {
        parsed = false; // procedures: the aliases stay as the plan names them
    }
    // Parts and statement items are paired by position only when their counts agree. With two PLAN
    // parts and three items no pairing is made, and each alias is looked up in all items instead.
    const bool byPart = parsed && parser.Count() == int(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        Resolve(nodes[i].get(), byPart ? parser.ItemPostOrder(int(i)) : nullptr,
                parsed ? &parser : nullptr);
    return nodes;
}

// Appends to whatever the views already show, so callers clear them first. The nodes must outlive
// the display.
void ShowPlanViews(TcxTreeList* treeList, IPlanDiagram* diagram,
                   const std::vector<std::unique_ptr<TPlanOperation>>& nodes)
{
    if (treeList) {
        treeList->BeginUpdate();
        for (const auto& root : nodes)
            AddTreeNodes(treeList->Add(), root.get());
        treeList->EndUpdate();
        treeList->FullExpand();
    }
    if (diagram)
        for (const auto& root : nodes)
            diagram->AddPlan(root.get());
}

QString GetAdaptedPlan(TpFIBDatabase* database, TFIBTransaction* transaction, const QString& plan)
{
    // The opening bracket is part of the match, so only a name standing directly after one is
    // found; a table called RDB$X that follows a blank is left alone.
    static const QRegularExpression indexName(QStringLiteral("\\((?i)RDB\\$?[A-Za-z\\$_\\d]+"));
    QString result;
    int last = 0;
    TFIBQuery query;
    query.SetDatabase(database);
    query.SetTransaction(transaction);
    query.SetSQLText(QStringLiteral("select rc.RDB$CONSTRAINT_NAME from RDB$RELATION_CONSTRAINTS rc "
                                    " where rc.RDB$INDEX_NAME = :INDEX_NAME"));
    // A transaction that is already active belongs to the caller and is left open. One started
    // here is committed on both ways out, also when a query fails.
    const bool started = !transaction->Active();
    if (started)
        transaction->StartTransaction();
    try {
        for (auto it = indexName.globalMatch(plan); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString name = m.captured(0).mid(1);
            query.ParamByName(QStringLiteral("INDEX_NAME")).SetAsString(name);
            query.ExecQuery();
            QString constraint;
            if (!query.Eof())
                constraint = query.Fields(0).AsString().trimmed();
            query.Close();
            // Copies the text since the last match including the bracket, then the new name. In
            // PLAN (T INDEX (RDB$PRIMARY1)) the match starts at 14, so 15 characters are copied,
            // and last becomes 27, just before the two closing brackets.
            result += plan.mid(last, m.capturedStart(0) + 1 - last);
            result += constraint.isEmpty() ? name : constraint;
            last = m.capturedEnd(0);
        }
    } catch (...) {
        if (started)
            transaction->Commit();
        throw;
    }
    if (started)
        transaction->Commit();
    return result + plan.mid(last);
}

// Does the same work on the internal transaction of the database, inside the brackets that
// InDatabaseBrackets puts around it.
QString GetAdaptedPlan(TIFDatabase* database, const QString& plan)
{
    QString result;
    InDatabaseBrackets(database, [&] {
        result = GetAdaptedPlan(database->GetFIBDatabase(), database->GetInternalTransaction(), plan);
    });
    return result;
}

// The name is compared as given, so it must already have the case the system table stores. The
// query starts no transaction of its own; the one passed to the constructor has to be usable.
bool TFIBPlanParserDatabase::IsProcedure(const QString& name) const
{
    TFIBQuery query;
    query.SetDatabase(FDatabase);
    query.SetTransaction(FTransaction);
    query.SetSQLText(QStringLiteral(
        "select 1 from RDB$PROCEDURES where RDB$PROCEDURE_NAME = :NAME"));
    query.ParamByName(QStringLiteral("NAME")).SetAsString(name);
    query.ExecQuery();
    const bool found = !query.Eof();
    query.Close();
    return found;
}

// The condition on RDB$VIEW_BLR leaves out plain tables, which share RDB$RELATIONS with views.
// When no view is found, source is not touched.
bool TFIBPlanParserDatabase::GetViewSource(const QString& name, QString& source) const
{
    TFIBQuery query;
    query.SetDatabase(FDatabase);
    query.SetTransaction(FTransaction);
    query.SetSQLText(QStringLiteral("select RDB$VIEW_SOURCE from RDB$RELATIONS "
                                    "where RDB$RELATION_NAME = :NAME and RDB$VIEW_BLR is not null"));
    query.ParamByName(QStringLiteral("NAME")).SetAsString(name);
    query.ExecQuery();
    const bool found = !query.Eof();
    if (found)
        source = query.Fields(0).AsBlobText();
    query.Close();
    return found;
}

// FInternalError takes FDiagramHolder as its parent in the initializer list, so FDiagramHolder has
// to stay declared before it in the class. The holder and the tree are created without a parent
// and get one when they are added to the splitter.
TIBPlanFrame::TIBPlanFrame(QWidget* parent)
    : QWidget(parent), FSplitter(new QSplitter(Qt::Vertical, this)), FDiagramHolder(new QWidget),
      FTree(new TcxTreeList(nullptr, QStringLiteral("tlPlan"))), FInternalError(new QLabel(FDiagramHolder))
{
    setObjectName(QStringLiteral("IBPlanFrame"));
    auto* layout = Unpadded(new QVBoxLayout(this));
    layout->addWidget(FSplitter);
    FSplitter->setObjectName(QStringLiteral("spVertDiagram"));
    FDiagramHolder->setObjectName(QStringLiteral("ptDiagramHolder"));
    auto* holder = Unpadded(new QVBoxLayout(FDiagramHolder));
    FInternalError->setObjectName(QStringLiteral("paInternalError"));
    FInternalError->setWordWrap(true);
    FInternalError->setAlignment(Qt::AlignCenter);
    FInternalError->hide();
    holder->addWidget(FInternalError);
    FDiagramHolder->hide(); // until a diagram is installed or an error is shown
    FSplitter->addWidget(FDiagramHolder);
    FSplitter->addWidget(FTree);
    FTree->CreateColumn(tr("Operation"), QStringLiteral("tlcOperation"));
    FTree->CreateColumn(tr("Object type"), QStringLiteral("tlcObjectType"));
    FTree->CreateColumn(tr("Object name"), QStringLiteral("tlcObjectName"));
    FTree->CreateColumn(tr("Alias"), QStringLiteral("tlcAlias"));
    FTree->CreateColumn(tr("Fields"), QStringLiteral("tlcFields"));
    // Several rows can be selected at once because DiagramSelection marks every row that shows the
    // chosen operation.
    FTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(FTree, &QTreeWidget::currentItemChanged, this, [this] { TreeSelectionChanged(); });
}

TIBPlanFrame::~TIBPlanFrame()
{
    // The callback captures this frame, and the child widgets are destroyed only after this body,
    // so it is cut here. FDiagram is not owned but is used here, so a diagram must not be
    // destroyed before the frame while it is still installed.
    if (FDiagram)
        FDiagram->OnSelection = nullptr;
}

// The diagram and its widget are passed separately: the frame talks to the first and only lays out
// the second, which becomes a child of the holder.
void TIBPlanFrame::SetDiagram(IPlanDiagram* diagram, QWidget* widget)
{
    FDiagram = diagram;
    if (diagram)
        diagram->OnSelection = [this](const TPlanOperation* item, bool selected) {
            DiagramSelection(item, selected);
        };
    if (widget) {
        FDiagramHolder->layout()->addWidget(widget);
        FDiagramHolder->show();
    }
}

void TIBPlanFrame::ClearPlan()
{
    // The views go first and the nodes last. Clearing the tree can still raise a selection change
    // that passes a node pointer to the diagram.
    FTree->Clear();
    if (FDiagram)
        FDiagram->ClearPlan();
    FNodes.clear();
}

// A message goes to one place only. With a positive line and a handler it goes to OnErrorPosition;
// otherwise it goes to OnErrorBox or, without that handler, to the standard dialog.
void TIBPlanFrame::ReportError(const QString& message, const QString& sql, int line, int column)
{
    Q_UNUSED(sql);
    if (line > 0 && OnErrorPosition)
        OnErrorPosition(this, message, line, column);
    else if (OnErrorBox)
        OnErrorBox(message);
    else
        ShowMessageDialog(message, mtError, MsgButton(mbOK));
}

namespace {
// The "line N, column M" a server error names; 0 when none.
void ErrorPositionOf(const QString& message, int& line, int& column)
{
    static const QRegularExpression re(QStringLiteral("line (-?\\d+), column (-?\\d+)"));
    const QRegularExpressionMatch m = re.match(message);
    line = m.hasMatch() ? m.captured(1).toInt() : 0;
    column = m.hasMatch() ? m.captured(2).toInt() : 0;
}
} // namespace

// Prepares the statement without executing it, then draws the plan and builds the adapted text.
// Server errors in preparing are passed to ReportError and not thrown, so PlanText(), empty in
// that case, tells whether there is a plan; the result does not.
bool TIBPlanFrame::PreparePlan(const QString& sql)
{
    ClearPlan();
    FPlanText.clear();
    FAdaptedPlanText.clear();
    if (!Database || !Transaction)
        return true;
    TFIBQuery query;
    query.SetDatabase(Database);
    query.SetTransaction(Transaction);
    query.SetParamCheck(AllowParams);
    query.SetSQLText(sql);
    // The transaction stays open until the end because the look-ups in DrawPlan and GetAdaptedPlan
    // run in it too. Only a transaction started here is committed.
    const bool started = !Transaction->Active();
    if (started)
        Transaction->StartTransaction();
    try {
        query.Prepare();
        FPlanText = query.Plan().trimmed();
    } catch (const EFIBError& e) {
        int line = 0, column = 0;
        ErrorPositionOf(e.Message(), line, column);
        ReportError(e.Message(), sql, line, column);
    }
    if (!FPlanText.isEmpty()) {
        try {
            // ShowParsedPlan deals with plan parser errors itself, so an unreadable plan still
            // keeps its text for the host. The text is dropped only for exceptions that get past
            // it.
            DrawPlan(sql, FPlanText);
        } catch (...) {
            FPlanText.clear();
        }
    }
    if (!FPlanText.isEmpty() && SubstConstraints) {
        try {
            // The adapted text is an extra: when its look-ups fail, the plan and the tree remain
            // and only this text stays empty.
            FAdaptedPlanText = GetAdaptedPlan(Database, Transaction, FPlanText);
        } catch (const std::exception&) {
            FAdaptedPlanText.clear();
        }
    }
    if (started && Transaction->Active())
        Transaction->Commit();
    return true;
}

void TIBPlanFrame::DrawPlan(const QString& sql, const QString& plan)
{
    ShowParsedPlan(sql, ParsePlan(sql, plan, Database, Transaction));
}

// Keeps any exception in the result instead of throwing, so it can be carried to the window's
// thread and handled there. Without a database no look-up object is passed on. The look-ups live
// only for this call, and the nodes hold no reference to them.
TParsedPlan TIBPlanFrame::ParsePlan(const QString& sql, const QString& plan,
                                    TpFIBDatabase* database, TFIBTransaction* transaction)
{
    TParsedPlan parsed;
    try {
        TFIBPlanParserDatabase lookups(database, transaction);
        parsed.Nodes = ParsePlanViews(sql, plan, database ? &lookups : nullptr);
    } catch (...) {
        parsed.Nodes.clear();
        parsed.Failure = std::current_exception();
    }
    return parsed;
}

void TIBPlanFrame::ShowParsedPlan(const QString& sql, TParsedPlan parsed)
{
    try {
        if (FTree)
            FTree->Clear();
        if (FDiagram)
            FDiagram->ClearPlan();
        // Rethrown inside the try block so that a failure of the parse and a failure while filling
        // the views reach the same handlers.
        if (parsed.Failure)
            std::rethrow_exception(parsed.Failure);
        // The old nodes are freed here, which is allowed only because both views were cleared
        // above.
        FNodes = std::move(parsed.Nodes);
        ShowPlanViews(FTree, FDiagram, FNodes);
    } catch (const EIBPlanParser& e) {
        FInternalError->setText(e.Message());
        FInternalError->show();
        FInternalError->raise();
        // Without a diagram the holder is hidden, and the message inside it would not be seen.
        // ExplainPlan hides both again before the next run.
        FDiagramHolder->show();
    } catch (const Exception& e) {
        ClearPlan();
        int line = 0, column = 0;
        ErrorPositionOf(e.Message(), line, column);
        ReportError(e.Message(), sql, line, column);
    }
}

void TIBPlanFrame::ExplainPlan()
{
    FInternalError->clear();
    FInternalError->hide();
    if (!FDiagram)
        FDiagramHolder->hide();
    const QString sql = SQLLines.join(QLatin1Char('\n'));
    // Override cursors form a stack, so this one has to be taken off on the normal way and on the
    // exception way alike.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        PreparePlan(sql);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    QString text = tr("Plan") + QStringLiteral(":\n") + FPlanText + QStringLiteral("\n\n");
    if (SubstConstraints)
        text += QStringLiteral("\n") + tr("Adapted plan") + QStringLiteral(":\n") + FAdaptedPlanText;
    // The host is called also when no plan was obtained; the text then holds the headings alone.
    if (OnPlanText)
        OnPlanText(this, text);
}

// FCoupling breaks the loop between the two views: selecting in the diagram may call
// DiagramSelection, which returns at once while the flag is set. With no focused row, nullptr is
// passed on and the diagram selects nothing.
void TIBPlanFrame::TreeSelectionChanged()
{
    if (FCoupling || !FDiagram)
        return;
    FCoupling = true;
    FDiagram->SelectItem(PlanNodeOf(FTree->FocusedNode()), false);
    FCoupling = false;
}

void TIBPlanFrame::DiagramSelection(const TPlanOperation* item, bool selected)
{
    if (FCoupling)
        return;
    FCoupling = true;
    // A deselection clears the whole tree selection, whichever item it names.
    if (!selected) {
        FTree->SetFocusedNode(nullptr);
        FTree->ClearSelection();
    } else {
        FTree->ClearSelection();
        bool focused = false;
        ForEachTreeNode(FTree, [&](TcxTreeListNode* n) {
            if (PlanNodeOf(n) == item) {
                n->SetSelected(true);
                // Only the first matching row takes the focus; the others are just selected. The
                // change of the current row calls TreeSelectionChanged, which FCoupling holds
                // back.
                if (!focused) {
                    FTree->SetFocusedNode(n);
                    focused = true;
                }
            }
        });
    }
    FCoupling = false;
}

} // namespace harlock
