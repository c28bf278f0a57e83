/*
 * Builds and edits a report document band by band: two lists hold the bands in the report and
 * those still on offer, and SyncBand carries moves between them over to the document FReport. A
 * Tag number ties a band to its query; editing a data band stores the SQL through FData, refreshes
 * the fields and lays out one memo per field. A group condition also rewrites the master query's
 * ORDER BY, with the small SQL scanner below, so that the rows come grouped. Detail and group
 * bands need master data first, and removing or clearing a parent takes its dependents along.
 */
#include "reports/CreateReportBands.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/StringHelpers.h"
#include "foundation/util/SysErrors.h"
#include "reports/engine/frxExpression.h"

#include <QRegularExpression>
#include <QSizeF>

#include <algorithm>
#include <cmath>

namespace harlock {

namespace {

// Holds the band kind on a band and on its query, which is how Band and Query find the two halves
// of a pair. The database component carries DatabaseComponentTag here instead.
const QString sTag = QStringLiteral("Tag");
// On a memo, the Tag of its band as text; memos made for fields get First, Middle or Last in
// front. ApplyStyle picks and frames memos by this text.
const QString sTagStr = QStringLiteral("TagStr");
const QString sMemoView = QStringLiteral("TfrxMemoView");
const QString sReportPage = QStringLiteral("TfrxReportPage");
const QString sDataPage = QStringLiteral("TfrxDataPage");
const QString sFIBDatabase = QStringLiteral("TfrxFIBDatabase");
const QString sDataSet = QStringLiteral("DataSet");
const QString sCondition = QStringLiteral("Condition");
const QString sScript = QStringLiteral("ScriptText.Text");
// Script and SQL text is split at \r?\n and joined again with this, so a bare \n becomes \r\n once
// the text is written back.
const QString sCRLF = QStringLiteral("\r\n");
constexpr uint32_t clSilver = 0xC0C0C0;
// The font size of new memos (the document's default font).
constexpr int MemoFontSize = 10;

// Delphi's Round: halves go to the even neighbour.
int RoundHalfEven(double value)
{
    // nearbyint follows the current floating-point rounding mode, so halves go to even only while
    // that mode is the default: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value));
}

// The bands that carry the ColumnGap and Columns settings of the page options.
bool IsDataBandClass(const QString& cls)
{
    return cls == QLatin1String("TfrxMasterData") || cls == QLatin1String("TfrxDetailData") ||
           cls == QLatin1String("TfrxSubdetailData");
}

std::optional<double> ReadNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Unlike ReadNumber, bad or blank text throws here, and the message shows the text untrimmed, as
// it was given.
int ReadInteger(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

QStringList ScriptLines(const TfrxReport& report)
{
    return report.Root().Prop(sScript).split(QRegularExpression(QStringLiteral("\r?\n")));
}

// An identifier as the server takes it: plain when it is an upper-case name, else quoted.
QString SqlIdentifier(const QString& name)
{
    // The server folds an unquoted name to upper case, so a name with small letters, blanks or a
    // leading digit keeps its spelling only in quotes: CITY stays plain, City does not.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (plain.match(name).hasMatch())
        return name;
    return QuotedText(name, QLatin1Char('"'));
}

// The words and commas outside brackets, strings, quoted names and comments of a statement.
struct TTopLevelToken {
    // Offsets into the original statement, End being one past the last character, so callers can
    // cut the user's own spelling out of it.
    qsizetype Start = 0, End = 0;
    // A quoted name keeps its case and its quotes here, so a column called "ORDER" is not taken
    // for the keyword.
    QString Upper; // a word in upper case, or ","
};

// Walks the text once; every branch leaves i just past the piece it has read. Only words, quoted
// names and commas at bracket depth 0 become tokens, in text order, which lets OrderForGroup
// ignore the ORDER BY of a subquery.
std::vector<TTopLevelToken> TopLevelTokens(const QString& sql)
{
    std::vector<TTopLevelToken> tokens;
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            // Stops at a quote that is not followed by a second one. A doubled quote is content
            // and is passed as a pair, as in 'it''s'. An unclosed string runs to the end of the
            // text, hence the cap on the next line.
            while (j < n && !(sql[j] == c && (j + 1 >= n || sql[j + 1] != c)))
                j += sql[j] == c ? 2 : 1;
            const qsizetype end = std::min(n, j + 1);
            // A quoted name is a word too: its text with the quotes.
            if (c == QLatin1Char('"') && depth == 0)
                tokens.push_back({i, end, sql.mid(i, end - i)});
            i = end;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // The newline itself is left for the next turn, which skips it as an ordinary
            // character.
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            // A comment that is never closed swallows the rest of the statement.
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            // A stray closing bracket must not make the depth negative, or later words would never
            // again be at depth 0 and would be lost.
            depth = std::max(0, depth - 1);
            ++i;
        } else if (depth == 0 && c == QLatin1Char(',')) {
            tokens.push_back({i, i + 1, QStringLiteral(",")});
            ++i;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
                   c == QLatin1Char('.')) {
            // The dot counts as part of a word, so T.NAME is one token, while T."Name" gives two:
            // T. and "Name".
            qsizetype j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') ||
                             sql[j] == QLatin1Char('$') || sql[j] == QLatin1Char('.')))
                ++j;
            // A word in brackets is still read as a whole, but leaves no token.
            if (depth == 0)
                tokens.push_back({i, j, sql.mid(i, j - i).toUpper()});
            i = j;
        } else {
            ++i;
        }
    }
    return tokens;
}

// Whether an ORDER BY key names the field: by name (a qualifier aside) or by position.
bool KeyNamesField(const QString& key, const QString& field, const QStringList& fields)
{
    QString name = key.trimmed();
    static const QRegularExpression tail(
        QStringLiteral("\\s+(COLLATE\\s+\\S+|ASC|ASCENDING|DESC|DESCENDING|NULLS\\s+(FIRST|LAST))\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    // Takes one suffix off the end per turn: NAME COLLATE X DESC NULLS LAST loses NULLS LAST, then
    // DESC, then COLLATE X, and NAME remains.
    for (QRegularExpressionMatch m; (m = tail.match(name)).hasMatch();)
        name.truncate(m.capturedStart());
    bool number = false;
    const int position = name.toInt(&number);
    // Positions in ORDER BY count from 1: with the fields CITY and NAME, the key 2 is NAME. A
    // position outside the list names no field.
    if (number)
        return position >= 1 && position <= fields.size() && fields[position - 1] == field;
    // An unquoted key loses its qualifier, so T.NAME is compared as NAME. A key that ends in a
    // quote goes to the next branch, because a dot may be part of the quoted name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && !name.endsWith(QLatin1Char('"')))
        name = name.mid(dot + 1);
    else if (name.endsWith(QLatin1Char('"'))) {
        // The search for the opening quote starts before the closing one, so T."My Field" gives My
        // Field without the qualifier.
        const qsizetype open = name.lastIndexOf(QLatin1Char('"'), name.size() - 2);
        name = open >= 0 ? name.mid(open + 1, name.size() - open - 2).replace(QLatin1String("\"\""), QLatin1String("\""))
                         : name;
        // Quoted names are case-sensitive in SQL, so this comparison is exact, while the unquoted
        // one below ignores case.
        return name == field;
    }
    return name.compare(field, Qt::CaseInsensitive) == 0;
}

} // namespace

// Returns the text between the first two double quotes: Query1."CITY" gives CITY. Without a pair
// of quotes, or with nothing between them, the result is empty, and the caller then leaves the
// query's order alone.
QString FieldOfCondition(const QString& condition)
{
    const qsizetype open = condition.indexOf(QLatin1Char('"'));
    const qsizetype close = open < 0 ? -1 : condition.indexOf(QLatin1Char('"'), open + 1);
    return close > open + 1 ? condition.mid(open + 1, close - open - 1) : QString();
}

// Returns the statement with the group field as its first sort key. With "select * from T order by
// NAME" and the field CITY the keys become CITY, NAME and userOrderFollows is set. If the group
// then changes to NAME, the leading CITY is dropped again and ORDER BY NAME is left.
QString OrderForGroup(const QString& sql, const QString& field, const QString& previousField,
                      const QStringList& fields, bool* userOrderFollows)
{
    // Cleared first, because several returns below leave it untouched.
    if (userOrderFollows)
        *userOrderFollows = false;
    const std::vector<TTopLevelToken> tokens = TopLevelTokens(sql);
    // The last top-level ORDER BY, and where the clause ends.
    qsizetype order = -1;
    // Later matches overwrite earlier ones, so the last ORDER BY wins. Writing i + 1 < size also
    // keeps an empty token list from wrapping the unsigned count.
    for (size_t i = 0; i + 1 < tokens.size(); ++i)
        if (tokens[i].Upper == QLatin1String("ORDER") && tokens[i + 1].Upper == QLatin1String("BY"))
            order = qsizetype(i);
    // Words that may follow the sort keys; the new keys have to go in front of them.
    static const QStringList enders = {QStringLiteral("ROWS"), QStringLiteral("OFFSET"),
                                       QStringLiteral("FETCH"), QStringLiteral("FOR"),
                                       QStringLiteral("WITH"), QStringLiteral("UNION")};
    qsizetype endToken = -1;
    // The search starts behind ORDER BY when there is one. A UNION does not stop it, so an ender
    // that belongs to the last part can still be found.
    for (size_t i = size_t(order < 0 ? 0 : order + 2); i < tokens.size(); ++i)
        if (enders.contains(tokens[i].Upper)) {
            endToken = qsizetype(i);
            if (tokens[i].Upper != QLatin1String("UNION"))
                break;
            endToken = -1; // an ORDER BY before a UNION orders a part, not the whole
        }
    qsizetype clauseEnd = endToken >= 0 ? tokens[size_t(endToken)].Start : sql.size();
    // Steps back over blanks and semicolons, so the clause goes in before them: "select * from T;"
    // gets its ORDER BY ahead of the semicolon.
    while (clauseEnd > 0 && (sql[clauseEnd - 1].isSpace() || sql[clauseEnd - 1] == QLatin1Char(';')))
        --clauseEnd;
    const QString head = SqlIdentifier(field);
    if (order < 0) {
        // None: the group field orders the rows, before a ROWS or FOR UPDATE that follows.
        if (endToken < 0)
            return sql.left(clauseEnd) + QStringLiteral("\r\nORDER BY ") + head + sql.mid(clauseEnd);
        return sql.left(clauseEnd) + QStringLiteral("\r\nORDER BY ") + head + QStringLiteral("\r\n") +
               sql.mid(tokens[size_t(endToken)].Start);
    }
    // The user's keys, as written.
    const qsizetype keysStart = tokens[size_t(order + 1)].End;
    QStringList keys;
    qsizetype from = keysStart;
    // Only commas outside brackets are tokens, so a key such as COALESCE(A, B) stays in one piece.
    // Keys are cut from the original text and keep their case and their DESC.
    for (size_t i = size_t(order + 2); i < tokens.size() && tokens[i].Start < clauseEnd; ++i)
        if (tokens[i].Upper == QLatin1String(",")) {
            keys << sql.mid(from, tokens[i].Start - from).trimmed();
            from = tokens[i].End;
        }
    // No comma follows the last key, so it is added after the loop.
    keys << sql.mid(from, clauseEnd - from).trimmed();
    keys.removeAll(QString());
    // A key the previous group put first goes with that group.
    bool removed = false;
    // Without this, each change of the group field would leave the old one behind as an extra sort
    // key. When the field has not changed, its key stays.
    if (!keys.isEmpty() && !previousField.isEmpty() && previousField != field &&
        KeyNamesField(keys.first(), previousField, fields)) {
        keys.removeFirst();
        removed = true;
    }
    // A query that already starts with the field is returned untouched, so the caller sees equal
    // text and neither writes it back nor shows a message.
    const bool ordered = !keys.isEmpty() && KeyNamesField(keys.first(), field, fields);
    if (ordered && !removed)
        return sql;
    // The flag reports that keys other than the group field now come second. An ORDER BY left
    // empty by the removal above does not count.
    if (!ordered) {
        if (userOrderFollows)
            *userOrderFollows = !keys.isEmpty();
        keys.prepend(head);
    }
    // Everything before ORDER BY and after the keys is copied as it stood, including a trailing
    // ROWS or a semicolon.
    return sql.left(tokens[size_t(order)].Start) + QStringLiteral("ORDER BY ") + keys.join(QStringLiteral(", ")) +
           sql.mid(clauseEnd);
}

namespace {

// Group conditions are checked against the master query's fields; nothing is fetched.
class TConditionContext : public TfrxExpressionContext {
public:
    TConditionContext(QString dataSet, QStringList fields)
        : FDataSet(std::move(dataSet)), FFields(std::move(fields))
    {
    }
    // Answers only whether the field exists: the dataset must be the master query and the field
    // one of its list, both compared without regard to case. The value stays null.
    QVariant FieldValue(const QString& dataSet, const QString& field, bool& found) override
    {
        found = dataSet.compare(FDataSet, Qt::CaseInsensitive) == 0 &&
                FFields.contains(field, Qt::CaseInsensitive);
        return {};
    }
    // Gives 0 for the system variables it knows, so that a condition using them can be worked out
    // without a running report.
    QVariant Variable(const QString& name, bool& found) override
    {
        static const QStringList known = {QStringLiteral("Page#"), QStringLiteral("TotalPages#"),
                                          QStringLiteral("Line#")};
        found = known.contains(name, Qt::CaseInsensitive);
        return found ? QVariant(qlonglong(0)) : QVariant();
    }

private:
    QString FDataSet;
    QStringList FFields;
};

// The entry moved into the list of the report's bands or the available ones (blanks in the
// caption as "_" in the report), before the entry with the nearest greater key, else at the end.
void InsertByKey(QList<TBandEntry>& list, TBandEntry entry, int TBandEntry::*key, bool available)
{
    // The entry is a copy, so the caller's caption keeps its form while the one put in the list is
    // rewritten.
    if (available)
        entry.Caption.replace(QLatin1Char('_'), QLatin1Char(' '));
    else
        entry.Caption.replace(QLatin1Char(' '), QLatin1Char('_'));
    entry.Available = available;
    // A band starts unconfigured after every move, so one that was removed and added again has to
    // be set up anew.
    entry.Configured = false;
    // A position of -1 means that no greater key has been seen yet.
    int position = -1, nearest = 0;
    for (int i = 0; i < list.size(); ++i) {
        const int difference = list[i].*key - entry.*key;
        // The whole list is scanned for the smallest positive difference, so it need not be
        // sorted. With the keys 0, 4 and 13, a new key 2 goes before 4. An equal key has
        // difference 0 and is passed over.
        if (difference > 0 && (position < 0 || difference < nearest)) {
            position = i;
            nearest = difference;
        }
    }
    if (position < 0)
        list.append(entry);
    else
        list.insert(position, entry);
}

// The first object of the first page tagged so; null for none.
TfrxComponent* TaggedObject(const std::vector<TfrxComponent*>& pages, int tag)
{
    if (pages.empty())
        return nullptr;
    // Looks only at direct children of the page, and the first match wins, so a tag should occur
    // once per page.
    for (const auto& object : pages.front()->Objects)
        if (object->PropInt(sTag) == tag)
            return object.get();
    return nullptr;
}

// The tag prefix of a field's memo by its place in the row.
QString FieldTagPrefix(qsizetype i, qsizetype count)
{
    // The first test wins, so the memo of a single field is First and not Last; three fields give
    // First, Middle, Last.
    return i == 0           ? QStringLiteral("First")
           : i == count - 1 ? QStringLiteral("Last")
                            : QStringLiteral("Middle");
}

} // namespace

// The number after the kind is the band's place on the page: it sorts the report list and sets the
// band's Top. The last flag is the availability at the start and has to agree with what
// AvailableKinds returns for an empty report.
const std::vector<TReportBandInfo>& ReportBandInfos()
{
    static const std::vector<TReportBandInfo> infos = {
        {QStringLiteral("Report title"), bkReportTitle, 0, QStringLiteral("TfrxReportTitle"), true},
        {QStringLiteral("Report summary"), bkReportSummary, 14, QStringLiteral("TfrxReportSummary"),
         true},
        {QStringLiteral("Page header"), bkPageHeader, 1, QStringLiteral("TfrxPageHeader"), true},
        {QStringLiteral("Page footer"), bkPageFooter, 13, QStringLiteral("TfrxPageFooter"), true},
        {QStringLiteral("Master header"), bkMasterHeader, 3, QStringLiteral("TfrxHeader"), false},
        {QStringLiteral("Master data"), bkMasterData, 4, QStringLiteral("TfrxMasterData"), true},
        {QStringLiteral("Master footer"), bkMasterFooter, 5, QStringLiteral("TfrxFooter"), false},
        {QStringLiteral("Detail data"), bkDetailData, 7, QStringLiteral("TfrxDetailData"), false},
        {QStringLiteral("Subdetail data"), bkSubdetailData, 10, QStringLiteral("TfrxSubdetailData"),
         false},
        {QStringLiteral("Group header"), bkGroupHeader, 2, QStringLiteral("TfrxGroupHeader"),
         false},
        {QStringLiteral("Group footer"), bkGroupFooter, 12, QStringLiteral("TfrxGroupFooter"),
         false},
    };
    return infos;
}

// The result points into the static table, so it stays valid and must not be freed; an unknown
// kind gives null.
const TReportBandInfo* FindReportBandInfo(int kind)
{
    for (const TReportBandInfo& info : ReportBandInfos())
        if (info.Kind == kind)
            return &info;
    return nullptr;
}

const std::vector<TPaperSize>& ReportPaperSizes()
{
    static const std::vector<TPaperSize> sizes = {
        {QStringLiteral("Letter 8 1/2 x 11 in"), 1, {215.9, 279.4}},
        {QStringLiteral("Tabloid 11 x 17 in"), 3, {279.4, 431.8}},
        {QStringLiteral("Ledger 17 x 11 in"), 4, {431.8, 279.4}},
        {QStringLiteral("Legal 8 1/2 x 14 in"), 5, {215.9, 355.6}},
        {QStringLiteral("Statement 5 1/2 x 8 1/2 in"), 6, {139.7, 215.9}},
        {QStringLiteral("Executive 7 1/4 x 10 1/2 in"), 7, {184.15, 266.7}},
        {QStringLiteral("A3 297 x 420 mm"), 8, {297, 420}},
        {QStringLiteral("A4 210 x 297 mm"), 9, {210, 297}},
        {QStringLiteral("A5 148 x 210 mm"), 11, {148, 210}},
        {QStringLiteral("B4 (JIS) 250 x 354"), 12, {250, 354}},
        {QStringLiteral("B5 (JIS) 182 x 257 mm"), 13, {182, 257}},
        {QStringLiteral("Folio 8 1/2 x 13 in"), 14, {215.9, 330.2}},
        {QStringLiteral("Quarto 215 x 275 mm"), 15, {215, 275}},
        {QStringLiteral("10 x 14 in"), 16, {254, 355.6}},
        {QStringLiteral("11 x 17 in"), 17, {279.4, 431.8}},
        {QStringLiteral("Note 8 1/2 x 11 in"), 18, {215.9, 279.4}},
        {QStringLiteral("SuperASuperAA4 227 x 356 mm"), 57, {227, 356}},
        {QStringLiteral("SuperBSuperBA3 305 x 487 mm"), 58, {305, 487}},
        {QStringLiteral("Letter Plus 8.5 x 12.69 in"), 59, {215.9, 322.3}},
        {QStringLiteral("A4 Plus 210 x 330 mm"), 60, {210, 330}},
        {QStringLiteral("A3 Extra 322 x 445 mm"), 63, {322, 445}},
        {QStringLiteral("A5 Extra 174 x 235 mm"), 64, {174, 235}},
        {QStringLiteral("B5 (ISO) Extra 201 x 276 mm"), 65, {201, 276}},
        {QStringLiteral("A2 420 x 594 mm"), 66, {420, 594}},
        {QStringLiteral("A6 105 x 148 mm"), 70, {105, 148}},
        {QStringLiteral("Custom"), CustomPaperSize, {}},
    };
    return sizes;
}

// A code missing from the table gives -1; PageOptionsOf uses that to tell whether a page's size
// can be shown.
int PaperSizeIndex(int code)
{
    const auto& sizes = ReportPaperSizes();
    for (size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i].Code == code)
            return int(i);
    return -1;
}

// An unknown code gives an invalid size. The custom code has no real size either, which is why
// ApplyPageOptions handles it before calling here.
QSizeF PaperSizeMillimetres(int code)
{
    const int index = PaperSizeIndex(code);
    return index < 0 ? QSizeF() : ReportPaperSizes()[size_t(index)].Size;
}

// Four significant digits without trailing zeros: 210.0 becomes "210" and 12.3456 becomes "12.35".
// The decimal point is a dot, as ReadNumber expects.
QString PageNumberText(double value)
{
    return QString::number(value, 'g', 4);
}

TCreateReportBands::TCreateReportBands(TCreateReportData& data) : FData(data)
{
    ClearReport();
    ResetLists();
}

// Empties the document but not the band lists; the constructor calls ResetLists as well, so that
// the two agree.
void TCreateReportBands::ClearReport()
{
    FReport.Clear();
    // The empty main block gives ConnectDatabaseInScript an "end." line to insert before.
    FReport.Root().SetProp(sScript, QStringLiteral("begin\r\n\r\nend."));
    FStyle = rsSimple;
}

// Puts every known band back on offer and none in the report; the document itself is left alone.
void TCreateReportBands::ResetLists()
{
    FAvailable.clear();
    FReports.clear();
    for (const TReportBandInfo& info : ReportBandInfos())
        FAvailable.append({info.Caption, info.Order, info.Kind, info.AvailableAtStart, false});
}

// The pointer leads into FReports, so it must not be kept across a call that adds or removes
// bands.
const TBandEntry* TCreateReportBands::ReportBand(int kind) const
{
    for (const TBandEntry& entry : FReports)
        if (entry.Kind == kind)
            return &entry;
    return nullptr;
}

bool TCreateReportBands::IsConfigured(int kind) const
{
    const TBandEntry* entry = ReportBand(kind);
    return entry && entry->Configured;
}

// Does nothing for a band that is not in the report.
void TCreateReportBands::SetConfigured(int kind, bool value)
{
    for (TBandEntry& entry : FReports)
        if (entry.Kind == kind)
            entry.Configured = value;
}

// Encodes the nesting of the bands: master data opens its header, footer, detail and group header;
// detail opens subdetail; the group header opens the group footer. Dependents holds the same rules
// in reverse, so change both together.
std::set<int> TCreateReportBands::AvailableKinds() const
{
    std::set<int> kinds = {bkReportTitle, bkReportSummary, bkPageHeader, bkPageFooter,
                           bkMasterData};
    if (InReport(bkMasterData))
        kinds.insert({bkMasterHeader, bkMasterFooter, bkDetailData, bkGroupHeader});
    if (InReport(bkDetailData))
        kinds.insert(bkSubdetailData);
    if (InReport(bkGroupHeader))
        kinds.insert(bkGroupFooter);
    return kinds;
}

// Has to run after each change of FReports, since AddBands trusts the stored flags.
void TCreateReportBands::UpdateAvailability()
{
    const std::set<int> kinds = AvailableKinds();
    for (TBandEntry& entry : FAvailable)
        entry.Available = kinds.count(entry.Kind) > 0;
}

// The list for master data already includes the dependents of its dependents, so RemoveBands needs
// no recursion.
QList<int> TCreateReportBands::Dependents(int kind)
{
    switch (kind) {
    case bkMasterData:
        return {bkMasterHeader,  bkMasterFooter, bkDetailData,
                bkSubdetailData, bkGroupHeader,  bkGroupFooter};
    case bkDetailData:
        return {bkSubdetailData};
    case bkGroupHeader:
        return {bkGroupFooter};
    default:
        return {};
    }
}

// The report list is ordered by place on the page, the available list by kind.
void TCreateReportBands::InsertIntoReport(const TBandEntry& entry)
{
    InsertByKey(FReports, entry, &TBandEntry::Order, false);
}

void TCreateReportBands::InsertIntoAvailable(const TBandEntry& entry)
{
    InsertByKey(FAvailable, entry, &TBandEntry::Kind, true);
}

// Adds those of the given kinds that are on offer and returns the ones added. Availability is
// renewed only after the loop, so a band whose parent arrives in the same call is not added yet.
QList<int> TCreateReportBands::AddBands(const QList<int>& kinds)
{
    QList<int> added;
    // Runs backwards so that removeAt does not shift the entries still to be visited.
    for (int i = int(FAvailable.size()) - 1; i >= 0; --i) {
        // A copy, because the entry is used after it has left the list.
        const TBandEntry entry = FAvailable[i];
        if (!entry.Available || !kinds.contains(entry.Kind))
            continue;
        InsertIntoReport(entry);
        FAvailable.removeAt(i);
        SyncBand(entry.Kind, true);
        added << entry.Kind;
    }
    UpdateAvailability();
    return added;
}

// Adds one level of nesting per call: from an empty report the first call adds five bands, the
// second the four that need master data, the third subdetail data and the group footer.
QList<int> TCreateReportBands::AddAllBands()
{
    QList<int> kinds;
    for (const TBandEntry& entry : FAvailable)
        kinds << entry.Kind;
    return AddBands(kinds);
}

// Removes the given bands together with their dependents. Returns false only when the question was
// not answered with yes, and then nothing has changed, since it is asked before the first edit.
bool TCreateReportBands::RemoveBands(const QList<int>& kinds)
{
    QList<int> remove;
    for (int kind : kinds) {
        // Kinds that are not in the report are ignored, and a call that leaves nothing to remove
        // counts as a success.
        if (!InReport(kind))
            continue;
        remove << kind;
        for (int dependent : Dependents(kind))
            if (InReport(dependent) && !remove.contains(dependent))
                remove << dependent;
    }
    if (remove.isEmpty())
        return true;
    // Asks only when a configured master or detail band would take other data or group bands
    // along; an unconfigured band goes without a question.
    const bool asks =
        (remove.contains(bkMasterData) && IsConfigured(bkMasterData) &&
         (InReport(bkDetailData) || InReport(bkGroupHeader))) ||
        (remove.contains(bkDetailData) && IsConfigured(bkDetailData) && InReport(bkSubdetailData));
    // With no Confirm handler set the answer counts as no.
    if (asks &&
        !(Confirm &&
          Confirm(LocalizeMessage(
              QStringLiteral("sBandsWillBeRemoved"),
              QStringLiteral("The band you selected to remove has dependent bands.\r\nIf you "
                             "remove one, all of dependent bands will be removed\r\nand their "
                             "datasets will be cleared. Continue anyway?")))))
        return false;
    // Runs backwards because of removeAt, so bands lower on the page go first and master data goes
    // after its detail bands.
    for (int i = int(FReports.size()) - 1; i >= 0; --i) {
        const TBandEntry entry = FReports[i];
        if (!remove.contains(entry.Kind))
            continue;
        InsertIntoAvailable(entry);
        SyncBand(entry.Kind, false);
        FReports.removeAt(i);
    }
    UpdateAvailability();
    return true;
}

// Passes every band in the report to RemoveBands, so the same question may come up and the user
// may refuse.
bool TCreateReportBands::RemoveAllBands()
{
    QList<int> kinds;
    for (const TBandEntry& entry : FReports)
        kinds << entry.Kind;
    return RemoveBands(kinds);
}

// Returns the first report page. Without one the result is null unless create is set, so callers
// that only look have to check it.
TfrxComponent* TCreateReportBands::ReportPage(bool create)
{
    const auto pages = FReport.Pages();
    if (!pages.empty())
        return pages.front();
    if (!create)
        return nullptr;
    return FReport.Root().AddObject(sReportPage, UniqueName(sReportPage));
}

// Returns the first data page, or makes one when create is set. The sized form gets a unique name
// and a size, the other the fixed name Data.
TfrxComponent* TCreateReportBands::DataPage(bool create, bool sized)
{
    const auto pages = FReport.DataPages();
    if (!pages.empty())
        return pages.front();
    if (!create)
        return nullptr;
    // The data page goes before the report pages.
    auto page = std::make_unique<TfrxComponent>();
    page->ClassName = sDataPage;
    // The page is put into the list by hand to control its place, so its parent has to be set here
    // too.
    page->Parent = &FReport.Root();
    if (sized) {
        page->SetProp(QStringLiteral("Name"), UniqueName(sDataPage));
        page->SetPropFloat(QStringLiteral("Width"), 200);
        page->SetPropFloat(QStringLiteral("Height"), 170);
    } else {
        page->SetProp(QStringLiteral("Name"), QStringLiteral("Data"));
    }
    auto& objects = FReport.Root().Objects;
    // Without a report page the search ends at end() and the data page is simply appended.
    auto at = std::find_if(objects.begin(), objects.end(),
                           [](const auto& c) { return c->ClassName == sReportPage; });
    return objects.insert(at, std::move(page))->get();
}

// Finds the band by its Tag, whatever its name or class; null if the first report page has none.
TfrxComponent* TCreateReportBands::Band(int kind) const
{
    return TaggedObject(FReport.Pages(), kind);
}

TfrxComponent* TCreateReportBands::Query(int kind) const
{
    const auto pages = FReport.DataPages();
    if (pages.empty())
        return nullptr;
    // The database component is passed over by class, and objects without a Tag do not count, so a
    // missing tag is not mistaken for a kind.
    for (const auto& object : pages.front()->Objects)
        if (object->ClassName != sFIBDatabase && object->HasProp(sTag) &&
            object->PropInt(sTag) == kind)
            return object.get();
    return nullptr;
}

TfrxComponent* TCreateReportBands::DatabaseComponent() const
{
    return TaggedObject(FReport.DataPages(), DatabaseComponentTag);
}

// Returns a separate list of pointers, so a caller can remove memos while walking it. The band
// still owns the memos.
std::vector<TfrxComponent*> TCreateReportBands::Memos(int kind) const
{
    std::vector<TfrxComponent*> memos;
    if (TfrxComponent* band = Band(kind))
        for (const auto& object : band->Objects)
            if (object->ClassName == sMemoView)
                memos.push_back(object.get());
    return memos;
}

// Strips Tfrx in front and View at the end, then takes the first free number: TfrxMemoView gives
// Memo1, then Memo2. The number of a removed object can be used again.
QString TCreateReportBands::UniqueName(const QString& className) const
{
    QString base = className;
    if (base.startsWith(QLatin1String("Tfrx")))
        base = base.mid(4);
    if (base.endsWith(QLatin1String("View")))
        base.chop(4);
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!FReport.FindObject(name))
            return name;
    }
}

// The band must already have its Tag, which is copied into the memo's TagStr. A width of 0 or less
// asks for a memo that fits itself to its text.
TfrxComponent* TCreateReportBands::AddMemo(TfrxComponent* band, double left, double width,
                                           const QString& text)
{
    TfrxComponent* memo = band->AddObject(sMemoView, UniqueName(sMemoView));
    memo->SetPropFloat(QStringLiteral("Left"), left);
    memo->SetPropFloat(QStringLiteral("Top"), 0);
    if (width > 0) {
        memo->SetPropFloat(QStringLiteral("Width"), width);
    } else {
        memo->SetPropBool(QStringLiteral("AutoWidth"), true);
        // An automatic memo still needs a starting width, and the word-wrap test below uses it
        // too.
        memo->SetPropFloat(QStringLiteral("Width"), 96);
        width = 96;
    }
    memo->SetPropFloat(QStringLiteral("Height"), 20);
    memo->SetProp(sTagStr, QString::number(band->PropInt(sTag)));
    memo->SetProp(QStringLiteral("StretchMode"), QStringLiteral("smActualHeight"));
    // Words wrap only in a memo wider than two font sizes, that is above 20; an automatic memo,
    // starting at 96, wraps.
    memo->SetPropBool(QStringLiteral("WordWrap"), 2 * MemoFontSize < width, true);
    memo->SetProp(QStringLiteral("Text"), text);
    return memo;
}

// Shares the width between the margins equally among the fields. A report page must exist and
// count must not be 0; the callers return early when there are no fields.
void TCreateReportBands::FieldColumns(qsizetype count, int& left, int& width)
{
    TfrxComponent* page = ReportPage();
    const double paperWidth = page->PropFloat(QStringLiteral("PaperWidth"), 210);
    const double leftMargin = page->PropFloat(QStringLiteral("LeftMargin"), 10);
    const double rightMargin = page->PropFloat(QStringLiteral("RightMargin"), 10);
    // With paper 210 and margins of 10 this converts 190 mm to pixels. The integer division rounds
    // each column down, so a row does not outgrow the space and a few pixels may stay free at the
    // right.
    width = RoundHalfEven((RoundHalfEven(paperWidth - leftMargin) - rightMargin) * frxMmToPx) /
            int(count);
    left = RoundHalfEven(leftMargin);
}

// Fills a master header that is added after its query exists; a header already there is filled by
// BuildFieldMemos. Both use the same columns and prefixes, so titles stand over their values.
void TCreateReportBands::AddHeaderMemos(TfrxComponent* header, TfrxComponent* query)
{
    const std::optional<QStringList> fields = FData.GetQueryFieldDefs(query);
    if (!fields || fields->isEmpty())
        return;
    int left = 0, width = 0;
    FieldColumns(fields->size(), left, width);
    for (int i = 0; i < fields->size(); ++i) {
        TfrxComponent* memo = AddMemo(header, left, width, fields->at(i));
        const QString prefix = FieldTagPrefix(i, fields->size());
        // AddMemo has stored the band's Tag as text; the prefix goes in front of it, as in First
        // followed by the number.
        memo->SetProp(sTagStr, prefix + memo->Prop(sTagStr));
        left += width;
    }
}

// Carries one list move over to the document. The lists themselves are the caller's task.
void TCreateReportBands::SyncBand(int kind, bool add)
{
    // Pages are made for a band that comes; removing makes none.
    TfrxComponent* page = ReportPage(add);
    TfrxComponent* dataPage = DataPage(add);
    if (add) {
        const TReportBandInfo* info = FindReportBandInfo(kind);
        // A band that is already on the page is kept with its contents and not made twice.
        if (info && !Band(kind)) {
            TfrxComponent* band = page->AddObject(info->ClassName, UniqueName(info->ClassName));
            band->SetPropFloat(QStringLiteral("Left"), 0);
            // Spaces the bands by their place on the page: place 0 stands at 40, place 4 at 200.
            band->SetPropFloat(QStringLiteral("Top"), (info->Order + 1) * 40);
            band->SetPropFloat(QStringLiteral("Width"), 0);
            band->SetPropFloat(QStringLiteral("Height"), 20);
            // Must come before the header memos are made, because AddMemo copies this Tag into
            // them.
            band->SetPropInt(sTag, kind);
            band->SetPropBool(QStringLiteral("Stretched"), true);
            if (kind == bkMasterHeader)
                if (TfrxComponent* query = Query(bkMasterData))
                    AddHeaderMemos(band, query);
        }
    } else if (page) {
        // Counts down so that removing an object does not shift those still to be checked.
        for (size_t i = page->Objects.size(); i-- > 0;)
            if (page->Objects[i]->PropInt(sTag) == kind)
                page->RemoveObject(page->Objects[i].get());
        if (dataPage && kind == bkMasterData) {
            // Without master data no other query can stay, so the whole data page goes. The names
            // are read first, as the script lines that connect the databases can only be found by
            // them.
            for (const auto& object : dataPage->Objects)
                if (object->ClassName == sFIBDatabase)
                    RemoveDatabaseFromScript(object->Name());
            FReport.Root().RemoveObject(dataPage);
        } else if (TfrxComponent* query = dataPage ? Query(kind) : nullptr) {
            dataPage->RemoveObject(query);
        }
        // Comes last, because it looks up which queries still exist.
        PruneDataSetList();
    }
    Modified = true;
}

// Adds the line that opens the database just before the last script line containing END. For the
// script begin, blank, end. it becomes the third line; if no such line is found it goes to the
// top.
void TCreateReportBands::ConnectDatabaseInScript(const QString& name)
{
    QStringList lines = ScriptLines(FReport);
    const QString line = QLatin1Char(' ') + name + QStringLiteral(".Connected:=True;");
    int position = 0;
    for (int i = int(lines.size()) - 1; i > 0; --i)
        if (lines[i].toUpper().contains(QLatin1String("END"))) {
            position = i;
            break;
        }
    lines.insert(position, line);
    FReport.Root().SetProp(sScript, lines.join(sCRLF));
}

// Builds exactly the same text as ConnectDatabaseInScript, leading blank included; if one changes,
// the other has to follow or the line will not be found.
void TCreateReportBands::RemoveDatabaseFromScript(const QString& name)
{
    QStringList lines = ScriptLines(FReport);
    const QString line = QLatin1Char(' ') + name + QStringLiteral(".Connected:=True;");
    if (lines.removeAll(line) > 0)
        FReport.Root().SetProp(sScript, lines.join(sCRLF));
}

void TCreateReportBands::PruneDataSetList()
{
    // The report's dataset list names only queries that are still there.
    for (const auto& object : FReport.Root().Objects) {
        if (object->ClassName != QLatin1String("Datasets"))
            continue;
        for (size_t i = object->Objects.size(); i-- > 0;) {
            const QString name = object->Objects[i]->Prop(QStringLiteral("DataSetName"));
            // Entries without a name are kept, since nothing can be looked up for them.
            if (!name.isEmpty() && !FReport.FindObject(name))
                object->RemoveObject(object->Objects[i].get());
        }
    }
}

// A band can be edited only once its parent has a dataset: detail and group header wait for master
// data, subdetail waits for detail. Bands without a query or condition are not editable here.
bool TCreateReportBands::CanEditBand(int kind) const
{
    if (!InReport(kind))
        return false;
    switch (kind) {
    case bkMasterData:
        return true;
    case bkDetailData:
        return IsConfigured(bkMasterData);
    case bkSubdetailData:
        return IsConfigured(bkDetailData);
    case bkGroupHeader:
        return IsConfigured(bkMasterData);
    default:
        return false;
    }
}

// Adds one memo per field and, for master data, a title in the master header. Old memos are not
// removed here, so the caller must clear them first or they would double.
void TCreateReportBands::BuildFieldMemos(int kind, TfrxComponent* query)
{
    TfrxComponent* band = Band(kind);
    TfrxComponent* header = kind == bkMasterData ? Band(bkMasterHeader) : nullptr;
    const std::optional<QStringList> fields = FData.GetQueryFieldDefs(query);
    if (!band || !fields || fields->isEmpty())
        return;
    int left = 0, width = 0;
    FieldColumns(fields->size(), left, width);
    const QString queryName = query->Name();
    for (int i = 0; i < fields->size(); ++i) {
        const QString prefix = FieldTagPrefix(i, fields->size());
        // The text is an expression such as [Query1."CITY"]. Both names go into one arg call, so a
        // % sign inside the first is not taken for a placeholder.
        TfrxComponent* memo =
            AddMemo(band, left, width, QStringLiteral("[%1.\"%2\"]").arg(queryName, fields->at(i)));
        memo->SetProp(sTagStr, prefix + memo->Prop(sTagStr));
        if (header) {
            TfrxComponent* title = AddMemo(header, left, width, fields->at(i));
            title->SetProp(sTagStr, prefix + title->Prop(sTagStr));
        }
        left += width;
    }
}

// Takes the dataset off a band and off the bands that depend on it. Unlike RemoveBands it leaves
// the bands in the report, only empty and unconfigured.
void TCreateReportBands::ClearDataSets(int kind)
{
    QList<int> kinds;
    if (kind == bkMasterData)
        kinds = {bkMasterData, bkDetailData, bkSubdetailData, bkGroupHeader};
    else if (kind == bkDetailData)
        kinds = {bkDetailData, bkSubdetailData};
    else
        kinds = {kind};
    const auto removeMemos = [this](int of) {
        if (TfrxComponent* band = Band(of))
            for (TfrxComponent* memo : Memos(of))
                band->RemoveObject(memo);
    };
    for (int i = int(FReports.size()) - 1; i >= 0; --i) {
        const int of = FReports[i].Kind;
        if (!kinds.contains(of))
            continue;
        removeMemos(of);
        // A group header has a condition and no query of its own, so it loses just its memos.
        if (of != bkGroupHeader) {
            if (TfrxComponent* query = Query(of))
                DataPage()->RemoveObject(query);
            if (TfrxComponent* band = Band(of))
                band->SetProp(sDataSet, {});
            // The titles in the master header come from the master query's fields, so they go with
            // it.
            if (of == bkMasterData)
                removeMemos(bkMasterHeader);
        }
        FReports[i].Configured = false;
    }
    PruneDataSetList();
}

// Lets the user edit the SQL of a data band, or the condition of a group header. SQL with text in
// it rebuilds the band's memos, blank SQL clears its dataset, and cancelling gives erNone.
TCreateReportBands::TEditResult TCreateReportBands::EditBand(int kind)
{
    if (!InReport(kind))
        return erNone;
    TfrxComponent* dataPage = DataPage();
    if (!dataPage)
        dataPage = DataPage(true, true);
    // Made once per report: the tag set here lets DatabaseComponent find it at the next edit, so
    // the script gets its connect line only once.
    if (!DatabaseComponent()) {
        TfrxComponent* database = FData.CreateReportDatabase(Database, dataPage);
        if (database) {
            database->SetPropInt(sTag, DatabaseComponentTag);
            ConnectDatabaseInScript(database->Name());
        }
    }
    // The branch comes after the data page has been ensured, but before a query is looked for,
    // since a group header has none.
    if (kind == bkGroupHeader)
        return EditGroupCondition();

    TfrxComponent* band = Band(kind);
    if (!band)
        return erNone;
    TfrxComponent* query = Query(kind);
    const bool created = !query;
    if (created)
        query = FData.CreateReportQuery(dataPage, kind);
    if (!query)
        return erNone;
    // Spreads the components over the data page by index, so that they do not lie on top of each
    // other: the third object gets Left 56.
    for (size_t i = 0; i < dataPage->Objects.size(); ++i)
        if (dataPage->Objects[i].get() == query)
            query->SetPropFloat(QStringLiteral("Left"), 28.0 * double(i));
    const QString oldSQL = FData.GetQuerySQL(query).value_or(QStringList()).join(sCRLF);
    QString sql = oldSQL;
    // sql goes in as the current text and comes back as the edited one; false means the user
    // cancelled.
    if (!FData.EditQuerySQL(Database, sql)) {
        // A query made for this edit goes again.
        if (created) {
            dataPage->RemoveObject(query);
            PruneDataSetList();
        }
        return erNone;
    }
    TEditResult result = erNone;
    if (!sql.trimmed().isEmpty()) {
        if (sql.compare(oldSQL, Qt::CaseInsensitive) != 0)
            FData.SetQuerySQL(query, sql.split(QRegularExpression(QStringLiteral("\r?\n"))));
        TfrxComponent* header = kind == bkMasterData ? Band(bkMasterHeader) : nullptr;
        // Memos of the old field list go before the new ones are built.
        for (TfrxComponent* memo : Memos(kind))
            band->RemoveObject(memo);
        if (header)
            for (TfrxComponent* memo : Memos(bkMasterHeader))
                header->RemoveObject(memo);
        // BuildFieldMemos asks for the field list, so the query's fields are refreshed before it
        // runs.
        FData.RefreshQueryFields(query);
        band->SetProp(sDataSet, query->Name());
        BuildFieldMemos(kind, query);
        SetConfigured(kind, true);
        result = erConfigured;
    } else {
        // Blank SQL clears the dataset, so the user is asked first when configured bands build on
        // it. As in RemoveBands, a missing Confirm handler counts as no.
        const bool dependents = (kind == bkMasterData && IsConfigured(bkMasterData) &&
                                 (IsConfigured(bkDetailData) || IsConfigured(bkGroupHeader))) ||
                                (kind == bkDetailData && IsConfigured(bkSubdetailData));
        if (dependents &&
            !(Confirm &&
              Confirm(LocalizeMessage(
                  QStringLiteral("sDatasetsWillBeCleared"),
                  QStringLiteral(
                      "The dataset you selected to clear has dependent datasets. If you clear "
                      "one,\r\nall of dependent datasets will be cleared. Continue anyway?"))))) {
            // A refusal leaves the document as it was, so a query made for this edit is taken out
            // again.
            if (created) {
                dataPage->RemoveObject(query);
                PruneDataSetList();
            }
            return erNone;
        }
        // This also removes the query itself, including one made a moment ago.
        ClearDataSets(kind);
        result = erCleared;
    }
    Modified = true;
    return result;
}

// Needs the group header band and a master query. The new condition is tested, stored, reflected
// in the query's order and shown in the header; a cancelled edit or a condition that fails the
// test changes nothing.
TCreateReportBands::TEditResult TCreateReportBands::EditGroupCondition()
{
    TfrxComponent* header = Band(bkGroupHeader);
    TfrxComponent* master = Query(bkMasterData);
    if (!header || !master)
        return erNone;
    const QString previous = header->Prop(sCondition);
    const QStringList fields = FData.GetQueryFieldDefs(master).value_or(QStringList());
    QString condition = previous;
    // condition is both the starting text and the answer, and without a handler there is nothing
    // to edit.
    if (!EditCondition || !EditCondition(condition, master->Name(), fields))
        return erNone;
    condition = condition.trimmed();
    bool evaluated = false;
    if (!condition.isEmpty()) {
        try {
            TConditionContext context(master->Name(), fields);
            // The value is thrown away; only whether the expression can be evaluated against the
            // master's fields matters.
            TfrxExpression(condition).Evaluate(context);
            evaluated = true;
        } catch (const Exception&) {
            if (ShowError)
                ShowError(LocalizeMessage(QStringLiteral("sBadCondition"),
                                          QStringLiteral("Erroneous group condition!")));
            // Back to the old text, so the comparison below ends the call without touching the
            // memos.
            condition = previous;
        }
    }
    header->SetProp(sCondition, condition);
    // Also runs when the user confirms an unchanged condition, so a query whose ORDER BY was
    // edited in the meantime gets the group field in front again.
    if (evaluated) {
        const QString field = FieldOfCondition(condition);
        if (!field.isEmpty()) {
            // The rows come grouped: the master query is ordered by the field first, then as
            // the user ordered it.
            const QString text = FData.GetQuerySQL(master).value_or(QStringList()).join(QStringLiteral("\r\n"));
            bool userOrderFollows = false;
            const QString ordered =
                OrderForGroup(text, field, FieldOfCondition(previous), fields, &userOrderFollows);
            // OrderForGroup returns equal text when the order already fits, and then the query is
            // not written.
            if (ordered != text) {
                FData.SetQuerySQL(master, ordered.split(QRegularExpression(QStringLiteral("\r?\n"))));
                if (userOrderFollows && ShowInfo)
                    ShowInfo(LocalizeFormat(QStringLiteral("sGroupOrdersTheQuery"),
                                            QStringLiteral("The query is now ordered by %s first, then as before."),
                                            {field}));
            }
        }
    }
    // The header already shows this condition, so its memo stays.
    if (condition == previous)
        return erNone;
    for (TfrxComponent* memo : Memos(bkGroupHeader))
        header->RemoveObject(memo);
    TfrxComponent* page = ReportPage();
    // An empty condition leaves the group header in the report without a memo and unconfigured;
    // the result is erConfigured here too.
    if (condition.isEmpty()) {
        SetConfigured(bkGroupHeader, false);
    } else {
        // Width 0 makes the memo size itself. The brackets turn the condition into an expression
        // that prints the group's value, such as [Query1."CITY"].
        AddMemo(header, RoundHalfEven(page->PropFloat(QStringLiteral("LeftMargin"), 10)), 0,
                QLatin1Char('[') + condition + QLatin1Char(']'));
        SetConfigured(bkGroupHeader, true);
    }
    Modified = true;
    return erConfigured;
}

// Sets frames and colours on the memos of the deepest data band and of the kind numbered just
// below it. The style is remembered even when there is no page or data band to change.
void TCreateReportBands::ApplyStyle(int style)
{
    // The same style again is a no-op, so memos added since then are not styled by repeating it.
    if (style == FStyle)
        return;
    FStyle = style;
    // Subdetail is preferred over detail, and detail over master; -1 means there is no data band
    // yet.
    const int deepest = Band(bkSubdetailData) ? bkSubdetailData
                        : Band(bkDetailData)  ? bkDetailData
                        : Band(bkMasterData)  ? bkMasterData
                                              : -1;
    TfrxComponent* page = ReportPage();
    if (deepest < 0 || !page)
        return;
    const QString level = QString::number(deepest), upper = QString::number(deepest - 1);
    // Shared by the whole walk and flipped at each matching memo, so stripes alternate in visiting
    // order: silver, none, silver.
    bool filled = true;
    page->ForEach([&](TfrxComponent& object) {
        if (object.ClassName != sMemoView)
            return;
        const QString tag = object.Prop(sTagStr);
        if (!tag.contains(level) && !tag.contains(upper))
            return;
        int frame = 0;
        uint32_t color = frxclNone;
        switch (style) {
        case rsVertLines:
            // First and Middle memos draw only their right edge, so lines between neighbours are
            // not doubled; the rest draw both sides.
            frame = tag.contains(QLatin1String("First")) || tag.contains(QLatin1String("Middle"))
                        ? ftRight
                        : ftLeft | ftRight;
            break;
        case rsHorLines:
            frame = ftTop;
            break;
        case rsGrid:
            frame = ftLeft | ftRight | ftTop | ftBottom;
            break;
        case rsVertStrip:
            color = filled ? clSilver : frxclNone;
            filled = !filled;
            break;
        case rsHorStrip:
            // The stripe depends on the row, so it cannot be a fixed colour: the highlight applies
            // on even lines, while the plain colour stays at none.
            object.SetPropInt(QStringLiteral("Highlight.Color"), int(clSilver), int(frxclNone));
            object.SetProp(QStringLiteral("Highlight.Condition"),
                           QStringLiteral("<Line#> MOD 2 = 0"));
            break;
        default:
            break;
        }
        // Written for every style, so a style without frames or fill clears those that an earlier
        // one left.
        object.SetPropInt(QStringLiteral("Frame.Typ"), frame);
        object.SetPropInt(QStringLiteral("Color"), int(color), int(frxclNone));
    });
    Modified = true;
}

// Appends a new page on every call, with upright 210 x 297 paper and margins of 10. The numbers
// match the defaults used where these properties are read, so change them together.
TReportPageOptions TCreateReportBands::InitPageOptions()
{
    TfrxComponent* page = FReport.Root().AddObject(sReportPage, UniqueName(sReportPage));
    page->SetPropInt(QStringLiteral("PaperSize"), DefaultPaperSize);
    page->SetPropFloat(QStringLiteral("PaperWidth"), 210, 210);
    page->SetPropFloat(QStringLiteral("PaperHeight"), 297, 297);
    for (const char* margin : {"LeftMargin", "TopMargin", "RightMargin", "BottomMargin"})
        page->SetPropFloat(QLatin1String(margin), 10, 10);
    FStyle = rsSimple;
    return PageOptionsOf(page);
}

// Turns the page's properties into the texts of the options; null gives the default options.
// ApplyPageOptions does the reverse.
TReportPageOptions TCreateReportBands::PageOptionsOf(TfrxComponent* page) const
{
    TReportPageOptions options;
    if (!page)
        return options;
    const int code = page->PropInt(QStringLiteral("PaperSize"), DefaultPaperSize);
    // A code that is not in the table becomes -1, which ApplyPageOptions takes as leave the paper
    // alone.
    options.SizeCode = PaperSizeIndex(code) >= 0 ? code : -1;
    if (code == CustomPaperSize) {
        options.Width = PageNumberText(page->PropFloat(QStringLiteral("PaperWidth"), 210));
        options.Height = PageNumberText(page->PropFloat(QStringLiteral("PaperHeight"), 297));
    }
    // Anything except poLandscape, a missing value included, counts as upright.
    options.Portrait = page->Prop(QStringLiteral("Orientation")) != QLatin1String("poLandscape");
    // The page's margins are millimetres, as the boxes say (the band's gap is in pixels).
    options.PrintToPrevious = page->PropBool(QStringLiteral("PrintOnPreviousPage"));
    options.Stretch = true;
    options.Left = PageNumberText(page->PropFloat(QStringLiteral("LeftMargin"), 10));
    options.Top = PageNumberText(page->PropFloat(QStringLiteral("TopMargin"), 10));
    options.Right = PageNumberText(page->PropFloat(QStringLiteral("RightMargin"), 10));
    options.Bottom = PageNumberText(page->PropFloat(QStringLiteral("BottomMargin"), 10));
    TfrxComponent* dataBand = nullptr;
    // The first data band stands for all of them, because ApplyPageOptions writes the same gap and
    // column count to each.
    for (const auto& object : page->Objects)
        if (IsDataBandClass(object->ClassName)) {
            dataBand = object.get();
            break;
        }
    // Pixels to millimetres at 18 pixels for 5 mm: a gap of 18 shows as 5, and ApplyPageOptions
    // multiplies by 18 / 5 to get 18 again.
    options.Gap = dataBand
                      ? PageNumberText(dataBand->PropFloat(QStringLiteral("ColumnGap")) * 5 / 18)
                      : QStringLiteral("0");
    options.Columns = dataBand ? QString::number(dataBand->PropInt(QStringLiteral("Columns")))
                               : QStringLiteral("0");
    options.TwoPass = FReport.DoublePass();
    // Not read from the page: when set, it asks ApplyPageOptions to add a numbered page footer.
    options.Numbering = false;
    return options;
}

// Writes the options to the first report page and returns false if there is none. Paper and
// margins are stored before the column layout, which reads them back from the page.
bool TCreateReportBands::ApplyPageOptions(const TReportPageOptions& options)
{
    TfrxComponent* page = ReportPage();
    if (!page)
        return false;
    page->SetPropBool(QStringLiteral("PrintOnPreviousPage"), options.PrintToPrevious);
    page->SetProp(QStringLiteral("Orientation"),
                  options.Portrait ? QStringLiteral("poPortrait") : QStringLiteral("poLandscape"),
                  QStringLiteral("poPortrait"));

    int code = options.SizeCode;
    const std::optional<double> customWidth = ReadNumber(options.Width);
    const std::optional<double> customHeight = ReadNumber(options.Height);
    // Falling back to the default size also guarantees that both custom numbers exist where they
    // are dereferenced below.
    if (code == CustomPaperSize && (!customWidth || !customHeight))
        code = DefaultPaperSize;

    const std::optional<double> left = ReadNumber(options.Left), top = ReadNumber(options.Top),
                                right = ReadNumber(options.Right),
                                bottom = ReadNumber(options.Bottom), gap = ReadNumber(options.Gap);
    bool columnsRead = false;
    const int columnCount = options.Columns.trimmed().toInt(&columnsRead);
    const auto setMargin = [page](const char* name, double value) {
        page->SetPropFloat(QLatin1String(name), value, 10);
    };
    // All or nothing: the values are used only if every one of them can be read.
    if (left && top && right && bottom && gap && columnsRead) {
        setMargin("LeftMargin", *left);
        setMargin("TopMargin", *top);
        setMargin("RightMargin", *right);
        setMargin("BottomMargin", *bottom);
        for (const auto& object : page->Objects)
            if (IsDataBandClass(object->ClassName)) {
                // The gap is stored as whole pixels: 2.5 mm gives 9.
                object->SetPropFloat(QStringLiteral("ColumnGap"), RoundHalfEven(*gap * 18 / 5));
                object->SetPropInt(QStringLiteral("Columns"), columnCount);
            }
    } else {
        // One unreadable value sets all four margins to 0, and the data bands keep their gap and
        // columns.
        for (const char* name : {"LeftMargin", "TopMargin", "RightMargin", "BottomMargin"})
            setMargin(name, 0);
    }

    // An unreadable column count ends the call here with EConvertError, whereas an unreadable
    // margin or gap only leads to the zero margins above.
    const int columns = ReadInteger(options.Columns);
    if (code >= 0) {
        page->SetPropInt(QStringLiteral("PaperSize"), code);
        QSizeF size = code == CustomPaperSize ? QSizeF(*customWidth, *customHeight)
                                              : PaperSizeMillimetres(code);
        // The table holds upright sizes, so landscape swaps them: 210 x 297 becomes 297 x 210. A
        // custom size is used as typed.
        if (code != CustomPaperSize && !options.Portrait)
            size.transpose();
        page->SetPropFloat(QStringLiteral("PaperWidth"), size.width(), 210);
        page->SetPropFloat(QStringLiteral("PaperHeight"), size.height(), 297);
    }

    // A count of 0, as shown for a page without data bands, skips the layout and keeps the memos
    // where they are.
    if (columns > 0) {
        const double paperWidth = page->PropFloat(QStringLiteral("PaperWidth"), 210);
        const double leftMargin = page->PropFloat(QStringLiteral("LeftMargin"), 10);
        const double rightMargin = page->PropFloat(QStringLiteral("RightMargin"), 10);
        // For example paper 210, margins of 10, a gap of 5 and 2 columns: 185 / 2 = 92.5 mm per
        // memo.
        const double columnWidth =
            (paperWidth - leftMargin - rightMargin - gap.value_or(0)) / columns;
        for (int kind : {4, 5, 7, 8, 9, 10}) {
            // The master header has no query of its own, so the master query decides whether there
            // are fields to lay out.
            TfrxComponent* query = Query(kind == bkMasterHeader ? bkMasterData : kind);
            const std::optional<QStringList> fields =
                query ? FData.GetQueryFieldDefs(query) : std::nullopt;
            if (!Band(kind) || !fields || fields->isEmpty())
                continue;
            double x = leftMargin * frxMmToPx;
            // The memos are set side by side from the left margin, each one column wide; x is kept
            // in pixels.
            for (TfrxComponent* memo : Memos(kind)) {
                memo->SetPropFloat(QStringLiteral("Top"), 0);
                memo->SetPropFloat(QStringLiteral("Height"), 20);
                memo->SetPropFloat(QStringLiteral("Width"), columnWidth * frxMmToPx);
                memo->SetPropFloat(QStringLiteral("Left"), x);
                x += columnWidth * frxMmToPx;
            }
        }
    }

    FReport.SetDoublePass(options.TwoPass);
    if (options.Numbering) {
        // The footer is added only if it is still on offer; one that is already in the report is
        // left to the last step below.
        const bool waiting =
            std::any_of(FAvailable.begin(), FAvailable.end(),
                        [](const TBandEntry& e) { return e.Kind == bkPageFooter; });
        if (waiting) {
            // A page footer is available in every state of the report, so this adds it whenever it
            // is waiting. Its memo keeps the last step below from adding a second one.
            AddBands({bkPageFooter});
            if (TfrxComponent* footer = Band(bkPageFooter)) {
                TfrxComponent* memo =
                    AddMemo(footer, 100, 0, QStringLiteral("page [page#] from [totalpages]"));
                memo->SetProp(QStringLiteral("Align"), QStringLiteral("baRight"));
            }
        }
    }
    // A report title the user added shows the report's name, a page footer the page numbers.
    if (TfrxComponent* title = Band(bkReportTitle);
        title && Memos(bkReportTitle).empty() && !options.Title.trimmed().isEmpty()) {
        const double left = page->PropFloat(QStringLiteral("LeftMargin"), 10);
        // The space between the margins, 190 mm for paper 210 with margins of 10. The lower limit
        // of 10 mm below keeps the width positive; AddMemo would take 0 or less as automatic.
        const double width = page->PropFloat(QStringLiteral("PaperWidth"), 210) - left -
                             page->PropFloat(QStringLiteral("RightMargin"), 10);
        TfrxComponent* memo =
            AddMemo(title, 0, std::max(width, 10.0) * frxMmToPx, options.Title.trimmed());
        memo->SetProp(QStringLiteral("HAlign"), QStringLiteral("haCenter"));
        memo->SetPropInt(QStringLiteral("Font.Style"), 1);
    }
    // Only an empty footer is filled, so a user's own memos, or the one added above, are kept.
    if (TfrxComponent* footer = Band(bkPageFooter); footer && Memos(bkPageFooter).empty()) {
        TfrxComponent* memo =
            AddMemo(footer, 100, 0, QStringLiteral("Page [Page#] of [TotalPages#]"));
        memo->SetProp(QStringLiteral("Align"), QStringLiteral("baRight"));
    }
    Modified = true;
    return true;
}

} // namespace harlock
