/*
 * Keeps an editable model of a SQL statement and turns it back into clause texts, while holding
 * the model consistent as parts are renamed, renumbered or removed. A parser owns the tables,
 * joins, conditions, operators and lists; items enter their collection when constructed and leave
 * it when destroyed. Text is built from the bottom up: operands and fields write themselves,
 * collections join them, and clause writers add the keywords. Some writers change the model as
 * they go, dropping blank fields, filling in aliases or rebuilding the grouping list. Cleanup that
 * reaches into the parser's other lists is skipped once the parser is being destroyed.
 */
#include "sqlparse/qb/QBParser.h"

#include "sqlparse/grammar/ParserTexts.h"
#include "sqlparse/qb/QBClasses.h"

#include <algorithm>

namespace harlock {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Characters that can continue an unquoted name. ContainsQualifier tests the character before a
// match with it, so that the key T is not found inside AT.ID.
bool isQualifierChar(QChar ch)
{
    return TTolvCharacter::IsLetter(ch) || TTolvCharacter::IsDigit(ch) || ch == u'_' || ch == u'$';
}

// Index just past a quoted run that opens at from (doubled quotes stay inside).
qsizetype skipQuoted(const QString& text, qsizetype from)
{
    // The caller must pass the index of an opening quote inside the text. For 'it''s' from 0, the
    // pair at 3 and 4 is stepped over as one and the closing quote at 6 gives 7. A run that never
    // closes gives the length of the text, so a scanning loop still ends.
    const QChar quote = text[from];
    qsizetype i = from + 1;
    while (i < text.size()) {
        if (text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

// Decides for TQBValuesItems::GetClauseText whether a value gets quotes around it; a value with a
// code not listed here is written as it stands.
bool isStringType(uint8_t dataType)
{
    switch (dataType) {
    case 1:
    case 16:
    case 18:
    case 23:
    case 24:
    case 38:
    case 39:
        return true;
    default:
        return false;
    }
}

// Works without a parser or a scanner too, falling back to the double quote.
QChar identQuote(const TQBSelectParser* parser)
{
    return parser && parser->Scanner ? parser->Scanner->IdentQuoteChar() : QChar(u'"');
}

// A text written while a table is being removed: a writer that fails (a subquery
// whose joins cannot be written) counts as empty, since a destructor may not throw.
template <class F>
QString textOrEmpty(F write)
{
    try {
        return write();
    } catch (const std::exception&) {
        return QString();
    }
}

// The live subquery of a link, or none; a released or freed subquery clears the link.
TQBSelectParser* liveSubQuery(bool& isSubQuery, const QPointer<TQBSelectParser>& subQuery)
{
    if (!isSubQuery)
        return nullptr;
    // The pointer turns null by itself when the subquery object is deleted, while Released covers
    // one that still exists. The flag is passed by reference and cleared for good, so later writes
    // fall through to the ordinary arguments instead of testing a dead link again.
    if (!subQuery || subQuery->Released) {
        isSubQuery = false;
        return nullptr;
    }
    return subQuery.data();
}

// A name or a dotted chain of names, parts in the quote characters allowed: the only
// ORDER BY entries the writer quotes. Anything else is an expression and stays as read.
bool IsDottedName(const QString& text, QChar quote)
{
    // A blank entry is no name. Among the others T.COL1 and "my col".X pass, T.1COL fails because
    // a part begins with a digit, and A+B fails on the plus sign.
    if (text.trimmed().isEmpty())
        return false;
    bool quoted = false;
    bool partStart = true; // an unquoted part begins with a letter
    for (const QChar ch : text) {
        if (ch == quote) {
            quoted = !quoted;
        } else if (!quoted) {
            if (partStart && ch != u'.' && !TTolvCharacter::IsLetter(ch))
                return false;
            if (!(TTolvCharacter::IsLetter(ch) || TTolvCharacter::IsDigit(ch) || ch == u'_'
                  || ch == u'$' || ch == u'.'))
                return false;
        }
        // Recomputed after each character, so the letter rule applies just to the first character
        // of the text and the first one after an unquoted dot. Inside quotes no character is
        // checked.
        partStart = !quoted && ch == u'.';
    }
    // An odd number of quote characters means an open quote, and such a text is left as an
    // expression.
    return !quoted;
}

} // namespace

// Scans once, remembering in quote which character opened the current quoted text; a null quote
// means the scan is outside. Callers use it to place a subquery or a CASE expression on one line.
QString FlattenSQL(const QString& text)
{
    // Line breaks and runs of blanks outside quoted texts become one blank; a quoted
    // text keeps its contents.
    QString result;
    result.reserve(text.size());
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (!quote.isNull()) {
            result += ch;
            // A doubled quote needs no special case: the first of the pair closes the text and the
            // second opens it again, both are copied, and no blank can be dropped between them.
            if (ch == quote)
                quote = QChar();
            continue;
        }
        if (ch == u'\'' || ch == u'"') {
            quote = ch;
            result += ch;
            continue;
        }
        if (ch == u'\r' || ch == u'\n' || ch == u'\t' || ch == u'\f' || ch == u'\v' || ch == u' ') {
            // A blank is added just when the result does not already end in one, so "A \r\n  B"
            // becomes "A B".
            if (!result.endsWith(u' '))
                result += u' ';
            continue;
        }
        result += ch;
    }
    // A trailing blank is cut unless a quoted text is still open at the end, where the blank
    // belongs to its contents. A blank at the start is not cut.
    if (result.endsWith(u' ') && quote.isNull())
        result.chop(1);
    return result;
}

// Tells whether the text refers to something through key, that is, has key and a dot at the start
// of a name. With key T, SUM(T.ID) matches, while AT.ID and the literal 'T.ID' do not. An empty
// key matches nothing.
bool ContainsQualifier(const QString& text, const QString& key, bool caseSensitive)
{
    if (key.isEmpty())
        return false;
    const QString needle = key + u'.';
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    qsizetype i = 0;
    while (i < text.size()) {
        const bool boundary = i == 0 || !(isQualifierChar(text[i - 1]) || text[i - 1] == u'"');
        // Tested before a quoted run is skipped, so a key that itself opens with a quote, such as
        // "My Tab", can still match at that quote. Swapping the two steps would lose those keys.
        if (boundary && QStringView(text).mid(i).startsWith(needle, cs))
            return true;
        if (text[i] == u'\'' || text[i] == u'"')
            i = skipQuoted(text, i);
        else
            ++i;
    }
    return false;
}

// ---------------------------------------------------------------------------
// TQBCollectionItem

TQBCollectionItem::TQBCollectionItem(TQBCollection* collection) : FCollection(collection)
{
    // The item joins the list while the base part is being constructed, so NewItem has only to
    // allocate it. Constructors of derived items can already rely on Index and on counts that
    // include the new item.
    if (collection)
        collection->FItems.append(this);
}

TQBCollectionItem::~TQBCollectionItem()
{
    // Runs after the destructors of the derived classes, so those still find the item in its
    // collection. Because the item takes itself out here, code that deletes an item must not
    // remove it from the list as well.
    if (FCollection)
        FCollection->FItems.removeOne(this);
}

int TQBCollectionItem::Index() const
{
    return FCollection ? FCollection->IndexOf(this) : -1;
}

// A parser set on the item itself wins over the one of its collection. An item without a
// collection, such as the left operand of a condition, depends on its own.
TQBSelectParser* TQBCollectionItem::GetParser() const
{
    if (Parser)
        return Parser;
    return FCollection ? FCollection->Parser : nullptr;
}

// Gives null once the parser's destructor has begun. Code that touches the parser's other lists
// goes through this, since some of those lists may already be deleted by then.
TQBSelectParser* TQBCollectionItem::LiveParser() const
{
    TQBSelectParser* parser = GetParser();
    return parser && !parser->Destroying() ? parser : nullptr;
}

void TQBCollectionItem::SetParser(TQBSelectParser* parser)
{
    Parser = parser;
}

// Uses the collection's parser, not the item's own, so an item without a collection gets its text
// back unchanged. TQBCriterion::OperandText quotes plain column operands itself for that reason.
QString TQBCollectionItem::QuoteIdent(const QString& s) const
{
    if (FCollection && FCollection->Parser && FCollection->Parser->Scanner)
        return FCollection->Parser->Scanner->QuotedQualifiedName(s);
    return s;
}

// Without a collection there is no parser to ask about case, and the names must match exactly.
bool TQBCollectionItem::SameName(const QString& a, const QString& b) const
{
    return FCollection ? FCollection->SameName(a, b) : a == b;
}

QString TQBCollectionItem::FormatFunctionName(const QString& s) const
{
    const TQBSelectParser* parser = FCollection ? FCollection->Parser : Parser;
    return parser ? parser->FormatFunctionName(s) : s;
}

QString TQBCollectionItem::FormatKeyword(const QString& s) const
{
    const TQBSelectParser* parser = FCollection ? FCollection->Parser : nullptr;
    return parser ? parser->FormatKeyword(s) : s;
}

void TQBCollectionItem::Assign(const TQBCollectionItem& source)
{
    // An item keeps the parser it is bound to: a copy never points into the source's
    // parser, which may be freed first.
    if (!GetParser())
        Parser = source.GetParser();
}

// ---------------------------------------------------------------------------
// TQBCollection

TQBCollection::~TQBCollection()
{
    Clear();
}

TQBSelectParser* TQBCollection::LiveParser() const
{
    return Parser && !Parser->Destroying() ? Parser : nullptr;
}

// Passes the parser down to the items, whose own SetParser hands it on to their nested lists. When
// the parser is the same one nothing is visited, so items must have received it when they were
// added, as AddItem does.
void TQBCollection::SetParser(TQBSelectParser* parser)
{
    if (parser == Parser)
        return;
    Parser = parser;
    for (TQBCollectionItem* item : FItems)
        item->SetParser(parser);
}

// Compares names with double quotes ignored and case treated as the parser says; without a parser
// case counts. With case ignored, "T"."Id" and T.ID are the same name.
bool TQBCollection::SameName(const QString& a, const QString& b) const
{
    const Qt::CaseSensitivity cs =
        !Parser || Parser->GetNamesCaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const bool quotes = a.contains(u'"') || b.contains(u'"');
    // Case folding keeps the length: names of other lengths differ at least by quotes.
    if (!quotes)
        return a.size() == b.size() && QString::compare(a, b, cs) == 0;
    if (QString::compare(a, b, cs) == 0)
        return true;
    QString bareA = a;
    QString bareB = b;
    bareA.remove(u'"');
    bareB.remove(u'"');
    return QString::compare(bareA, bareB, cs) == 0;
}

TQBCollectionItem* TQBCollection::ItemAt(int index) const
{
    // A bad index raises an exception and does not give null, so loops over a list that shrinks
    // have to watch their bounds.
    if (index < 0 || index >= FItems.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FItems[index];
}

TQBCollectionItem* TQBCollection::AddItem()
{
    TQBCollectionItem* item = NewItem();
    // The item is already in the list; this step reaches what is nested in it. For a condition it
    // also replaces an unknown operator caption by the first one of the parser's table.
    item->SetParser(Parser);
    return item;
}

TQBCollectionItem* TQBCollection::InsertItem(int index)
{
    TQBCollectionItem* item = AddItem();
    const int from = int(FItems.size()) - 1;
    // The new item was appended and is now moved into place. The index is clamped, so -1 puts it
    // first, and 10 in a list that had three items puts it at 3, the end.
    FItems.move(from, std::clamp(index, 0, from));
    return item;
}

void TQBCollection::Delete(int index)
{
    TQBCollectionItem* item = ItemAt(index);
    // The removal is announced before the delete, while listeners can still read the complete
    // item. The destructor then takes it out of FItems.
    ItemRemoving(item);
    delete item;
}

void TQBCollection::Clear()
{
    if (FItems.isEmpty())
        return;
    BeginUpdate();
    // Each delete shortens FItems through the item's destructor, which is what ends this loop.
    // ItemRemoving is not called here, so listeners hear nothing of the single items when a
    // collection is cleared.
    while (!FItems.isEmpty())
        delete FItems.last();
    EndUpdate();
}

void TQBCollection::EndUpdate()
{
    // An unmatched call leaves the count at zero, where the next BeginUpdate starts properly.
    if (FUpdateCount > 0)
        --FUpdateCount;
}

void TQBCollection::Assign(const TQBCollection& source)
{
    if (&source == this)
        return;
    // A parser is taken over from the source only when this collection has none, so a copy made
    // inside one statement stays bound to that statement.
    if (!Parser)
        SetParser(source.Parser);
    // Held open across the clearing and the copying. Clear has its own pair, but the count stays
    // above zero, so TQBTableDefs::EndUpdate looks for alias clashes once, after the last item is
    // in place.
    BeginUpdate();
    Clear();
    for (const TQBCollectionItem* item : source.FItems)
        AddItem()->Assign(*item);
    EndUpdate();
}

// ---------------------------------------------------------------------------
// TQBFunctionDef

TQBFunctionDef::TQBFunctionDef(TQBCollection* collection)
    : TQBCollectionItem(collection), Arguments(new TQBFunctionDefs(this))
{
}

TQBFunctionDef::~TQBFunctionDef()
{
    delete Arguments;
}

void TQBFunctionDef::SetText(const QString& s)
{
    if (s != Text)
        Text = s;
}

void TQBFunctionDef::SetKind(uint8_t k)
{
    if (k != Kind)
        Kind = k;
}

void TQBFunctionDef::ClearItem()
{
    Text.clear();
    Kind = 0;
    ColumnFree = false;
    Arguments->Clear();
}

void TQBFunctionDef::SetParser(TQBSelectParser* parser)
{
    TQBCollectionItem::SetParser(parser);
    Arguments->SetParser(parser);
}

void TQBFunctionDef::Assign(const TQBCollectionItem& source)
{
    TQBCollectionItem::Assign(source);
    // A source of another type hands over no more than what the base Assign took. The copying
    // methods of the other items follow the same pattern.
    const auto* other = dynamic_cast<const TQBFunctionDef*>(&source);
    if (!other)
        return;
    Arguments->Assign(*other->Arguments);
    Kind = other->Kind;
    Text = other->Text;
    OuterMark = other->OuterMark;
    Unqualified = other->Unqualified;
    ColumnFree = other->ColumnFree;
}

// Climbs from an argument list to the item that owns it, then to that item's own list, until the
// owner is a table. For ID in SUM(ABS(ID)) it passes ABS and SUM on the way. Operands of a
// condition have no owning table, and the result is null.
TQBTableDef* TQBFunctionDef::OwningTable() const
{
    const TQBCollection* collection = Collection();
    while (collection) {
        const auto* list = dynamic_cast<const TQBFunctionDefs*>(collection);
        if (!list)
            return nullptr;
        if (auto* table = dynamic_cast<TQBTableDef*>(list->OwnerItem))
            return table;
        const auto* owner = dynamic_cast<const TQBFunctionDef*>(list->OwnerItem);
        if (!owner)
            return nullptr;
        collection = owner->Collection();
    }
    return nullptr;
}

bool TQBFunctionDef::IsPlainColumn() const
{
    return Kind == qikColumn && Arguments->Count() == 0;
}

bool TQBFunctionDef::IsBlank() const
{
    // An empty or blank string is a value of its own.
    return Kind != qikString && GetName().trimmed().isEmpty();
}

// The first form that fits wins: a blank item writes nothing, a live subquery is written in
// parentheses on one line, arguments give NAME(a, b) whatever the Kind, and what is left goes by
// Kind. An item linked to a subquery therefore still needs a non-blank name to be written.
QString TQBFunctionDef::GetText()
{
    if (IsBlank())
        return QString();
    if (TQBSelectParser* sub = liveSubQuery(IsSubQuery, SubQuery)) {
        const QString text = sub->GetSQL();
        return text.isEmpty() ? QString() : u'(' + FlattenSQL(text) + u')';
    }
    if (Arguments->Count() > 0)
        return FormatFunctionName(Text) + u'(' + Arguments->GetText() + u')';
    TQBSelectParser* parser = LiveParser();
    switch (Kind) {
    case qikFunction:
        return FormatFunctionName(Text)
               + ((!parser || parser->GetEmptyArgumentBrackets()) ? QStringLiteral("()") : QString());
    case qikColumn: {
        const QString name = Text == QStringLiteral("*") ? Text : QuoteIdent(Text);
        const TQBTableDef* table = OwningTable();
        if (!table)
            return name;
        // An operand of an expression keeps the qualifier it was written with.
        const QChar quote =
            parser && parser->Scanner ? parser->Scanner->IdentQuoteChar() : QChar(u'"');
        if (!ExtractQualifier(Text, quote, quote).isEmpty())
            return name;
        // With two or more named tables the column stays bare, since adding this table's name
        // would claim an owner the statement did not state. With a single named table there is no
        // doubt and the qualifier is added. Tables with a blank name are not counted.
        if (Unqualified) {
            int named = 0;
            if (const TQBTableDefs* tables = table->Tables())
                for (int t = 0; t < tables->Count(); ++t)
                    if (!tables->Items(t)->IsBlank())
                        ++named;
            if (named > 1)
                return name;
        }
        QString qualifier = table->ColumnQualifier();
        if (qualifier.isEmpty())
            return name;
        // The table's own name goes through the scanner's quoting in every case, an alias just
        // when identifier quoting is switched on.
        if (parser && parser->Scanner
            && (parser->Scanner->GetQuoteIdentifiers() || qualifier == table->Name))
            qualifier = QuoteIdent(qualifier);
        return qualifier + u'.' + name;
    }
    case qikString: {
        QString result;
        if (parser && parser->Scanner) {
            result = parser->Scanner->QuotedString(Text);
        } else if (Text.size() >= 2 && (Text.front() == u'\'' || Text.front() == u'"')
                   && Text.back() == Text.front()) {
            // Without a scanner, a text already enclosed in matching quotes is kept, so it does
            // not get a second pair.
            result = Text;
        } else {
            result = QuoteText(Text, u'\'', u'\'');
        }
        // An empty result is still written as a pair of quotes; nothing at all would leave a hole
        // in an argument list, as in F(, 1).
        return result.isEmpty() ? QStringLiteral("''") : result;
    }
    case qikParameter:
        return u':' + Text;
    default:
        return Text;
    }
}

// ---------------------------------------------------------------------------
// TQBFunctionDefs

TQBCollectionItem* TQBFunctionDefs::NewItem()
{
    return new TQBFunctionDef(this);
}

QString TQBFunctionDefs::GetText()
{
    // A subquery that cannot be written turns the link off and gives an empty text, so the failure
    // does not reach the clause being written and the next call uses the plain arguments.
    try {
        if (TQBSelectParser* sub = liveSubQuery(IsSubQuery, SubQuery)) {
            const QString text = sub->GetSQL();
            if (text.isEmpty())
                return QString();
            const TQBSelectParser* parser = LiveParser();
            const QString name = parser ? parser->FormatFunctionName(FunctionName) : FunctionName;
            // The function name goes directly before the parenthesis, as in EXISTS(SELECT ...); an
            // empty name leaves just the parenthesised subquery.
            return name + u'(' + FlattenSQL(text) + u')';
        }
        QStringList parts;
        for (int i = 0; i < Count(); ++i)
            parts << Items(i)->GetText();
        return parts.join(QStringLiteral(", "));
    } catch (const std::exception&) {
        IsSubQuery = false;
        return QString();
    }
}

// Same as GetText for a linked subquery but without the function name, and empty when no live
// subquery is linked.
QString TQBFunctionDefs::GetSubQueryText()
{
    try {
        if (TQBSelectParser* sub = liveSubQuery(IsSubQuery, SubQuery))
            return u'(' + FlattenSQL(sub->GetSQL()) + u')';
    } catch (const std::exception&) {
        IsSubQuery = false;
    }
    return QString();
}

void TQBFunctionDefs::Assign(const TQBCollection& source)
{
    TQBCollection::Assign(source);
    if (const auto* other = dynamic_cast<const TQBFunctionDefs*>(&source)) {
        FunctionName = other->FunctionName;
        // The subquery itself is not cloned: both lists now point at the same object, and each
        // drops its link when it finds that object gone or released.
        IsSubQuery = other->IsSubQuery;
        SubQuery = other->SubQuery;
    }
}

// ---------------------------------------------------------------------------
// TQBFieldDef

TQBFieldDef::TQBFieldDef(TQBCollection* collection)
    : TQBFunctionDef(collection),
      CaseConditions(new TQBCriterias(GetParser())),
      CaseResults(new TQBFunctionDefs(this))
{
    // Number is the field's place in the statement, counted over the fields of all tables from
    // zero. The base constructor has already added this field, so with three fields before it the
    // total is 4 and Number is 3.
    if (const TQBTableDefs* tables = TableList())
        Number = tables->TotalFieldCount() - 1;
    else
        Number = std::max(Index(), 0);
}

TQBFieldDef::~TQBFieldDef()
{
    // Closes the gap this field leaves: with numbers 0 to 3, removing 1 turns 2 into 1 and 3 into
    // 2. A detached field has handed its number to a copy, so here neither the numbers nor ORDER
    // BY may change.
    if (!FDetached) {
        if (TQBTableDefs* tables = TableList()) {
            for (int t = 0; t < tables->Count(); ++t) {
                const TQBFieldDefs* fields = tables->Items(t)->Fields;
                for (int f = 0; f < fields->Count(); ++f) {
                    TQBFieldDef* field = fields->Items(f);
                    if (field != this && field->Number > Number)
                        --field->Number;
                }
            }
        } else if (const TQBCollection* list = Collection()) {
            for (int i = 0; i < list->Count(); ++i) {
                auto* field = dynamic_cast<TQBFieldDef*>(list->ItemAt(i));
                if (field && field != this && field->Number > Number)
                    --field->Number;
            }
        }
        // The first ORDER BY entry equal to the alias goes with the field, as it would name a
        // column that is no longer there. Delete on the list also removes the direction kept
        // beside it.
        if (TQBSelectParser* parser = LiveParser(); parser && !Alias.isEmpty()) {
            for (int i = 0; i < parser->OrderBy->size(); ++i) {
                if (parser->OrderBy->at(i).compare(Alias, Qt::CaseInsensitive) == 0) {
                    parser->OrderBy->Delete(i);
                    break;
                }
            }
        }
    }
    delete CaseConditions;
    delete CaseResults;
}

TQBTableDef* TQBFieldDef::Table() const
{
    const auto* list = dynamic_cast<const TQBFieldDefs*>(Collection());
    return list ? dynamic_cast<TQBTableDef*>(list->OwnerItem) : nullptr;
}

TQBTableDefs* TQBFieldDef::TableList() const
{
    const TQBTableDef* table = Table();
    return table ? table->Tables() : nullptr;
}

// Outside a table there are no aliases to compare with, so a forced alias is simply the base with
// 1 added.
QString TQBFieldDef::MakeUniqueAlias(const QString& base, bool force) const
{
    if (const TQBTableDefs* tables = TableList())
        return tables->MakeUniqueAlias(base, force);
    return force ? base + u'1' : base;
}

void TQBFieldDef::ClearItem()
{
    TQBFunctionDef::ClearItem();
    Alias = GetName();
}

// An item that is neither plain nor a column has no natural column name, so it gets one: FIELD_1,
// or the next free number. An alias that already differs from the name is kept.
void TQBFieldDef::SetKind(uint8_t k)
{
    Kind = k;
    const QString name = GetName();
    const bool ownAlias = !Alias.isEmpty() && !name.isEmpty() && Alias != name;
    if (!ownAlias && k != qikPlain && k != qikColumn)
        Alias = MakeUniqueAlias(QStringLiteral("FIELD_"), true);
}

void TQBFieldDef::SetParser(TQBSelectParser* parser)
{
    TQBFunctionDef::SetParser(parser);
    CaseConditions->SetParser(parser);
    CaseResults->SetParser(parser);
}

void TQBFieldDef::Assign(const TQBCollectionItem& source)
{
    TQBFunctionDef::Assign(source);
    const auto* other = dynamic_cast<const TQBFieldDef*>(&source);
    if (!other)
        return;
    // Number is not copied: the target keeps the one its constructor gave it, so two fields do not
    // share a place. AdoptColumns, which moves a field, sets the number itself.
    Alias = other->Alias;
    ParamType = other->ParamType;
    DataType = other->DataType;
    Value = other->Value;
    ValueText = other->ValueText;
    ArgumentName = other->ArgumentName;
    CaseConditions->Assign(*other->CaseConditions);
    CaseResults->Assign(*other->CaseResults);
    IsCase = other->IsCase;
}

// Moves the field within the statement's order and shifts those in between by one. Moving 1 to 3
// turns 2 into 1 and 3 into 2; moving 3 to 1 turns 1 into 2 and 2 into 3. A target outside the
// existing numbers is ignored, which keeps them free of gaps. The fields stay in their tables'
// lists.
void TQBFieldDef::MoveToNumber(int n)
{
    TQBTableDefs* tables = TableList();
    if (!tables) {
        Number = std::max(Index(), 0);
        return;
    }
    if (n < 0 || n >= tables->TotalFieldCount() || n == Number)
        return;
    const int current = Number;
    for (int t = 0; t < tables->Count(); ++t) {
        const TQBFieldDefs* fields = tables->Items(t)->Fields;
        for (int f = 0; f < fields->Count(); ++f) {
            TQBFieldDef* field = fields->Items(f);
            if (field == this)
                continue;
            if (current < n && field->Number > current && field->Number <= n)
                --field->Number;
            else if (n < current && field->Number >= n && field->Number < current)
                ++field->Number;
        }
    }
    Number = n;
}

// Writes the field as the statement needs it: a select item with its alias, a bare column for
// INSERT, an assignment for UPDATE, nothing for DELETE. Blank items give an empty text, which the
// callers leave out, except for a CASE, whose operand may be missing.
QString TQBFieldDef::GetText()
{
    const QString item =
        Kind == qikString ? TQBFunctionDef::GetText() : TQBFunctionDef::GetText().trimmed();
    if (item.isEmpty() && !IsCase)
        return QString();
    TQBSelectParser* parser = Parser && !Parser->Destroying() ? Parser : nullptr;
    if (!parser)
        return item;
    switch (parser->StatementKind) {
    // INSERT needs just the column name here; TQBValuesItems::GetClauseText writes the value.
    case qskInsert:
        return QuoteIdent(Text);
    case qskUpdate:
        return QuoteIdent(Text) + QStringLiteral(" = ")
               + (ValueText.isEmpty() ? FormatKeyword(QStringLiteral("NULL")) : ValueText);
    case qskDelete:
        return QString();
    default:
        break;
    }
    if (IsCase) {
        QString text = CaseText();
        if (!Alias.isEmpty())
            text += FormatKeyword(QStringLiteral(" AS ")) + QuoteIdent(Alias);
        return text;
    }
    // Only a column reference is named after itself: any other item keeps its alias, and a
    // column keeps one that differs from its name (a quoted lower-case alias, say).
    if (!Alias.isEmpty() && (!IsPlainColumn() || !SameName(Alias, GetName())))
        return item + u' ' + FormatKeyword(QStringLiteral("AS")) + u' ' + QuoteIdent(Alias);
    // A field of a subquery is given an alias so that the outer query can refer to it, and the
    // alias is stored, so writing changes the model. With two fields named ID and no aliases, the
    // first takes ID and is written without AS, the second finds ID in use and becomes ID1.
    if (Alias.isEmpty() && !parser->IsMainQuery()) {
        Alias = MakeUniqueAlias(GetName(), false);
        // An alias equal to the name is written as the next write writes it.
        if (Alias.compare(GetName(), Qt::CaseInsensitive) == 0)
            return item;
        return item + QStringLiteral(" AS ") + Alias;
    }
    return item;
}

// Pairs conditions and results by index. A condition without text is written as the ELSE branch,
// so it has to stand last to give a valid CASE.
QString TQBFieldDef::CaseText()
{
    const QString item = TQBFunctionDef::GetText().trimmed();
    QString text = FormatKeyword(QStringLiteral("CASE")) + u' ' + item;
    for (int i = 0; i < CaseConditions->Count(); ++i) {
        const QString condition = CaseConditions->Items(i)->GetText();
        text += kCrLf + QStringLiteral("    ");
        text += FormatKeyword(condition.isEmpty() ? QStringLiteral("ELSE ") : QStringLiteral("WHEN "));
        // These condition groups have no owner item, so a non-empty condition text already ends in
        // a line break and THEN starts on a line of its own.
        text += condition + u' ';
        if (!condition.isEmpty())
            text += QStringLiteral("     ") + FormatKeyword(QStringLiteral("THEN "));
        if (i < CaseResults->Count())
            text += CaseResults->Items(i)->GetText();
    }
    return text + kCrLf + QStringLiteral("  ") + FormatKeyword(QStringLiteral("END"));
}

// The item without its alias, with a CASE put on one line. The GROUP BY writer needs this form,
// because an alias may not follow a grouped expression.
QString TQBFieldDef::ExpressionText()
{
    return IsCase ? FlattenSQL(CaseText()) : TQBFunctionDef::GetText();
}

// ---------------------------------------------------------------------------
// TQBFieldDefs

TQBFieldDefs::~TQBFieldDefs()
{
    // The list is emptied here and not left to the base destructor. Item destructors find their
    // siblings by casting the collection to its derived type, and that cast fails once destruction
    // has reached the base class. The other collections that clear themselves in their destructors
    // gain the same.
    Clear();
}

TQBCollectionItem* TQBFieldDefs::NewItem()
{
    return new TQBFieldDef(this);
}

TQBFieldDef* TQBFieldDefs::FindByAlias(const QString& s) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameName(Items(i)->Alias, s))
            return Items(i);
    return nullptr;
}

TQBFieldDef* TQBFieldDefs::FindByName(const QString& s) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameName(Items(i)->GetName(), s))
            return Items(i);
    return nullptr;
}

QString TQBFieldDefs::GetText()
{
    // Writing prunes the model: blank fields are deleted, and the later fields are renumbered by
    // the destructor. Going backwards keeps the indexes still to be visited valid.
    for (int i = Count() - 1; i >= 0; --i)
        if (Items(i)->IsBlank())
            Delete(i);
    QStringList lines;
    for (int i = 0; i < Count(); ++i) {
        TQBFieldDef* field = Items(i);
        // Input parameters of a procedure are passed to it and are not columns of its result, so
        // they do not appear in the list.
        if (field->IsInputParameter())
            continue;
        const QString text = field->GetText();
        if (!text.isEmpty())
            lines << QStringLiteral("  ") + text;
    }
    return lines.join(u',' + kCrLf);
}

// ---------------------------------------------------------------------------
// TQBTableDef

TQBTableDef::TQBTableDef(TQBCollection* collection)
    : TQBCollectionItem(collection), Fields(new TQBFieldDefs(this))
{
}

// Unbinds the joins and removes what mentions the table elsewhere: fields of other tables, ORDER
// BY entries, and WHERE and HAVING conditions. Its own fields go last. The search needs the parser
// and its lists, so none of it happens while the parser is being destroyed or when the table is in
// no table list.
TQBTableDef::~TQBTableDef()
{
    TQBTableDefs* tables = Tables();
    TQBSelectParser* parser = LiveParser();
    if (tables && parser) {
        TQBJoinDefs* joins = parser->Joins;
        for (int i = joins->Count() - 1; i >= 0; --i) {
            TQBJoinDef* join = joins->Items(i);
            // Joins with an end that matches no table are dropped. The dying table is still in the
            // list at this point, so its own joins are found and stay; they just lose their
            // pointers below.
            if (!tables->FindTable(join->LeftAlias) || !tables->FindTable(join->RightAlias)) {
                joins->Delete(i);
                continue;
            }
            // Joins never keep a pointer to a table that is gone.
            if (join->LeftTable == this)
                join->LeftTable = nullptr;
            if (join->RightTable == this)
                join->RightTable = nullptr;
            if (join->HostTable == this)
                join->HostTable = nullptr;
        }
        QString key = Alias.isEmpty() ? Name : Alias;
        // The key is brought into the quoted form the scanner writes, because it is compared with
        // written texts.
        if (parser->Scanner)
            key = parser->Scanner->QuotedQualifiedName(key);
        if (!key.isEmpty()) {
            const bool cs = parser->GetNamesCaseSensitive();
            for (int t = tables->Count() - 1; t >= 0; --t) {
                TQBTableDef* other = tables->Items(t);
                if (other == this)
                    continue;
                // A field of another table can use this one, as A.X + T.QTY does when T goes. Its
                // text is written out and searched for the key followed by a dot. The loop runs
                // backwards because it deletes.
                for (int f = other->Fields->Count() - 1; f >= 0; --f)
                    if (ContainsQualifier(textOrEmpty([&] { return other->Fields->Items(f)->GetText(); }),
                                          key, cs))
                        other->Fields->Delete(f);
            }
            const QString prefix = key + u'.';
            TQBOrderByItems* orderBy = parser->OrderBy;
            for (int i = int(orderBy->size()) - 1; i >= 0; --i)
                if (orderBy->at(i).startsWith(prefix, cs ? Qt::CaseSensitive : Qt::CaseInsensitive))
                    orderBy->Delete(i);
            for (TQBCriterions* list : {static_cast<TQBCriterions*>(parser->Where),
                                        static_cast<TQBCriterions*>(parser->Having)}) {
                for (int i = list->Count() - 1; i >= 0; --i) {
                    TQBCriterion* criterion = list->Items(i);
                    const QString text = textOrEmpty([&] {
                        // With a subquery on the right, just the left operand is tested, so a name
                        // inside the subquery's own text does not remove the condition.
                        return criterion->Operands->IsSubQuery ? criterion->LeftOperand->GetText()
                                                               : criterion->GetText();
                    });
                    if (ContainsQualifier(text, key, cs))
                        list->Delete(i);
                }
            }
        }
    }
    delete Fields;
}

TQBTableDefs* TQBTableDef::Tables() const
{
    return dynamic_cast<TQBTableDefs*>(Collection());
}

void TQBTableDef::SetParser(TQBSelectParser* parser)
{
    TQBCollectionItem::SetParser(parser);
    Fields->SetParser(parser);
}

void TQBTableDef::Assign(const TQBCollectionItem& source)
{
    TQBCollectionItem::Assign(source);
    const auto* other = dynamic_cast<const TQBTableDef*>(&source);
    if (!other)
        return;
    Alias = other->Alias;
    Fields->Assign(*other->Fields);
    Name = other->Name;
    TableKind = other->TableKind;
    Suffix = other->Suffix;
    CrossJoined = other->CrossJoined;
}

// The name to put before a column: the alias when it differs from the table name, otherwise the
// name without its own qualifier, so that a table written as OWNER.T gives T.ID.
QString TQBTableDef::ColumnQualifier() const
{
    if (!Alias.isEmpty() && Alias != Name)
        return Alias;
    const TQBSelectParser* parser = LiveParser();
    if (parser && parser->Scanner) {
        const QChar quote = parser->Scanner->IdentQuoteChar();
        if (!ExtractQualifier(Name, quote, quote).isEmpty())
            return ExtractFieldName(Name, quote, quote);
    }
    return Name;
}

void TQBTableDef::SetTableName(const QString& s)
{
    if (s == Name)
        return;
    // An alias that was empty or merely repeated the old name follows the new one: A with alias A
    // becomes B with alias B. An alias chosen separately, such as X, stays.
    if (Alias == Name || Alias.isEmpty())
        Alias = s;
    Name = s;
}

// Renames the table wherever the model refers to it by alias: both ends and the host of its joins,
// and the qualifiers of ORDER BY entries. Without a live parser just the field changes.
void TQBTableDef::SetTableAlias(const QString& s)
{
    if (s == Alias)
        return;
    const QString old = Alias;
    TQBSelectParser* parser = LiveParser();
    if (parser) {
        TQBJoinDefs* joins = parser->Joins;
        for (int i = 0; i < joins->Count(); ++i) {
            TQBJoinDef* join = joins->Items(i);
            // A join not resolved yet still names the table by its alias.
            const bool left = join->LeftTable ? join->LeftTable == this
                                              : SameName(join->LeftAlias, old);
            const bool right = join->RightTable ? join->RightTable == this
                                                : SameName(join->RightAlias, old);
            if (left)
                join->LeftAlias = s;
            if (right)
                join->RightAlias = s;
            if ((left || right) && join->HostAlias == old)
                join->HostAlias = s;
        }
        const TQBTableDefs* tables = Tables();
        const QChar quote = identQuote(parser);
        const bool cs = parser->GetNamesCaseSensitive();
        // The new alias goes into the ORDER BY texts in the form they would be written in, quoted
        // when identifier quoting is on.
        const QString written = parser->Scanner && parser->Scanner->GetQuoteIdentifiers()
                                    ? parser->Scanner->QuotedQualifiedName(s)
                                    : s;
        TQBOrderByItems* orderBy = parser->OrderBy;
        orderBy->BeginUpdate();
        for (QString& entry : *orderBy) {
            const QString qualifier = ExtractQualifier(entry, quote, quote);
            const QString name = ExtractFieldName(entry, quote, quote);
            if (qualifier.isEmpty() || name.trimmed().isEmpty() || !SameName(qualifier, old))
                continue;
            // If another table has the same alias, the entry may belong to that one, so it is left
            // alone.
            bool otherAlias = false;
            for (int t = 0; tables && t < tables->Count(); ++t)
                if (tables->Items(t) != this && SameName(tables->Items(t)->Alias, qualifier))
                    otherAlias = true;
            if (otherAlias)
                continue;
            // Replaces the first occurrence, which is the qualifier since it stands before the
            // name: with T renamed to X, T.TOTAL becomes X.TOTAL and the T of the column stays.
            const qsizetype at =
                entry.indexOf(qualifier, 0, cs ? Qt::CaseSensitive : Qt::CaseInsensitive);
            if (at >= 0)
                entry.replace(at, qualifier.size(), written);
        }
        orderBy->EndUpdate();
    }
    Alias = s;
}

// Moves columns that hang under the nameless table to this one when the dataset has a field of
// that name, compared without case. Plain items and columns move; functions, expressions and
// constants stay where they are. Nothing happens if there is no nameless table or if this is the
// one.
void TQBTableDef::AdoptColumns(const QStringList& datasetFields)
{
    TQBTableDefs* tables = Tables();
    if (!tables)
        return;
    TQBTableDef* holder = nullptr;
    for (int t = 0; t < tables->Count() && !holder; ++t)
        if (tables->Items(t)->Name.isEmpty())
            holder = tables->Items(t);
    if (!holder || holder == this)
        return;
    for (int i = holder->Fields->Count() - 1; i >= 0; --i) {
        TQBFieldDef* column = holder->Fields->Items(i);
        if (column->Kind != qikPlain && column->Kind != qikColumn)
            continue;
        if (!datasetFields.contains(column->GetName(), Qt::CaseInsensitive))
            continue;
        // The copy goes before the first field with a higher number: with 0 and 4 already here, a
        // column numbered 2 is inserted at index 1. With no higher number it goes to the end.
        int at = Fields->Count();
        for (int j = 0; j < Fields->Count(); ++j) {
            if (Fields->Items(j)->Number > column->Number) {
                at = j;
                break;
            }
        }
        TQBFieldDef* copy = Fields->Insert(at);
        copy->Assign(*column);
        // The constructor gave the copy a fresh number at the end, so the place of the old column
        // has to be set after the copying.
        copy->Number = column->Number;
        // The copy holds the number now: the old column leaves without renumbering the
        // others or touching ORDER BY.
        column->FDetached = true;
        delete column;
    }
}

// ---------------------------------------------------------------------------
// TQBTableDefs

TQBTableDefs::~TQBTableDefs()
{
    Clear();
}

TQBCollectionItem* TQBTableDefs::NewItem()
{
    return new TQBTableDef(this);
}

TQBTableDef* TQBTableDefs::FindTableByAlias(const QString& s) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameName(Items(i)->Alias, s))
            return Items(i);
    return nullptr;
}

TQBTableDef* TQBTableDefs::FindTableByName(const QString& s) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameName(Items(i)->Name, s))
            return Items(i);
    return nullptr;
}

// An alias wins over a name. If A has the alias B and another table is named B, the text B finds
// A, since inside the statement B means A.
TQBTableDef* TQBTableDefs::FindTable(const QString& s) const
{
    TQBTableDef* table = FindTableByAlias(s);
    return table ? table : FindTableByName(s);
}

int TQBTableDefs::TotalFieldCount() const
{
    int total = 0;
    for (int i = 0; i < Count(); ++i)
        total += Items(i)->Fields->Count();
    return total;
}

// Gives the fields in statement order, whatever table holds them. A slot is null when no field has
// its number, the first field wins when two share one, and numbers out of range are left out.
// Callers therefore have to test each entry for null.
QList<TQBFieldDef*> TQBTableDefs::FieldsByNumber() const
{
    const int total = TotalFieldCount();
    QList<TQBFieldDef*> byNumber(total, nullptr);
    for (int t = 0; t < Count(); ++t) {
        const TQBFieldDefs* fields = Items(t)->Fields;
        for (int f = 0; f < fields->Count(); ++f) {
            TQBFieldDef* field = fields->Items(f);
            if (field->Number >= 0 && field->Number < total && !byNumber[field->Number])
                byNumber[field->Number] = field;
        }
    }
    return byNumber;
}

// Builds a one-time lookup from alias to table, keeping the first table for an alias just as
// FindTableByAlias would. It is a snapshot with plain pointers: it must not outlive a renaming,
// adding or removal of tables.
TQBTableAliasIndex::TQBTableAliasIndex(const TQBTableDefs* tables) : FTables(tables)
{
    FCaseSensitive = !tables->Parser || tables->Parser->GetNamesCaseSensitive();
    for (int i = 0; i < tables->Count() && FComplete; ++i) {
        TQBTableDef* table = tables->Items(i);
        const std::optional<QString> key = Key(table->Alias);
        if (!key)
            FComplete = false;
        else if (!FFirst.contains(*key))
            FFirst.insert(*key, table);
    }
}

// Brings a name into the form in which equal keys mean equal names under SameName: quotes dropped,
// case folded when case does not count. Any change to SameName has to be matched here. A name with
// surrogate pairs gets no key, since folding one half at a time would not agree with the
// comparison.
std::optional<QString> TQBTableAliasIndex::Key(const QString& s) const
{
    QString key;
    key.reserve(s.size());
    for (const QChar c : s) {
        // The comparison folds surrogate pairs as one character.
        if (c.isSurrogate())
            return std::nullopt;
        if (c != u'"')
            key += FCaseSensitive ? c : c.toCaseFolded();
    }
    return key;
}

TQBTableDef* TQBTableAliasIndex::Find(const QString& alias) const
{
    // If one of the tables had no key, the index is incomplete and a miss would prove nothing, so
    // the slower search through the list answers instead. The same happens when the alias asked
    // for has no key.
    const std::optional<QString> key = FComplete ? Key(alias) : std::nullopt;
    if (!key)
        return FTables->FindTableByAlias(alias);
    return FFirst.value(*key, nullptr);
}

TQBFieldDef* TQBTableDefs::FindFieldByNumber(int n) const
{
    for (int t = 0; t < Count(); ++t) {
        const TQBFieldDefs* fields = Items(t)->Fields;
        for (int f = 0; f < fields->Count(); ++f)
            if (fields->Items(f)->Number == n)
                return fields->Items(f);
    }
    return nullptr;
}

bool TQBTableDefs::AliasInUse(const QString& alias) const
{
    for (int t = 0; t < Count(); ++t) {
        const TQBFieldDefs* fields = Items(t)->Fields;
        for (int f = 0; f < fields->Count(); ++f)
            if (SameName(fields->Items(f)->Alias, alias))
                return true;
    }
    return false;
}

// Counts up until no field of any table uses the name: with ID and ID1 taken, ID gives ID2. With
// force the bare base is not accepted even when it is free, so FIELD_ gives FIELD_1.
QString TQBTableDefs::MakeUniqueAlias(const QString& base, bool force) const
{
    QString candidate = base;
    int counter = 0;
    bool forced = force;
    while (forced || AliasInUse(candidate)) {
        forced = false;
        ++counter;
        candidate = base + QString::number(counter);
    }
    return candidate;
}

bool TQBTableDefs::HasProcedure() const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->TableKind == 1)
            return true;
    return false;
}

namespace {

// Tells the model listeners of the collection's parser, when it has one that lives.
template <class Item>
void TellModelListeners(const TQBCollection* collection, void (TQBModelListener::*event)(Item*), Item* item)
{
    if (const TQBSelectParser* parser = collection->LiveParser())
        parser->NotifyModelListeners([event, item](TQBModelListener* l) { (l->*event)(item); });
}

} // namespace

// AddItem does not announce a table by itself; the caller does it through this method, when the
// table is ready to be looked at.
void TQBTableDefs::AnnounceAdded(TQBTableDef* table)
{
    TellModelListeners(this, &TQBModelListener::TableAdded, table);
}

void TQBTableDefs::ItemRemoving(TQBCollectionItem* item)
{
    TellModelListeners(this, &TQBModelListener::TableRemoving, static_cast<TQBTableDef*>(item));
}

// When the outermost update ends, settles clashes between a field's name and the alias of another
// field in the same table. With ID and NAME AS ID, the first would be mistaken for the second, so
// it gets the alias ID1; an item that is not a column gets FIELD_1 or the next free number.
void TQBTableDefs::EndUpdate()
{
    TQBCollection::EndUpdate();
    if (UpdateCount() > 0)
        return;
    for (int t = 0; t < Count(); ++t) {
        const TQBFieldDefs* fields = Items(t)->Fields;
        for (int f = 0; f < fields->Count(); ++f) {
            TQBFieldDef* field = fields->Items(f);
            const QString name = field->GetName();
            if (name.isEmpty())
                continue;
            bool clash = false;
            for (int g = 0; g < fields->Count() && !clash; ++g) {
                const TQBFieldDef* other = fields->Items(g);
                clash = other != field && !other->Alias.isEmpty() && SameName(other->Alias, name);
            }
            if (!clash)
                continue;
            field->Alias = field->Kind == qikColumn
                               ? MakeUniqueAlias(name, true)
                               : MakeUniqueAlias(QStringLiteral("FIELD_"), true);
        }
    }
}

// ---------------------------------------------------------------------------
// Joins

void TQBJoinDef::ResolveTables(const TQBTableAliasIndex* index)
{
    // Turns the stored aliases into table pointers. An empty alias leaves its pointer as it is; an
    // alias without a table raises an exception, and so does any filled alias when there is no
    // live parser.
    const TQBSelectParser* parser = LiveParser();
    auto resolve = [&](const QString& alias, TQBTableDef*& table) {
        if (alias.isEmpty())
            return;
        table = !parser ? nullptr : index ? index->Find(alias) : parser->Tables->FindTableByAlias(alias);
        if (!table)
            throw Exception(ParserLocalizedText(QStringLiteral("QBCannotBindJoin"),
                                                QStringLiteral("Cannot bind JOIN expression")));
    };
    resolve(LeftAlias, LeftTable);
    resolve(RightAlias, RightTable);
    resolve(HostAlias, HostTable);
}

void TQBJoinDef::Assign(const TQBCollectionItem& source)
{
    TQBCollectionItem::Assign(source);
    const auto* other = dynamic_cast<const TQBJoinDef*>(&source);
    if (!other)
        return;
    // The table pointers are not copied, as they lead into the source's statement. The aliases
    // are, and ResolveTables finds the matching tables in the new one.
    JoinKind = other->JoinKind;
    LeftField = other->LeftField;
    RightField = other->RightField;
    LeftAlias = other->LeftAlias;
    RightAlias = other->RightAlias;
    Operator = other->Operator;
    std::copy(std::begin(other->Flags), std::end(other->Flags), std::begin(Flags));
    LeftIsExpression = other->LeftIsExpression;
    RightIsExpression = other->RightIsExpression;
}

TQBJoinDefs::~TQBJoinDefs()
{
    Clear();
}

TQBCollectionItem* TQBJoinDefs::NewItem()
{
    return new TQBJoinDef(this);
}

TQBJoinDef* TQBJoinDefs::Add()
{
    TQBJoinDef* join = TQBTypedCollection::Add();
    join->Flags[0] = 1;
    return join;
}

void TQBJoinDefs::AnnounceAdded(TQBJoinDef* join)
{
    TellModelListeners(this, &TQBModelListener::JoinAdded, join);
}

void TQBJoinDefs::AnnounceChanged(TQBJoinDef* join)
{
    TellModelListeners(this, &TQBModelListener::JoinChanged, join);
}

void TQBJoinDefs::ItemRemoving(TQBCollectionItem* item)
{
    TellModelListeners(this, &TQBModelListener::JoinRemoving, static_cast<TQBJoinDef*>(item));
}

void TQBJoinDefs::ResolveAll()
{
    const TQBSelectParser* parser = LiveParser();
    // One index serves all joins, so the tables are not searched again for each alias. The first
    // join that cannot be bound raises an exception, and the joins after it stay unresolved.
    const std::optional<TQBTableAliasIndex> index =
        parser ? std::optional<TQBTableAliasIndex>(parser->Tables) : std::nullopt;
    for (int i = 0; i < Count(); ++i)
        Items(i)->ResolveTables(index ? &*index : nullptr);
}

// A bound join is compared by its table's present alias, an unbound one by the alias it stored.
// The comparison is exact: case and quotes count.
int TQBJoinDefs::IndexOfTable(const QString& alias) const
{
    for (int i = 0; i < Count(); ++i) {
        const TQBJoinDef* join = Items(i);
        const QString left = join->LeftTable ? join->LeftTable->Alias : join->LeftAlias;
        const QString right = join->RightTable ? join->RightTable->Alias : join->RightAlias;
        if (left == alias || right == alias)
            return i;
    }
    return -1;
}

void TQBJoinDefs::DeleteJoinsOfTable(const QString& alias)
{
    // The search starts again after each deletion because the indexes have shifted. Going through
    // Delete also tells the listeners about each join.
    for (int i = IndexOfTable(alias); i >= 0; i = IndexOfTable(alias))
        Delete(i);
}

// Both ends must match in the order given: a join stored as A.X = B.Y is not found when asked for
// as B.Y = A.X.
TQBJoinDef* TQBJoinDefs::Find(const QString& leftAlias, const QString& leftField,
                              const QString& rightField, const QString& rightAlias) const
{
    for (int i = 0; i < Count(); ++i) {
        TQBJoinDef* join = Items(i);
        if (SameName(join->LeftAlias, leftAlias) && SameName(join->LeftField, leftField)
            && SameName(join->RightField, rightField) && SameName(join->RightAlias, rightAlias))
            return join;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Conditions

TQBCriterion::TQBCriterion(TQBCollection* collection)
    : TQBCollectionItem(collection),
      SubCriteria(new TQBCriterions(this)),
      Operands(new TQBFunctionDefs(this)),
      LeftOperand(new TQBFunctionDef(nullptr))
{
    SubCriteria->SetParser(GetParser());
}

TQBCriterion::~TQBCriterion()
{
    delete SubCriteria;
    delete Operands;
    delete LeftOperand;
}

// The left operand belongs to no collection, so this is how it gets its parser. A caption the
// parser's operators do not know is replaced by the first row, which is "=" after LoadOperators.
void TQBCriterion::SetParser(TQBSelectParser* parser)
{
    TQBCollectionItem::SetParser(parser);
    LeftOperand->SetParser(parser);
    Operands->SetParser(parser);
    SubCriteria->SetParser(parser);
    if (parser && parser->Operators->Count() > 0
        && !parser->Operators->FindOperatorByCaption(OperatorCaption))
        OperatorCaption = parser->Operators->Items(0)->Caption;
}

void TQBCriterion::Assign(const TQBCollectionItem& source)
{
    TQBCollectionItem::Assign(source);
    const auto* other = dynamic_cast<const TQBCriterion*>(&source);
    if (!other)
        return;
    LeftOperand->Assign(*other->LeftOperand);
    OperatorCaption = other->OperatorCaption;
    Operands->Assign(*other->Operands);
    SubCriteria->Assign(*other->SubCriteria);
    SourceTag = other->SourceTag;
}

// Quotes the qualifier and the name separately and joins them with a dot, leaving out whichever is
// blank.
QString TQBCriterion::QuoteIdent(const QString& s) const
{
    const TQBSelectParser* parser = LiveParser();
    if (!parser || !parser->Scanner)
        return TQBCollectionItem::QuoteIdent(s);
    const TQBSQLScanner* scanner = parser->Scanner;
    const QChar quote = scanner->IdentQuoteChar();
    const QString qualifier = ExtractQualifier(s, quote, quote);
    const QString name = ExtractFieldName(s, quote, quote);
    const bool hasQualifier = !qualifier.trimmed().isEmpty();
    const bool hasName = !name.trimmed().isEmpty();
    if (hasQualifier && hasName)
        return scanner->QuotedQualifiedName(qualifier) + u'.' + scanner->QuotedQualifiedName(name);
    if (hasQualifier)
        return scanner->QuotedQualifiedName(qualifier);
    if (hasName)
        return scanner->QuotedQualifiedName(name);
    return scanner->QuotedQualifiedName(s);
}

QString TQBCriterion::OperandText(TQBFunctionDef* operand)
{
    return operand->IsPlainColumn() ? QuoteIdent(operand->GetName()) : operand->GetText();
}

// Writes left operand, operator and right operands, or the nested group when there is one, in
// which case the condition's own operands are ignored. A failure inside gives an empty text, and
// the enclosing group then leaves this member out.
QString TQBCriterion::GetText()
{
    try {
        if (SubCriteria->Count() > 0)
            return SubCriteria->GetText();
        const TQBSelectParser* parser = LiveParser();
        const TQBOperator* op =
            parser ? parser->Operators->FindOperatorByCaption(OperatorCaption) : nullptr;
        QString word;
        QString operands;
        if (op) {
            word = op->Name;
            if (Operands->IsSubQuery) {
                // A subquery brings its own parentheses, so the operator's prefix and postfix are
                // not added; IN would otherwise get two pairs.
                operands = Operands->GetText();
            } else {
                if (op->CommaList) {
                    QStringList parts;
                    // A comma list takes all operands, however many the operator's Count states:
                    // 1, 2 and 3 for IN give (1,2,3) once prefix and postfix are added.
                    for (int i = 0; i < Operands->Count(); ++i)
                        parts << OperandText(Operands->Items(i));
                    operands = parts.join(u',');
                } else {
                    // Writes as many operands as the operator asks for, with Relate between them:
                    // BETWEEN with 1 and 5 gives 1 AND 5. A missing operand is written as a blank.
                    for (int i = 0; i < op->Count; ++i) {
                        operands += i < Operands->Count() ? OperandText(Operands->Items(i))
                                                          : QStringLiteral(" ");
                        if (i < Operands->Count() - 1)
                            operands += u' ' + FormatKeyword(op->Relate) + u' ';
                    }
                }
                operands = op->Prefix + operands + op->Postfix;
            }
        } else if (parser) {
            word = OperatorCaption;
        } else {
            operands = Operands->GetText();
        }
        const QString left = OperandText(LeftOperand);
        QString result;
        // Without operands the outcome depends on the operator. IS NULL expects none, so the left
        // side and the word are written; "=" expects one, so the left side stands alone and no
        // dangling operator appears.
        if (!operands.trimmed().isEmpty())
            result = left + u' ' + FormatKeyword(word) + u' ' + operands;
        else if ((op && op->Count == 1) || word.isEmpty())
            result = left;
        else
            result = left + u' ' + FormatKeyword(word);
        // An EXISTS test has no left operand and an empty operator caption, so nothing has been
        // written so far. The function name with its subquery then becomes the whole condition.
        if ((result.isEmpty() || result == QStringLiteral(" ")) && parser && parser->Scanner
            && TQBSQLScanner::InSortedList(parser->Scanner->ExistsWords, Operands->FunctionName))
            result = Operands->GetText();
        return result;
    } catch (const std::exception&) {
        return QString();
    }
}

TQBCriterions::~TQBCriterions()
{
    Clear();
}

TQBCollectionItem* TQBCriterions::NewItem()
{
    return new TQBCriterion(this);
}

void TQBCriterions::Assign(const TQBCollection& source)
{
    if (const auto* other = dynamic_cast<const TQBCriterions*>(&source))
        GroupKind = other->GroupKind;
    TQBCollection::Assign(source);
}

// Joins the members with OR for group kinds 1 and 2, with AND otherwise, and puts NOT before the
// whole for kinds 2, 3 and 4. Two members A and B in kind 2 give NOT (A OR B).
QString TQBCriterions::GetText()
{
    const TQBSelectParser* parser = LiveParser();
    const QString joiner = FormatKeyword(GroupKind == 1 || GroupKind == 2 ? QStringLiteral(" OR ")
                                                                          : QStringLiteral(" AND "));
    QString text;
    int written = 0;
    for (int i = 0; i < Count(); ++i) {
        TQBCriterion* member = Items(i);
        QString memberText = member->GetText();
        if (memberText.isEmpty())
            continue;
        // An OR group of two or more members needs parentheses inside its parent: without them A
        // AND (B OR C) would read as (A AND B) OR C. Without a parser, or when the format asks for
        // it, each member is bracketed.
        const bool bracket =
            !parser || parser->ScriptFormat->GetAlwaysBracketConditions()
            || (member->SubCriteria->Count() >= 2 && member->SubCriteria->GroupKind == 1);
        if (bracket)
            memberText = u'(' + memberText + u')';
        // Counts the members written, not the index, so an empty first member does not leave a
        // joiner at the start.
        if (written > 0)
            text += joiner + kCrLf + QStringLiteral("  ");
        text += memberText;
        ++written;
    }
    if (written > 0 && (GroupKind == 2 || GroupKind == 3 || GroupKind == 4)) {
        const QString notWord = FormatKeyword(QStringLiteral("NOT"));
        // NOT binds just to the next condition, so more than one member has to be enclosed, while
        // a single one needs no extra pair.
        text = written < 2 ? notWord + u' ' + text : notWord + QStringLiteral(" (") + text + u')';
    }
    // Just a group without an owner ends the line; a nested one may still be followed by a closing
    // parenthesis.
    if (written > 0 && !OwnerItem)
        text += kCrLf;
    return text;
}

QString TQBCriterions::FormatKeyword(const QString& s) const
{
    return Parser ? Parser->FormatKeyword(s) : s;
}

QString TQBWhereItems::GetClauseText()
{
    const QString text = GetText();
    if (text.isEmpty())
        return QString();
    return FormatKeyword(QStringLiteral("WHERE")) + kCrLf + QStringLiteral("  ") + text;
}

QString TQBHavingItems::GetClauseText()
{
    const TQBSelectParser* parser = LiveParser();
    // Without grouping no HAVING is written. TQBGroupByItems::GetClauseText can refill or empty
    // that list, so the grouping clause has to be written before this one.
    if (parser && parser->GroupBy->isEmpty())
        return QString();
    const QString text = GetText();
    if (text.isEmpty())
        return QString();
    return FormatKeyword(QStringLiteral("HAVING")) + kCrLf + QStringLiteral("  ") + text;
}

TQBCriterions* TQBCriterias::Add()
{
    // The group belongs to this list, which deletes it in Clear; callers must not keep the pointer
    // beyond that.
    auto* group = new TQBCriterions();
    group->SetParser(Parser);
    FGroups.append(group);
    return group;
}

void TQBCriterias::Clear()
{
    qDeleteAll(FGroups);
    FGroups.clear();
}

TQBCriterions* TQBCriterias::Items(int index) const
{
    if (index < 0 || index >= FGroups.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FGroups[index];
}

void TQBCriterias::Assign(const TQBCriterias& source)
{
    if (&source == this)
        return;
    Clear();
    if (!Parser)
        Parser = source.Parser;
    for (const TQBCriterions* group : source.FGroups)
        Add()->Assign(*group);
}

void TQBCriterias::SetParser(TQBSelectParser* parser)
{
    Parser = parser;
    for (TQBCriterions* group : FGroups)
        group->SetParser(parser);
}

// ---------------------------------------------------------------------------
// Operators

void TQBOperator::Assign(const TQBCollectionItem& source)
{
    TQBCollectionItem::Assign(source);
    const auto* other = dynamic_cast<const TQBOperator*>(&source);
    if (!other)
        return;
    Count = other->Count;
    Prefix = other->Prefix;
    Relate = other->Relate;
    Caption = other->Caption;
    Name = other->Name;
    Postfix = other->Postfix;
    CommaList = other->CommaList;
    Alternatives = other->Alternatives;
}

TQBOperators::~TQBOperators()
{
    Clear();
}

TQBCollectionItem* TQBOperators::NewItem()
{
    return new TQBOperator(this);
}

void TQBOperators::Assign(const TQBCollection& source)
{
    if (&source == this)
        return;
    BeginUpdate();
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        Add()->Assign(*source.ItemAt(i));
    EndUpdate();
}

TQBOperator* TQBOperators::FindOperatorByCaption(const QString& s) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Caption.compare(s, Qt::CaseInsensitive) == 0)
            return Items(i);
    return nullptr;
}

TQBOperator* TQBOperators::FindOperatorByName(const QString& s) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Name.compare(s, Qt::CaseInsensitive) == 0)
            return Items(i);
    return nullptr;
}

// Finds the operator that a text is, or could still grow into, so that words can be read one by
// one. A full match on a name or an alternative returns at once. Otherwise partial is set and the
// first name that begins with the text wins over the alternatives. With the standard rows, NOT
// gives NOT LIKE as partial, and < gives itself although <> comes earlier.
TQBOperator* TQBOperators::MatchOperator(const QString& s, bool* partial) const
{
    TQBOperator* byName = nullptr;
    TQBOperator* byAlternative = nullptr;
    bool alternativePartial = false;
    for (int i = 0; i < Count(); ++i) {
        TQBOperator* op = Items(i);
        if (op->Name.startsWith(s, Qt::CaseInsensitive)) {
            if (op->Name.compare(s, Qt::CaseInsensitive) == 0) {
                if (partial)
                    *partial = false;
                return op;
            }
            if (!byName)
                byName = op;
            // A row whose name begins with the text is not searched for alternatives as well.
            continue;
        }
        for (const QString& alternative : op->Alternatives) {
            if (!alternative.startsWith(s, Qt::CaseInsensitive))
                continue;
            if (alternative.compare(s, Qt::CaseInsensitive) == 0) {
                if (partial)
                    *partial = false;
                return op;
            }
            byAlternative = op;
            alternativePartial = true;
        }
    }
    if (byName) {
        if (partial)
            *partial = true;
        return byName;
    }
    if (partial)
        *partial = byAlternative ? alternativePartial : false;
    return byAlternative;
}

TQBOperator* TQBOperators::AddRow(const QString& captionAndName, int count, const QString& prefix,
                                  const QString& postfix, const QString& relate, bool commaList)
{
    TQBOperator* op = Add();
    op->Caption = captionAndName;
    op->Name = captionAndName;
    op->Count = count;
    op->Prefix = prefix;
    op->Postfix = postfix;
    op->Relate = relate;
    op->CommaList = commaList;
    return op;
}

// ---------------------------------------------------------------------------
// String lists

int TQBOrderByItems::AddWithDirection(const QString& s, int direction)
{
    append(s);
    const int index = int(size()) - 1;
    // Entries appended straight to the list have no direction, so Directions can be shorter than
    // the list. The position is limited to its size because an insert beyond the end is not
    // allowed.
    Directions.insert(std::min<qsizetype>(index, Directions.size()), direction);
    return index;
}

void TQBOrderByItems::Delete(int index)
{
    if (index < 0 || index >= size())
        return;
    // The entry and its direction have to go together; otherwise the directions of the later
    // entries would move to the wrong columns.
    removeAt(index);
    if (index < Directions.size())
        Directions.removeAt(index);
}

void TQBOrderByItems::Clear()
{
    clear();
    Directions.clear();
}

void TQBOrderByItems::Assign(const TQBOrderByItems& source)
{
    if (&source == this)
        return;
    QStringList::operator=(source);
    Directions = source.Directions;
}

QString TQBOrderByItems::GetClauseText()
{
    if (isEmpty())
        return QString();
    const TQBSelectParser* parser = Parser && !Parser->Destroying() ? Parser : nullptr;
    const TQBSQLScanner* scanner = parser ? parser->Scanner : nullptr;
    QString entries;
    for (int i = 0; i < size(); ++i) {
        const QString& entry = at(i);
        QString written = entry;
        // Place numbers, expressions and whatever is not a plain dotted name are written as read,
        // since quoting them as one name would change their meaning.
        if (IsInteger(entry) || IsExpression(entry)
            || (scanner && !IsDottedName(entry, scanner->IdentQuoteChar()))) {
            written = entry;
        } else if (scanner) {
            const QChar quote = scanner->IdentQuoteChar();
            const QString qualifier = ExtractQualifier(entry, quote, quote);
            const QString name = ExtractFieldName(entry, quote, quote);
            // When the qualifier is the alias of a table, both parts are quoted separately. Other
            // names are quoted as a whole, and just when identifier quoting is on.
            if (!qualifier.trimmed().isEmpty() && !name.trimmed().isEmpty()
                && parser->Tables->FindTableByAlias(qualifier))
                written = scanner->QuotedQualifiedName(qualifier) + u'.'
                          + scanner->QuotedNamePart(scanner->UnquotedIdentifier(name));
            else if (scanner->GetQuoteIdentifiers())
                written = scanner->QuotedQualifiedName(entry);
        }
        // Ascending is the default in SQL, so just the descending direction is written out.
        if (Direction(i) == 1)
            written += QStringLiteral(" DESC");
        entries += written + (i + 1 < size() ? u',' + kCrLf + QStringLiteral("  ") : kCrLf);
    }
    const QString head = parser ? parser->FormatKeyword(QStringLiteral("ORDER")) + u' '
                                      + parser->FormatKeyword(QStringLiteral("BY"))
                                : QStringLiteral("ORDER BY");
    return head + kCrLf + QStringLiteral("  ") + entries;
}

// Rebuilds the list from the selected fields when plain items stand beside aggregates or a HAVING
// condition, since SQL then needs the plain ones grouped: A and SUM(B) give GROUP BY A. In other
// cases the stored list is written as it is.
QString TQBGroupByItems::GetClauseText()
{
    const TQBSelectParser* parser = Parser && !Parser->Destroying() ? Parser : nullptr;
    if (parser) {
        const TQBTableDefs* tables = parser->Tables;
        QList<TQBFieldDef*> columns;
        for (TQBFieldDef* field : tables->FieldsByNumber())
            if (field && !field->IsInputParameter())
                columns << field;
        // An expression counts as an aggregate when a call is found anywhere in it, as in SUM(A) +
        // 1.
        auto isAggregate = [&](const TQBFieldDef* field) {
            return (field->Kind == qikFunction && parser->IsAggregateName(field->GetName())) ||
                   (field->Kind == qikExpression &&
                    parser->ContainsAggregateCall(field->GetName()));
        };
        bool aggregate = false;
        bool plain = false;
        for (const TQBFieldDef* field : columns)
            (isAggregate(field) ? aggregate : plain) = true;
        if (plain && (aggregate || parser->Having->Count() > 0)) {
            // A constant changes the rows only when it is grouped alone: it stays grouped
            // when the list named it (by its text, its alias or its place) and is never
            // added.
            const QStringList before = *this;
            clear();
            const TQBSQLScanner* scanner = parser->Scanner;
            auto quote = [&](const QString& s) {
                return scanner ? scanner->QuotedQualifiedName(s) : s;
            };
            // Expression texts are taken as written: removing identifier quotes from
            // them would change a quoted mixed-case name (and the InterBase/Firebird
            // scanner upper-cases what it unquotes).
            int place = 0;
            // The place counts the fields that write a text, aggregates included, because a number
            // in GROUP BY refers to the position in the select list. With SUM(A), 'X' and B, the
            // constant has place 2. It must be counted before the skip below.
            for (TQBFieldDef* field : columns) {
                if (!field->GetText().isEmpty())
                    ++place;
                if (field->IsSubQuery || parser->IsAggregateName(field->GetName()) ||
                    isAggregate(field))
                    continue;
                if (field->Kind == qikNumber || field->Kind == qikConstant ||
                    field->Kind == qikString ||
                    (field->ColumnFree &&
                     (field->Kind == qikExpression || field->Kind == qikFunction))) {
                    const QString text = field->ExpressionText();
                    const QString placeText = QString::number(place);
                    // The old list is searched for the constant's place, text or alias. The text
                    // of a number does not count, because an entry 5 means the fifth column and
                    // not the value 5.
                    const bool named =
                        std::any_of(before.cbegin(), before.cend(), [&](const QString& entry) {
                            return entry == placeText ||
                                   (field->Kind != qikNumber && entry == text) ||
                                   (!field->Alias.isEmpty() &&
                                    (entry.compare(field->Alias, Qt::CaseInsensitive) == 0 ||
                                     (scanner &&
                                      scanner->UnquotedIdentifier(entry) == field->Alias)));
                        });
                    // A number in GROUP BY is a place.
                    if (named)
                        append(field->Kind == qikString ? text : placeText);
                } else if (field->Kind == qikColumn && field->Unqualified) {
                    // Written by the same rules as in the select list, which may leave it without
                    // a qualifier when several tables are named.
                    append(field->ExpressionText());
                } else if (field->Kind == qikColumn) {
                    const TQBTableDef* table = field->Table();
                    const QString qualifier = table ? table->ColumnQualifier() : QString();
                    append(qualifier.isEmpty()
                               ? quote(field->GetName())
                               : quote(qualifier) + u'.' + quote(field->GetName()));
                } else if (field->Kind == qikFunction) {
                    append(field->ExpressionText());
                } else if (field->Kind == qikExpression) {
                    // The server groups by the expression, not by its alias.
                    append(field->ExpressionText());
                }
            }
        }
    }
    // Fields without a text may have added empty entries, which would leave stray commas. If
    // nothing remains, the clause is left out.
    removeAll(QString());
    if (isEmpty())
        return QString();
    const QString head = parser ? parser->FormatKeyword(QStringLiteral("GROUP")) + u' '
                                      + parser->FormatKeyword(QStringLiteral("BY"))
                                : QStringLiteral("GROUP BY");
    return head + kCrLf + QStringLiteral("  ") + join(u',' + kCrLf + QStringLiteral("  ")) + kCrLf;
}

// Writes what follows the column list of an INSERT: the linked subquery for INSERT ... SELECT,
// otherwise a VALUES list in the order of the field numbers. Without a live parser the text is
// empty.
QString TQBValuesItems::GetClauseText()
{
    TQBSelectParser* parser = Parser && !Parser->Destroying() ? Parser : nullptr;
    if (!parser)
        return QString();
    if (TQBSelectParser* sub = liveSubQuery(IsSubQuery, SubQuery))
        return sub->GetSQL();
    QStringList entries;
    const TQBTableDefs* tables = parser->Tables;
    for (const TQBFieldDef* field : tables->FieldsByNumber()) {
        if (!field || field->IsInputParameter() || field->GetName().trimmed().isEmpty())
            continue;
        const QString& value = field->ValueText;
        // A field without a value still gets an entry; leaving it out would shift the later values
        // to the wrong columns.
        if (value.isEmpty())
            entries << parser->FormatKeyword(QStringLiteral("NULL"));
        else if (isStringType(field->DataType))
            entries << (value.size() >= 2 && value.front() == u'\'' && value.back() == u'\''
                            ? value
                            : QuoteText(value, u'\'', u'\''));
        else
            entries << value;
    }
    // DEFAULT VALUES has no list, so it is written just when there are neither values nor target
    // columns and the statement asked for it.
    if (entries.isEmpty() && parser->TargetColumns.isEmpty() && parser->DefaultValues)
        return parser->FormatKeyword(QStringLiteral("DEFAULT VALUES")) + kCrLf;
    // Target columns without fields still need one value each: two of them give a list of two NULL
    // entries.
    if (entries.isEmpty())
        for (qsizetype i = 0; i < parser->TargetColumns.size(); ++i)
            entries << parser->FormatKeyword(QStringLiteral("NULL"));
    for (QString& entry : entries)
        entry.prepend(QStringLiteral("  "));
    return parser->FormatKeyword(QStringLiteral("VALUES")) + u'(' + kCrLf
           + entries.join(u',' + kCrLf) + u')' + kCrLf;
}

// ---------------------------------------------------------------------------
// TQBSelectParser

TQBSelectParser::TQBSelectParser(QObject* owner) : QObject(owner)
{
    Scanner = CreateScanner();
    Tables = new TQBTableDefs();
    Joins = new TQBJoinDefs();
    Where = new TQBWhereItems();
    Having = new TQBHavingItems();
    OrderBy = new TQBOrderByItems(this);
    GroupBy = new TQBGroupByItems(this);
    Values = new TQBValuesItems(this);
    Operators = new TQBOperators();
    ScriptFormat = new TQBScriptFormat();
    // The lists that take the parser in their constructor already have it; the collections get it
    // here. Virtual calls made from this constructor run this class's own versions, because a
    // derived part does not exist yet.
    Tables->SetParser(this);
    Joins->SetParser(this);
    Where->SetParser(this);
    Having->SetParser(this);
    Operators->SetParser(this);
    LoadAggregates();
    LoadOperators();
}

TQBSelectParser::~TQBSelectParser()
{
    // Must come first. The destructors of tables and fields ask LiveParser before they clean up
    // joins, conditions and ORDER BY, and with this set they leave those lists alone, some of
    // which are already deleted.
    FDestroying = true;
    delete Tables;
    delete Joins;
    delete Where;
    delete Having;
    delete OrderBy;
    delete GroupBy;
    delete Values;
    delete Operators;
    delete ScriptFormat;
    delete Scanner;
}

void TQBSelectParser::AddModelListener(TQBModelListener* listener)
{
    // A listener is entered once, however often it is added. The list does not own it, so a
    // listener has to remove itself before it is deleted.
    if (listener && !FModelListeners.contains(listener))
        FModelListeners.append(listener);
}

void TQBSelectParser::RemoveModelListener(TQBModelListener* listener) { FModelListeners.removeAll(listener); }

void TQBSelectParser::NotifyModelListeners(const std::function<void(TQBModelListener*)>& call) const
{
    // A listener may remove itself, or another, while it is told.
    const QList<TQBModelListener*> listeners = FModelListeners;
    // Goes over the copy, so changes to the list do not disturb the loop. The check on the real
    // list skips a listener removed in the meantime, which may already be gone; one added during
    // the call is not told this time.
    for (TQBModelListener* listener : listeners)
        if (FModelListeners.contains(listener))
            call(listener);
}

void TQBSelectParser::LoadAggregates(const QStringList& extra)
{
    // Replaces the list, so extra names from an earlier call are gone unless they are passed
    // again. Extras that differ from a known name just in case are not added twice.
    Aggregates = TQBSQLScanner::SplitWordList(GetAggregatesText());
    for (const QString& name : extra)
        if (!name.isEmpty() && !Aggregates.contains(name, Qt::CaseInsensitive))
            Aggregates << name;
    std::stable_sort(Aggregates.begin(), Aggregates.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    PairAggregates = TQBSQLScanner::SplitWordList(GetPairAggregatesText());
}

void TQBSelectParser::LoadOperators()
{
    Operators->Clear();
    // The order of the rows matters: "=" comes first and so becomes the default for a condition
    // with an unknown operator, and MatchOperator prefers the earlier row among partial matches.
    for (const char* name : {"=", "<>", "<", ">", "<=", ">=", "LIKE", "NOT LIKE"})
        Operators->AddRow(QString::fromLatin1(name));
    // Numbers after the caption state the operands expected. IN takes a comma list in parentheses,
    // BETWEEN two values joined by AND, and IS NULL none, which lets it be written without a right
    // side.
    Operators->AddRow(QStringLiteral("IN"), 1, QStringLiteral("("), QStringLiteral(")"), {}, true);
    Operators->AddRow(QStringLiteral("NOT IN"), 1, QStringLiteral("("), QStringLiteral(")"), {},
                      true);
    Operators->AddRow(QStringLiteral("BETWEEN"), 2, {}, {}, QStringLiteral("AND"));
    Operators->AddRow(QStringLiteral("NOT BETWEEN"), 2, {}, {}, QStringLiteral("AND"));
    Operators->AddRow(QStringLiteral("IS NULL"), 0);
    Operators->AddRow(QStringLiteral("IS NOT NULL"), 0);
}

QString TQBSelectParser::FormatKeyword(const QString& s) const
{
    return FormatText(s, ScriptFormat->GetKeywordsFormat());
}

QString TQBSelectParser::FormatFunctionName(const QString& s) const
{
    return FormatText(s, ScriptFormat->GetFunctionsFormat());
}

bool TQBSelectParser::IsAggregateName(const QString& s) const
{
    return Aggregates.contains(s, Qt::CaseInsensitive) ||
           PairAggregates.contains(s, Qt::CaseInsensitive);
}

bool TQBSelectParser::ContainsAggregateCall(const QString& text) const
{
    return ContainsAggregate(text, Aggregates) || ContainsAggregate(text, PairAggregates);
}

void TQBSelectParser::SetScriptFormat(TQBScriptFormat* format)
{
    // The parser keeps its own format object, which its destructor deletes, and takes the settings
    // over through Assign. The caller's object is not stored; null or the parser's own object
    // changes nothing.
    if (format && format != ScriptFormat)
        ScriptFormat->Assign(format);
}

} // namespace harlock
