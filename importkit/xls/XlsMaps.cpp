/*
 * Reads a text map of spreadsheet ranges into range objects and fetches the cells they cover as
 * one numbered run. ParseMap readies the text, TMapParser reads it range by range, and
 * TMapRow::Add resolves each against the workbook, which loads the file if need be. Map rows and
 * columns count from 1, with 0 for an open end, while the worksheet counts from 0. Update derives
 * a range's type and length from its ends and the list's skip counts, so it has to follow a change
 * to either. CalcTotal then sums the lengths, and GetCellText relies on that sum. ExcludeCell
 * edits by writing text and parsing it again, so AsString and the parser must agree.
 */
#include "importkit/xls/XlsMaps.h"

#include <algorithm>
#include <cstdlib>

namespace harlock::sorrel {

namespace {

// Both limits are inclusive. Column 256 is "IV": 9 * 26 + 22.
constexpr int kMaxRow = 65536;
constexpr int kMaxCol = 256;
// Letters and digits beyond these cannot name a row or column; the checks refuse them.
constexpr int kNumberCap = 10000000;

// Spelled in capitals because the parser compares them exactly with text that Prepared has
// upper-cased.
const char* const kColFinish = "COLFINISH";
const char* const kColStart = "COLSTART";
const char* const kRowFinish = "ROWFINISH";
const char* const kRowStart = "ROWSTART";

// Takes ASCII capitals only; lower-case input gets here through Prepared.
bool IsLetter(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The characters the grammar uses. The error helpers ask this first, to tell a character that has
// no place in a map from one that merely stands in the wrong spot.
bool IsKnown(QChar c)
{
    return IsLetter(c) || IsDigit(c) || c == QLatin1Char(';') || c == QLatin1Char('-') || c == QLatin1Char('[') ||
           c == QLatin1Char(']') || c == QLatin1Char(':');
}

bool IllegalInSheetName(QChar c)
{
    return QStringLiteral(":\\/?*[]").contains(c);
}

[[noreturn]] void Unknown(QChar c, int pos)
{
    throw EMapError(QStringLiteral("The %1 symbol at position %2 is unknown").arg(c).arg(pos), pos);
}

[[noreturn]] void Unexpected(QChar c, int pos)
{
    if (!IsKnown(c))
        Unknown(c, pos);
    throw EMapError(QStringLiteral("The symbol %1 at position %2 is unexpected").arg(c).arg(pos), pos);
}

// Prepared may have added the ";" itself, so the message speaks of the end of the range rather
// than of a character the user may not have typed.
QString Found(QChar c)
{
    return c == QLatin1Char(';') ? QStringLiteral("end of range") : QString(c);
}

[[noreturn]] void LetterExpected(QChar c, int pos)
{
    if (!IsKnown(c))
        Unknown(c, pos);
    throw EMapError(QStringLiteral("Letter expected but %1 found (position %2)").arg(Found(c)).arg(pos), pos);
}

[[noreturn]] void NumberExpected(QChar c, int pos)
{
    if (!IsKnown(c))
        Unknown(c, pos);
    throw EMapError(QStringLiteral("Number expected but %1 found (position %2)").arg(Found(c)).arg(pos), pos);
}

[[noreturn]] void IllegalChar(QChar c, int pos)
{
    throw EMapError(QStringLiteral("Illegal char %1 in sheet name at position %2").arg(c).arg(pos), pos);
}

// Base 26 without a zero: A is 1, Z is 26, and "AB" gives 1 * 26 + 2 = 28. Capping at every step
// keeps the next multiplication inside an int however long the word is, and the capped value still
// fails CheckCol.
int LettersValue(const QString& letters)
{
    int n = 0;
    for (QChar c : letters)
        n = std::min(kNumberCap, n * 26 + (c.unicode() - 'A' + 1));
    return n;
}

// Leading zeros have no effect, so "007" gives 7. The cap works as in LettersValue.
int DigitsValue(const QString& digits)
{
    int n = 0;
    for (QChar c : digits)
        n = std::min(kNumberCap, n * 10 + (c.unicode() - '0'));
    return n;
}

// The text as the parsers read it: trimmed, upper case, ended by ";".
QString Prepared(const QString& text)
{
    // Sheet names in brackets are upper-cased along with the rest, which works because sheets are
    // looked up without regard to case.
    QString t = text.trimmed().toUpper();
    // The closing ";" is also a sentinel: the element parsers index the text without a bounds test
    // and stop on it at the latest.
    if (!t.endsWith(QLatin1Char(';')))
        t += QLatin1Char(';');
    return t;
}

// The map grammar over a prepared text.
class TMapParser {
public:
    TMapParser(const QString& text, TMapRow& row) : T(text), Row(row) {}

    // Ranges enter the row one at a time, so when a later one fails, those before it stay: with
    // "A1;B2-" the row keeps A1 and the error goes to the caller.
    void Run()
    {
        while (P < T.size()) {
            auto range = std::make_unique<TMapRange>(&Row);
            ParseRange(*range);
            Row.Add(std::move(range));
        }
    }

private:
    // Past the end this reads as ";", so callers see an end of range instead of indexing outside
    // the text.
    QChar At() const { return P < T.size() ? T.at(P) : QLatin1Char(';'); }
    // Counted from 1 in the prepared text, that is, after leading blanks have been trimmed.
    int Pos() const { return int(P) + 1; }

    // Past the "-" that must stand here.
    void Dash()
    {
        if (At() != QLatin1Char('-'))
            Unexpected(At(), Pos());
        ++P;
    }
    // The letters that must start here.
    QString Word()
    {
        if (!IsLetter(At()))
            LetterExpected(At(), Pos());
        return Letters();
    }
    QString Letters()
    {
        const qsizetype from = P;
        while (P < T.size() && IsLetter(T.at(P)))
            ++P;
        return T.mid(from, P - from);
    }
    QString Digits()
    {
        const qsizetype from = P;
        while (P < T.size() && IsDigit(T.at(P)))
            ++P;
        return T.mid(from, P - from);
    }
    void Expect(QChar c)
    {
        if (At() != c)
            Unexpected(At(), Pos());
        ++P;
    }
    void EndOfRange()
    {
        if (At() != QLatin1Char(';'))
            Unexpected(At(), Pos());
        ++P;
    }
    // Column letters followed by row digits; the letters are already read.
    void CellRest(const QString& letters, int& col, int& row)
    {
        // The column is checked before the row is read, so a text with both wrong reports the
        // column.
        col = LettersValue(letters);
        CheckCol(col);
        if (!IsDigit(At()))
            Unexpected(At(), Pos());
        row = DigitsValue(Digits());
        CheckRow(row);
    }

    // Accepts "[:2]" for a sheet by number and "[NAME]" for one by name. A name cannot hold ":",
    // so the first character settles which form it is.
    void SheetPrefix(TMapRange& r)
    {
        ++P; // "["
        if (At() == QLatin1Char(':')) {
            ++P;
            if (!IsDigit(At()))
                Unexpected(At(), Pos());
            r.SheetNumber = DigitsValue(Digits());
            r.SheetKind = mskNumber;
            Expect(QLatin1Char(']'));
            return;
        }
        const qsizetype from = P;
        for (;;) {
            if (P >= T.size())
                throw EMapError(QStringLiteral("Unexpected end of range"), Pos());
            const QChar c = T.at(P);
            // A "]" closes the name only after at least one character. In "[]" it falls through to
            // the test below and is refused as an illegal character.
            if (c == QLatin1Char(']') && P > from)
                break;
            if (IllegalInSheetName(c))
                IllegalChar(c, Pos());
            ++P;
        }
        r.SheetName = T.mid(from, P - from);
        r.SheetKind = mskName;
        ++P; // "]"
    }

    // The first characters choose the form: digits are a whole row, letters with digits a cell,
    // letters alone a keyword or a whole column. "5-ROWFINISH", "B2-B9", "COLSTART-B9" and
    // "C-COLFINISH" are one of each.
    void ParseRange(TMapRange& r)
    {
        if (At() == QLatin1Char(';'))
            throw EMapError(QStringLiteral("Unexpected end of range"), Pos());
        if (At() == QLatin1Char('['))
            SheetPrefix(r);
        const QChar c = At();
        if (c == QLatin1Char(';'))
            throw EMapError(QStringLiteral("Unexpected end of range"), Pos());
        if (IsDigit(c)) {
            BareRow(r);
            return;
        }
        if (!IsLetter(c))
            Unexpected(c, Pos());
        const QString word = Letters();
        if (IsDigit(At())) {
            int col, row;
            CellRest(word, col, row);
            AfterCell(r, col, row);
            return;
        }
        // Tested before the bare column, since a keyword is all letters too and would otherwise be
        // read as a column number far out of range.
        if (IsMapKeyword(word)) {
            KeywordFirst(r, word);
            return;
        }
        if (At() != QLatin1Char('-'))
            Unexpected(At(), Pos());
        // A bare column.
        const int col = LettersValue(word);
        CheckCol(col);
        ++P;
        const QString kw = Keyword("COLSTART or COLFINISH", {kColStart, kColFinish});
        // Only the column is fixed; the rows are left open for Resolve. "C-COLFINISH" is column 3
        // read downwards, "C-COLSTART" the same column read upwards.
        r.StartCol = r.FinishCol = col;
        r.Direction = kw == QLatin1String(kColFinish) ? mdForward : mdBackward;
        EndOfRange();
    }

    // A word after "-" that must be one of the keywords given.
    QString Keyword(const char* expected, std::initializer_list<const char*> allowed)
    {
        const QString word = Word();
        for (const char* k : allowed)
            if (word == QLatin1String(k))
                return word;
        throw EMapError(QStringLiteral("Expect %1 but %2 found").arg(QLatin1String(expected), word), Pos());
    }

    // The mirror of the bare column: "5-ROWFINISH" fixes row 5, leaves the columns open and reads
    // to the right, while ROWSTART reads to the left.
    void BareRow(TMapRange& r)
    {
        const int row = DigitsValue(Digits());
        CheckRow(row);
        Dash();
        const QString kw = Keyword("ROWSTART or ROWFINISH", {kRowStart, kRowFinish});
        r.StartRow = r.FinishRow = row;
        r.Direction = kw == QLatin1String(kRowFinish) ? mdForward : mdBackward;
        EndOfRange();
    }

    void AfterCell(TMapRange& r, int col, int row)
    {
        if (At() == QLatin1Char(';')) {
            r.StartCol = r.FinishCol = col;
            r.StartRow = r.FinishRow = row;
            ++P;
            return;
        }
        Dash();
        const QString word = Word();
        if (IsDigit(At())) {
            int col2, row2;
            CellRest(word, col2, row2);
            // A range is a single line, so one coordinate has to match: "B2-B9" and "B2-F2" pass,
            // "A1-B2" is refused.
            if (col != col2 && row != row2)
                throw EMapError(QStringLiteral("Range %1 is fail. It must be COL or ROW")
                                    .arg(ColumnToLetters(col) + QString::number(row) + QLatin1Char('-') +
                                         ColumnToLetters(col2) + QString::number(row2)),
                                Pos());
            r.StartCol = col;
            r.StartRow = row;
            r.FinishCol = col2;
            r.FinishRow = row2;
            // One coordinate is equal by now, so each test really compares the other one: "B9-B2"
            // is backward. With equal ends, as in "B2-B2", neither applies and Update classes the
            // range as a cell.
            if (col < col2 || row < row2)
                r.Direction = mdForward;
            else if (col2 < col || row2 < row)
                r.Direction = mdBackward;
            EndOfRange();
            return;
        }
        // A COL keyword keeps the cell's column and leaves the finish row open; a ROW keyword
        // keeps the row and leaves the finish column open. "B2-COLFINISH" runs down from B2,
        // "B2-ROWFINISH" to the right.
        if (word == QLatin1String(kColFinish) || word == QLatin1String(kColStart)) {
            r.StartCol = r.FinishCol = col;
            r.StartRow = row;
            r.Direction = word == QLatin1String(kColFinish) ? mdForward : mdBackward;
        } else if (word == QLatin1String(kRowFinish) || word == QLatin1String(kRowStart)) {
            r.StartRow = r.FinishRow = row;
            r.StartCol = col;
            r.Direction = word == QLatin1String(kRowFinish) ? mdForward : mdBackward;
        } else {
            throw EMapError(QStringLiteral("Expect %1 but %2 found")
                                .arg(QStringLiteral("COLSTART, COLFINISH, ROWSTART or ROWFINISH"), word),
                            Pos());
        }
        EndOfRange();
    }

    // Here the start is the open end and the cell is the finish. "COLSTART-B9" runs down column 2
    // to row 9; "COLFINISH-B9" runs from the last row up to row 9.
    void KeywordFirst(TMapRange& r, const QString& first)
    {
        Dash();
        const QString word = Word();
        if (!IsDigit(At())) {
            if (IsMapKeyword(word)) {
                // Two keywords: a range with no end, which yields nothing.
                EndOfRange();
                return;
            }
            throw EMapError(QStringLiteral("Expect %1 but %2 found")
                                .arg(QStringLiteral("COLSTART, COLFINISH, ROWSTART or ROWFINISH"), word),
                            Pos());
        }
        int col, row;
        CellRest(word, col, row);
        if (first == QLatin1String(kColStart) || first == QLatin1String(kColFinish)) {
            r.StartCol = r.FinishCol = col;
            r.FinishRow = row;
            r.Direction = first == QLatin1String(kColStart) ? mdForward : mdBackward;
        } else {
            r.StartRow = r.FinishRow = row;
            r.FinishCol = col;
            r.Direction = first == QLatin1String(kRowStart) ? mdForward : mdBackward;
        }
        EndOfRange();
    }

    // A copy, not a reference, because ParseMap passes in a temporary.
    const QString T;
    TMapRow& Row;
    qsizetype P = 0;
};

// The element parsers' common start: the prepared text, or the empty message.
QString ElementText(const QString& text, const char* emptyMessage)
{
    if (text.trimmed().isEmpty() || text.trimmed() == QLatin1String(";"))
        throw EMapError(QString::fromLatin1(emptyMessage));
    return Prepared(text);
}

// Called once extra text is found after the element, so that a foreign character in it is reported
// by position ahead of the general "So long" message.
void CheckUnknown(const QString& t)
{
    for (qsizetype i = 0; i < t.size(); ++i)
        if (!IsKnown(t.at(i)))
            Unknown(t.at(i), int(i) + 1);
}

} // namespace

// --- element parsers

void CheckRow(int row)
{
    if (row < 1 || row > kMaxRow)
        throw EMapError(QStringLiteral("Row %1 is out of range [%2..%3]").arg(row).arg(1).arg(kMaxRow));
}

void CheckCol(int col)
{
    if (col < 1 || col > kMaxCol)
        throw EMapError(QStringLiteral("Column %1 is out of range [%2..%3]").arg(col).arg(QStringLiteral("A"), QStringLiteral("IV")));
}

bool IsMapKeyword(const QString& text)
{
    for (const char* k : {kColStart, kColFinish, kRowStart, kRowFinish})
        if (text.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Reads exactly one cell, as "B7" or "B7;". The numbers come back without a limit check: "AAA1"
// gives column 703, and CheckCol and CheckRow are there to judge it. Both outputs may already be
// written when trailing text makes it throw.
void ParseCell(const QString& text, int& col, int& row)
{
    const QString t = ElementText(text, "Cell is empty");
    qsizetype p = 0;
    if (!IsLetter(t.at(0)))
        Unexpected(t.at(0), 1);
    while (IsLetter(t.at(p)))
        ++p;
    if (!IsDigit(t.at(p)))
        NumberExpected(t.at(p), int(p) + 1);
    col = LettersValue(t.left(p));
    const qsizetype d = p;
    while (IsDigit(t.at(p)))
        ++p;
    row = DigitsValue(t.mid(d, p - d));
    if (t.at(p) != QLatin1Char(';'))
        Unexpected(t.at(p), int(p) + 1);
    // Anything after the first ";" is a second element, as in "A1;B2".
    if (p + 1 < t.size()) {
        CheckUnknown(t);
        throw EMapError(QStringLiteral("So long cell definition"));
    }
}

namespace {

// One element of a single run of characters of a kind (letters or digits) and ";".
int ParseRun(const QString& text, const char* empty, const char* tooLong, bool (*isKind)(QChar),
             void (*expected)(QChar, int), int (*value)(const QString&))
{
    const QString t = ElementText(text, empty);
    qsizetype p = 0;
    while (isKind(t.at(p)))
        ++p;
    // Covers both an empty run and a run broken by another character. The function passed as
    // expected has to throw, as the code below takes the run to be complete.
    if (p == 0 || t.at(p) != QLatin1Char(';'))
        expected(t.at(p), int(p) + 1);
    if (p + 1 < t.size()) {
        CheckUnknown(t);
        throw EMapError(QString::fromLatin1(tooLong));
    }
    return value(t.left(p));
}

int ParseDigits(const QString& text, const char* empty, const char* tooLong)
{
    return ParseRun(text, empty, tooLong, IsDigit, NumberExpected, DigitsValue);
}

} // namespace

// Case does not matter: "iv" gives 256. As in ParseCell, the limit is not checked here.
int ParseCol(const QString& text)
{
    return ParseRun(text, "Col is empty", "So long col definition", IsLetter, LetterExpected,
                    LettersValue);
}

int ParseRow(const QString& text)
{
    return ParseDigits(text, "Row is empty", "So long row definition");
}

int ParseSheetNumber(const QString& text)
{
    return ParseDigits(text, "Sheet is empty", "So long sheet definition");
}

QString ParseSheetName(const QString& text)
{
    if (text.trimmed().isEmpty() || text.trimmed() == QLatin1String(";"))
        throw EMapError(QStringLiteral("Sheet is empty"));
    // Prepared is not used here because it would upper-case the name, which is returned as typed.
    QString t = text.trimmed();
    if (!t.endsWith(QLatin1Char(';')))
        t += QLatin1Char(';');
    qsizetype p = 0;
    while (t.at(p) != QLatin1Char(';')) {
        if (IllegalInSheetName(t.at(p)))
            IllegalChar(t.at(p), int(p) + 1);
        ++p;
    }
    if (p + 1 < t.size())
        throw EMapError(QStringLiteral("So long sheet definition"));
    return t.left(p);
}

// Adds to what the row already holds; SetAsString is the one that clears first. Blank text is a
// valid map with no ranges, but a lone ";" is an empty range and throws. Errors come as
// exceptions, so the result is true whenever it returns.
bool ParseMap(const QString& text, TMapRow& row)
{
    if (text.trimmed().isEmpty())
        return true;
    TMapParser(Prepared(text), row).Run();
    return true;
}

// --- ranges

TMapRange::TMapRange(TMapRow* row) : FMapRow(row), FFile(row ? row->File() : nullptr) {}

// Copies the ends, direction and sheet but not the owning row or file, so the length is worked out
// with the skip counts of this range's own row.
void TMapRange::Assign(const TMapRange& other)
{
    Set(other.StartCol, other.StartRow, other.FinishCol, other.FinishRow, other.Direction,
        other.SheetKind, other.SheetNumber, other.SheetName);
}

void TMapRange::Set(int startCol, int startRow, int finishCol, int finishRow,
                    TMapDirection direction, TMapSheetKind sheetKind, int sheetNumber,
                    const QString& sheetName)
{
    StartCol = startCol;
    StartRow = startRow;
    FinishCol = finishCol;
    FinishRow = finishRow;
    Direction = direction;
    SheetKind = sheetKind;
    SheetNumber = sheetNumber;
    SheetName = sheetName;
    Update();
}

void TMapRange::Update()
{
    const int s = FMapRow ? FMapRow->SkipRows() : 0;
    const int t = FMapRow ? FMapRow->SkipCols() : 0;
    // The cell test has to come first, because a single cell also meets the column and row tests
    // below.
    if (StartCol > 0 && StartRow > 0 && FinishCol > 0 && FinishRow > 0 && StartCol == FinishCol &&
        StartRow == FinishRow)
        RangeType = mrtCell;
    else if (StartCol > 0 || StartRow > 0 || FinishCol > 0 || FinishRow > 0)
        RangeType = StartCol == FinishCol && StartCol > 0   ? mrtCol
                    : StartRow == FinishRow && StartRow > 0 ? mrtRow
                                                            : mrtNone;
    else
        RangeType = mrtNone;
    // Counts the positions beyond the skipped ones, in either direction. Start 2, finish 10 and
    // skip 3 become 4 and 10, which makes 7; start 10 and finish 2 give 7 as well. When both ends
    // lie within the skipped part the result is 0.
    auto span = [](int start, int finish, int skip) {
        if (!(skip < start || skip < finish))
            return 0;
        const int e = start > skip ? start : skip + 1;
        const int g = finish > skip ? finish : skip + 1;
        return std::abs(g - e) + 1;
    };
    switch (RangeType) {
    case mrtCol:
        // A column that is itself among the skipped ones yields nothing, whatever its rows; rows
        // below are treated alike.
        Length = StartCol <= t ? 0 : span(StartRow, FinishRow, s);
        break;
    case mrtRow:
        Length = StartRow <= s ? 0 : span(StartCol, FinishCol, t);
        break;
    case mrtCell:
        Length = s < StartRow && t < StartCol ? 1 : 0;
        break;
    case mrtNone:
        Length = 0;
        break;
    }
}

// Takes the direction from the order of the ends when both are known and differ. An open end tells
// nothing, so the direction is then left as it was.
void TMapRange::SetDirection()
{
    if (RangeType == mrtCol && StartRow > 0 && FinishRow > 0 && StartRow != FinishRow)
        Direction = StartRow < FinishRow ? mdForward : mdBackward;
    else if (RangeType == mrtRow && StartCol > 0 && FinishCol > 0 && StartCol != FinishCol)
        Direction = StartCol < FinishCol ? mdForward : mdBackward;
    else if (RangeType == mrtCell)
        Direction = mdNone;
}

// Without a sheet in the map the first worksheet is used. A number counts worksheets from 1, so
// "[:2]" is index 1. The range must have a file, which Resolve and GetCellText check beforehand.
TxlsWorkSheet* TMapRange::WorkSheet() const
{
    TxlsWorkbook& book = FFile->Workbook();
    int index = 0;
    if (HasSheet()) {
        if (SheetNumber > 0) {
            index = SheetNumber - 1;
        } else {
            index = FindWorkSheet(book, SheetName);
            if (index < 0)
                throw EMapError(QStringLiteral("Sheet with name %1 is not found in the source file").arg(SheetName));
        }
    }
    if (index >= book.WorkSheetCount())
        throw EMapError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return book.WorkSheets(index);
}

// Replaces open ends with the extent of the data, and only those: an end given in the text stays.
// Without a file, or when the row or column holds no cells, they remain open.
void TMapRange::Resolve()
{
    // The branches below depend on RangeType, so it has to be derived first.
    Update();
    if (!FFile)
        return;
    if (!FFile->Loaded())
        FFile->Load();
    const TxlsWorkSheet* sheet = WorkSheet();
    if (RangeType == mrtRow) {
        const TxlsRow& row = sheet->Rows(StartRow - 1);
        if (row.Count() == 0)
            return;
        // The sheet's column numbers start at 0, hence the + 1. With data in columns B to F,
        // "5-ROWFINISH" becomes 2 to 6 and "5-ROWSTART" becomes 6 to 2.
        if (StartCol == 0)
            StartCol = (Direction == mdBackward ? row.LastCol : row.FirstCol) + 1;
        if (FinishCol == 0)
            FinishCol = (Direction == mdBackward ? row.FirstCol : row.LastCol) + 1;
    } else if (RangeType == mrtCol) {
        const TxlsCol& col = sheet->Cols(StartCol - 1);
        if (col.Count() == 0)
            return;
        // A downward column starts at row 1 even if its first cells are empty, while an upward one
        // ends at the first filled row. With data in rows 3 to 8, "C-COLFINISH" gives 1 to 8 and
        // "C-COLSTART" gives 8 to 3.
        if (StartRow == 0)
            StartRow = Direction == mdBackward ? col.LastRow + 1 : 1;
        if (FinishRow == 0)
            FinishRow = (Direction == mdBackward ? col.FirstRow : col.LastRow) + 1;
    }
    // The new ends change the length and may change the type: a run that resolves to one position
    // becomes a cell.
    Update();
}

// Writes the range in the form the parser reads, with its closing ";", so that texts can simply be
// joined. After Resolve the ends are plain numbers, so "5-ROWFINISH" may come back as "B5-F5;". A
// range without a usable type gives an empty text, without the sheet prefix.
QString TMapRange::AsString() const
{
    QString prefix;
    if (!SheetName.isEmpty())
        prefix = QLatin1Char('[') + SheetName + QLatin1Char(']');
    else if (SheetNumber > 0)
        prefix = QStringLiteral("[:%1]").arg(SheetNumber);
    auto cell = [](int col, int row) { return ColumnToLetters(col) + QString::number(row); };
    const bool fwd = Direction == mdForward, bwd = Direction == mdBackward;
    // A column or row range: its ends along it (0 = data-driven), the keywords of its
    // forward finish and start, and the whole line's own text.
    auto line = [&](int startAt, int finishAt, const char* forwardFinish,
                    const char* forwardStart, const QString& whole) -> QString {
        // No keyword is needed here, as the order of the two cells carries the direction.
        if (startAt > 0 && finishAt > 0)
            return cell(StartCol, StartRow) + QLatin1Char('-') + cell(FinishCol, FinishRow);
        if (!fwd && !bwd)
            return {};
        // Backward ranges swap the two keywords, matching the parser: an upward column is
        // "C-COLSTART" when wholly open and "COLFINISH-B9" when only its start is.
        const QString finish = QLatin1String(fwd ? forwardFinish : forwardStart);
        const QString start = QLatin1String(fwd ? forwardStart : forwardFinish);
        if (startAt == 0 && finishAt == 0)
            return whole + QLatin1Char('-') + finish;
        if (startAt == 0)
            return start + QLatin1Char('-') + cell(FinishCol, FinishRow);
        return cell(StartCol, StartRow) + QLatin1Char('-') + finish;
    };
    QString body;
    switch (RangeType) {
    case mrtCol:
        body = line(StartRow, FinishRow, kColFinish, kColStart, ColumnToLetters(StartCol));
        break;
    case mrtRow:
        body = line(StartCol, FinishCol, kRowFinish, kRowStart, QString::number(StartRow));
        break;
    case mrtCell:
        body = cell(StartCol, StartRow);
        break;
    case mrtNone:
        break;
    }
    return body.isEmpty() ? QString() : prefix + body + QLatin1Char(';');
}

namespace {

// Whether v lies on a run from start to finish (0 = open) in the direction given.
bool Within(int v, int start, int finish, TMapDirection d)
{
    // Backward runs have start above finish, so the bounds are ordered first. Equal ends are left
    // to the single-value test further down.
    if (start > 0 && finish > 0 && start != finish)
        return v >= std::min(start, finish) && v <= std::max(start, finish);
    if (start > 0 && finish == 0)
        return d == mdBackward ? v <= start : v >= start;
    if (start == 0 && finish > 0)
        return d == mdBackward ? v >= finish : v <= finish;
    if (start > 0 && finish > 0)
        return v == start;
    return true;
}

// A cell at cellStart joined to the run beside it (one row or column on, either end of
// the run in the run's direction): the cell's start or finish moves to the run's.
bool JoinCellToRun(int& cellStart, int& cellFinish, int runStart, int runFinish, bool runForward)
{
    // Expects a single cell, with start equal to finish. Cell 6 after the run 2 to 5 takes start 2
    // and becomes 2 to 6; for the backward run 5 to 2, cell 1 takes start 5 and becomes 5 to 1.
    if (runForward ? cellStart == runFinish + 1 : runFinish == cellStart + 1) {
        cellStart = runStart;
        return true;
    }
    // The cell lies just ahead of the run's start: cell 6 and the run 7 to 9 become 6 to 9.
    if (runForward ? runStart == cellStart + 1 : cellStart == runStart + 1) {
        cellFinish = runFinish;
        return true;
    }
    return false;
}

} // namespace

// A range that names no sheet matches on any sheet. Skipped rows and columns are not left out
// here, as only the ends are compared.
bool TMapRange::ContainsCell(const QString& sheetName, int sheetNumber, int row, int col)
{
    Update();
    if (SheetKind == mskNumber && sheetNumber != SheetNumber)
        return false;
    if (SheetKind == mskName && sheetName.compare(SheetName, Qt::CaseInsensitive) != 0)
        return false;
    switch (RangeType) {
    case mrtCol:
        return col == StartCol && Within(row, StartRow, FinishRow, Direction);
    case mrtRow:
        return row == StartRow && Within(col, StartCol, FinishCol, Direction);
    case mrtCell:
        return row == StartRow && col == StartCol;
    case mrtNone:
        return false;
    }
    return false;
}

// --- map rows

TMapRow::TMapRow(TMapRowList* list) : FMapList(list) {}

TMapRow::~TMapRow() = default;

TxlsFile* TMapRow::File() const
{
    return FMapList ? FMapList->File() : nullptr;
}

int TMapRow::SkipRows() const
{
    return FMapList ? FMapList->SkipRows : 0;
}

int TMapRow::SkipCols() const
{
    return FMapList ? FMapList->SkipCols : 0;
}

// The range joins the row before it is resolved and is taken out again if that throws, so a failed
// Add leaves the row as it was. Total is not touched; CalcTotal has to be called afterwards.
void TMapRow::Add(std::unique_ptr<TMapRange> range)
{
    TMapRange* r = range.get();
    FRanges.push_back(std::move(range));
    try {
        r->Resolve();
    } catch (...) {
        FRanges.pop_back();
        throw;
    }
}

// The index is not checked and must be valid. Total keeps its old value until CalcTotal runs.
void TMapRow::Delete(int index)
{
    FRanges.erase(FRanges.begin() + index);
}

void TMapRow::Exchange(int a, int b)
{
    std::swap(FRanges[size_t(a)], FRanges[size_t(b)]);
}

void TMapRow::CalcTotal()
{
    Total = 0;
    for (const auto& r : FRanges)
        Total += r->Length;
}

// Numbers the cells of all ranges from 1, end to end: with lengths 3 and 4, k = 5 is the second
// cell of the second range. A k outside 1 to Total and an absent cell both give an empty text.
QString TMapRow::GetCellText(int k) const
{
    if (!File() || k < 1 || k > Total)
        return QString();
    for (const auto& rp : FRanges) {
        const TMapRange& r = *rp;
        if (k > r.Length) {
            k -= r.Length;
            continue;
        }
        int row = r.StartRow, col = r.StartCol;
        if (r.RangeType == mrtCol)
            row = r.Direction == mdBackward ? r.StartRow - (k - 1) : std::max(r.StartRow, SkipRows() + 1) + k - 1;
        else if (r.RangeType == mrtRow)
            col = r.Direction == mdBackward ? r.StartCol - (k - 1) : std::max(r.StartCol, SkipCols() + 1) + k - 1;
        if (row < 1 || col < 1)
            return QString();
        const TbiffCell* cell = r.WorkSheet()->GetCell(row - 1, col - 1);
        return cell ? cell->GetAsString() : QString();
    }
    return QString();
}

// Compares whole texts, including the sheet prefix and the closing ";", and against the resolved
// form, so a search by keyword text misses a range whose ends were filled in.
int TMapRow::IndexOf(const QString& rangeText) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->AsString().compare(rangeText, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TMapRow::AsString() const
{
    QString out;
    for (const auto& r : FRanges)
        out += r->AsString();
    return out;
}

// The old ranges go before the new text is parsed, so if parsing throws, the row holds just the
// ranges read up to the error.
void TMapRow::SetAsString(const QString& text)
{
    Clear();
    ParseMap(text, *this);
}

bool TMapRow::ContainsCell(const QString& sheetName, int sheetNumber, int row, int col)
{
    for (const auto& r : FRanges)
        if (r->ContainsCell(sheetName, sheetNumber, row, col))
            return true;
    return false;
}

// Builds the text of the row without the cell and parses it again. Taking row 5 out of "B2-B9"
// gives "B2-B4;B6-B9;", and out of "B9-B2" gives "B9-B6;B4-B2;". Pointers to the row's earlier
// ranges must not be used afterwards.
void TMapRow::ExcludeCell(const QString& sheetName, int sheetNumber, int row, int col)
{
    QString text;
    for (const auto& rp : FRanges) {
        TMapRange& r = *rp;
        if (!r.ContainsCell(sheetName, sheetNumber, row, col)) {
            text += r.AsString();
            continue;
        }
        if (r.RangeType == mrtCell)
            continue;
        // Work is done on a copy without a row, so the range being read stays unchanged and no
        // skip counts come into play.
        TMapRange copy(nullptr);
        copy.Assign(r);
        const bool isCol = r.RangeType == mrtCol;
        const int at = isCol ? row : col;
        // References into the copy, so that one piece of code trims rows or columns; changing them
        // changes the copy.
        int& start = isCol ? copy.StartRow : copy.StartCol;
        int& finish = isCol ? copy.FinishRow : copy.FinishCol;
        const int step = copy.Direction == mdBackward ? -1 : 1;
        if (at == start) {
            start += step;
        } else if (at == finish) {
            finish -= step;
        } else if (start > 0 && finish > 0) {
            TMapRange before(nullptr);
            before.Assign(copy);
            (isCol ? before.FinishRow : before.FinishCol) = at - step;
            before.Update();
            text += before.AsString();
            start = at + step;
        }
        // AsString goes by RangeType, so the type must be refreshed first: "B2-B3" without row 2
        // has shrunk to the cell "B3".
        copy.Update();
        text += copy.AsString();
    }
    SetAsString(text);
}

// Joins neighbours in the list that continue each other on the same sheet. Going from the back, a
// deletion does not shift the pairs still to come, and a joined range takes part in the next step:
// "A1;A2;A3" becomes "A1;A2-A3" and then "A1-A3".
void TMapRow::Optimize()
{
    auto sameSheet = [](const TMapRange& a, const TMapRange& b) {
        return a.SheetNumber == b.SheetNumber && a.SheetName == b.SheetName;
    };
    for (int i = Count() - 1; i > 0; --i) {
        TMapRange& a = *Items(i - 1);
        TMapRange& b = *Items(i);
        if (!sameSheet(a, b))
            continue;
        bool merged = false;
        const bool fwd = a.Direction == mdForward;
        // The second range has to start right where the first stops, in the first one's direction:
        // "B2-B4;B5-B9" becomes "B2-B9", and "B9-B6;B5" becomes "B9-B5".
        if (a.RangeType == mrtCol && (b.RangeType == mrtCell || (b.RangeType == mrtCol && b.Direction == a.Direction)) &&
            a.StartCol == b.StartCol && a.FinishRow > 0 &&
            (fwd ? b.StartRow == a.FinishRow + 1 : a.FinishRow == b.StartRow + 1)) {
            a.FinishRow = b.FinishRow;
            merged = true;
        } else if (a.RangeType == mrtRow &&
                   (b.RangeType == mrtCell || (b.RangeType == mrtRow && b.Direction == a.Direction)) &&
                   a.StartRow == b.StartRow && a.FinishCol > 0 &&
                   (fwd ? b.StartCol == a.FinishCol + 1 : a.FinishCol == b.StartCol + 1)) {
            a.FinishCol = b.FinishCol;
            merged = true;
        } else if (a.RangeType == mrtCell) {
            const bool bFwd = b.Direction == mdForward;
            if (b.RangeType == mrtCol && b.StartCol == a.StartCol && b.FinishRow > 0) {
                merged = JoinCellToRun(a.StartRow, a.FinishRow, b.StartRow, b.FinishRow, bFwd);
            } else if (b.RangeType == mrtRow && b.StartRow == a.StartRow && b.FinishCol > 0) {
                merged = JoinCellToRun(a.StartCol, a.FinishCol, b.StartCol, b.FinishCol, bFwd);
            } else if (b.RangeType == mrtCell && b.StartCol == a.StartCol && std::abs(b.StartRow - a.StartRow) == 1) {
                // Two touching cells make a run in the order listed, so "B5;B4" becomes the
                // backward run "B5-B4".
                a.FinishRow = b.StartRow;
                merged = true;
            } else if (b.RangeType == mrtCell && b.StartRow == a.StartRow && std::abs(b.StartCol - a.StartCol) == 1) {
                a.FinishCol = b.StartCol;
                merged = true;
            }
            if (merged) {
                // Update has to come first: while the type still says cell, SetDirection would
                // clear the direction, and the next step needs it to join further.
                a.Update();
                a.SetDirection();
            }
        }
        if (merged)
            Delete(i);
    }
}

// --- lists

void TMapRowList::FindMinMax()
{
    // Holds the indexes of the rows with the smallest and largest Total, so CalcTotal must have
    // run on the rows. The strict comparisons let the first of equal rows win, and an empty list
    // leaves both at -1.
    MinIndex = MaxIndex = -1;
    for (int i = 0; i < Count(); ++i) {
        if (MinIndex < 0 || Items(i)->Total < Items(MinIndex)->Total)
            MinIndex = i;
        if (MaxIndex < 0 || Items(i)->Total > Items(MaxIndex)->Total)
            MaxIndex = i;
    }
}

} // namespace harlock::sorrel
