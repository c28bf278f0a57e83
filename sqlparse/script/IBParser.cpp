/*
 * Splits a Firebird script into statements and classifies them by their leading words. The
 * splitter fetches characters through ReadScriptText and finds a statement's bounds;
 * ParseNextStatement reads that text back, gives it to the lexer, and ClassifyStatement picks a
 * Classify method that creates the statement and fills in its details. These methods share the
 * current token, which Next replaces, as well as the terminator and the dialect, which a statement
 * can change for those after it. A classification that fails leaves a statement of unknown kind
 * with an error text. With AutoConnect, CONNECT and CREATE DATABASE also enter their database in
 * the repository and make it the parser's own.
 */
#include "sqlparse/script/IBParser.h"

#include "sqlparse/script/ScriptDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>

namespace harlock {

namespace {

// A token's text is the word (ASCII letters in any case); quoted names never are.
bool SameWord(const char16_t* text, int64_t length, const char* word)
{
    // Only the text is folded to upper case, so word must be given in capitals. "Set" matches
    // "SET"; "SETS" fails when word ends first, and "SE" fails at the last line because word still
    // has a letter left.
    int64_t i = 0;
    for (; i < length; ++i) {
        const char w = word[i];
        if (w == 0)
            return false;
        char16_t c = text[i];
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
        if (c != char16_t(uint8_t(w)))
            return false;
    }
    return word[i] == 0;
}

// Firebird 3's reserved words: every other key word can name an object.
const char* const ReservedWords =
    "ADD ADMIN ALL ALTER AND ANY AS AT AVG BEGIN BETWEEN BIGINT BIT_LENGTH BLOB BOTH BY "
    "CASE CAST CHAR CHAR_LENGTH CHARACTER CHARACTER_LENGTH CHECK CLOSE COLLATE COLUMN "
    "COMMIT CONNECT CONSTRAINT CORR COUNT COVAR_POP COVAR_SAMP CREATE CROSS CURRENT "
    "CURRENT_CONNECTION CURRENT_DATE CURRENT_ROLE CURRENT_TIME CURRENT_TIMESTAMP "
    "CURRENT_TRANSACTION CURRENT_USER CURSOR DATE DAY DEC DECIMAL DECLARE DEFAULT DELETE "
    "DELETING DETERMINISTIC DISCONNECT DISTINCT DOUBLE DROP ELSE END ESCAPE EXECUTE EXISTS "
    "EXTERNAL EXTRACT FALSE FETCH FILTER FLOAT FOR FOREIGN FROM FULL FUNCTION GDSCODE "
    "GLOBAL GRANT GROUP HAVING HOUR IN INDEX INNER INSENSITIVE INSERT INSERTING INT "
    "INTEGER INTO IS JOIN LEADING LEFT LIKE LONG LOWER MAX MAXIMUM_SEGMENT MERGE MIN "
    "MINUTE MONTH NATIONAL NATURAL NCHAR NO NOT NULL NUMERIC OCTET_LENGTH OF OFFSET ON "
    "ONLY OPEN OR ORDER OUTER OVER PARAMETER PLAN POSITION POST_EVENT PRECISION PRIMARY "
    "PROCEDURE RDB$DB_KEY RDB$RECORD_VERSION REAL RECORD_VERSION RECREATE RECURSIVE "
    "REFERENCES REGR_AVGX REGR_AVGY REGR_COUNT REGR_INTERCEPT REGR_R2 REGR_SLOPE REGR_SXX "
    "REGR_SXY REGR_SYY RELEASE RETURN RETURNING_VALUES RETURNS REVOKE RIGHT ROLLBACK ROW "
    "ROW_COUNT ROWS SAVEPOINT SCROLL SECOND SELECT SENSITIVE SET SIMILAR SMALLINT SOME "
    "SQLCODE SQLSTATE START STDDEV_POP STDDEV_SAMP SUM TABLE THEN TIME TIMESTAMP TO "
    "TRAILING TRIGGER TRIM TRUE UNION UNIQUE UNKNOWN UPDATE UPDATING UPPER USER USING "
    "VALUE VALUES VAR_POP VAR_SAMP VARCHAR VARIABLE VARYING VIEW WHEN WHERE WHILE WITH "
    "YEAR";

bool IsReservedWord(const char16_t* text, int64_t length)
{
    static const QSet<QString> reserved = [] {
        // The literal's pieces join into one string, so a piece without its trailing space would
        // fuse two words, such as "BY" and "CASE" into "BYCASE". The set is built once, on the
        // first call.
        const QStringList words = QString::fromLatin1(ReservedWords).split(u' ');
        return QSet<QString>(words.begin(), words.end());
    }();
    return reserved.contains(
        QString(reinterpret_cast<const QChar*>(text), qsizetype(length)).toUpper());
}

// Reads count bytes at offset, or nothing when the file holds fewer.
QByteArray ReadAt(QFile& file, qint64 offset, qint64 count)
{
    // The size test subtracts instead of adding offset and count, whose sum could overflow for
    // values taken from a damaged file. A short read also gives an empty array, so callers take
    // empty as failure.
    if (offset < 0 || count < 0 || offset > file.size() || count > file.size() - offset ||
        !file.seek(offset))
        return QByteArray();
    QByteArray data = file.read(count);
    return data.size() == count ? data : QByteArray();
}

// Little- or big-endian unsigned fields of an ELF record.
uint64_t Field(const QByteArray& data, qsizetype offset, int size, bool bigEndian)
{
    // Takes the most significant byte first in either byte order. The little-endian bytes 34 12
    // are read from the back, 12 and then 34, and give 0x1234. The caller must make sure that
    // offset + size lies within data, since at() does not report a wrong index in a release build.
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        const uint8_t byte = uint8_t(data.at(offset + (bigEndian ? i : size - 1 - i)));
        value = (value << 8) | byte;
    }
    return value;
}

// Whether an ELF shared object defines symbol in its dynamic symbol table. Only
// the header, the section table, the dynamic symbols and their names are read,
// each checked against the size of the file and a bound.
bool ElfExports(QFile& file, const QByteArray& symbol, QString& problem)
{
    // 64 MiB, the bound for the symbol table and for its names; a larger one is not loaded.
    constexpr qint64 limit = 64 << 20;
    const QByteArray header = ReadAt(file, 0, 64);
    // A 32-bit ELF header has 52 bytes and a 64-bit one 64. ReadAt asks for 64 and gives nothing
    // for a shorter file, so the fields read below lie within header in both layouts.
    if (header.size() < 52 || !header.startsWith("\177ELF")) {
        problem = QStringLiteral("it is no ELF library");
        return false;
    }
    // Byte 4 gives the word size (1 for 32 bits, 2 for 64) and byte 5 the byte order (1 little, 2
    // big). Other values are refused, because the offsets below depend on both.
    const bool wide = header.at(4) == 2;
    const bool big = header.at(5) == 2;
    if ((header.at(4) != 1 && !wide) || (header.at(5) != 1 && !big)) {
        problem = QStringLiteral("its ELF header is damaged");
        return false;
    }
    const uint64_t sectionTable = Field(header, wide ? 0x28 : 0x20, wide ? 8 : 4, big);
    const uint64_t entrySize = Field(header, wide ? 0x3A : 0x2E, 2, big);
    const uint64_t sections = Field(header, wide ? 0x3C : 0x30, 2, big);
    // The entry size must be exactly that of the layout, since section() reads its fields at fixed
    // places within an entry.
    if (entrySize != (wide ? 64u : 40u) || sections == 0 || sectionTable == 0) {
        problem = QStringLiteral("it has no section table");
        return false;
    }
    // At most 65,535 entries of 64 bytes; offsets beyond the file read nothing.
    const QByteArray table = ReadAt(file, qint64(sectionTable), qint64(entrySize * sections));
    if (table.isEmpty()) {
        problem = QStringLiteral("its section table is damaged");
        return false;
    }
    struct TSection {
        uint32_t Type = 0, Link = 0;
        uint64_t Offset = 0, Size = 0;
    };
    // Reads one entry of the section table. The index must be below sections; the loop checks
    // symbols.Link before passing it on.
    auto section = [&](uint64_t index) {
        const qsizetype at = qsizetype(index * entrySize);
        TSection s;
        s.Type = uint32_t(Field(table, at + 4, 4, big));
        s.Offset = Field(table, at + (wide ? 0x18 : 0x10), wide ? 8 : 4, big);
        s.Size = Field(table, at + (wide ? 0x20 : 0x14), wide ? 8 : 4, big);
        s.Link = uint32_t(Field(table, at + (wide ? 0x28 : 0x18), 4, big));
        return s;
    };
    constexpr uint32_t dynamicSymbols = 11;
    const qsizetype symbolSize = wide ? 24 : 16;
    for (uint64_t i = 0; i < sections; ++i) {
        const TSection symbols = section(i);
        // The link of a dynamic symbol table is the index of the section that holds its names.
        if (symbols.Type != dynamicSymbols || symbols.Link >= sections)
            continue;
        const TSection names = section(symbols.Link);
        if (symbols.Size > uint64_t(limit) || names.Size > uint64_t(limit))
            break;
        const QByteArray entries = ReadAt(file, qint64(symbols.Offset), qint64(symbols.Size));
        const QByteArray strings = ReadAt(file, qint64(names.Offset), qint64(names.Size));
        if (entries.isEmpty() || strings.isEmpty())
            break;
        // An incomplete entry at the end is left out, so the Field calls stay within entries.
        for (qsizetype at = 0; at + symbolSize <= entries.size(); at += symbolSize) {
            // The name is an offset into strings and index is the section that defines the symbol.
            // The two layouts differ in where that index stands: byte 6 of 24, or byte 14 of 16.
            const uint64_t name = Field(entries, at, 4, big);
            const uint64_t index = Field(entries, at + (wide ? 6 : 14), 2, big);
            // Defined symbols only: a program that calls the client API imports it.
            if (index == 0 || name + uint64_t(symbol.size()) >= uint64_t(strings.size()))
                continue;
            // The closing zero is compared too, so a longer name with the same beginning does not
            // match. The test above made room for it: a 19-letter symbol at offset 100 needs at
            // least 120 bytes of names.
            if (strings.mid(qsizetype(name), symbol.size() + 1) == symbol + '\0')
                return true;
        }
        // The first dynamic symbol table that can be read decides; later sections are not
        // searched.
        problem = QStringLiteral("it does not export %1").arg(QString::fromLatin1(symbol));
        return false;
    }
    problem = QStringLiteral("it has no readable dynamic symbols");
    return false;
}

bool DefaultClientLibraryCheck(const QString& path, QString* message)
{
    // The message is optional: a caller that passes null gets just the answer. The three failures
    // are told apart by their text, and the last one carries the reason that ElfExports found.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        if (message)
            *message = QStringLiteral("Client library \"%1\" does not exist.").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (message)
            *message = QStringLiteral("Client library \"%1\" cannot be read.").arg(path);
        return false;
    }
    QString problem;
    if (ElfExports(file, QByteArrayLiteral("isc_attach_database"), problem))
        return true;
    if (message)
        *message = QStringLiteral("\"%1\" is not a client library: %2.").arg(path, problem);
    return false;
}

} // namespace

TClientLibraryCheck& ClientLibraryCheck()
{
    // Starts out as the check above and is returned by reference, so the program can put another
    // one in its place.
    static TClientLibraryCheck check = DefaultClientLibraryCheck;
    return check;
}

TIBParser::TIBParser()
    : FSplitter(std::make_unique<TIBStatementParser>()), FLexer(std::make_unique<TIbLexer>())
{
    // Done here and not in the base constructor, because a virtual call made there would not reach
    // this class's CreateStatements.
    ReplaceStatements(CreateStatements(this));
}

TIBParser::~TIBParser() = default;

std::unique_ptr<TBaseCompileSequence> TIBParser::CreateStatements(ICompileSequenceOwner* owner)
{
    return std::make_unique<TIFCompileSequence>(owner);
}

TIFCompileStatement* TIBParser::GetIFStatement(int64_t index) const
{
    // Null when there is no such statement or when it is of another class.
    return dynamic_cast<TIFCompileStatement*>(GetStatement(index));
}

void TIBParser::Reset()
{
    // Goes back to the state before the first statement: ";" as terminator, no earlier terminator
    // and no dialect seen in the script. FSQLDialect is kept and handed to the lexer.
    // FinishParsing releases the lexer and the splitter, so a parser used again needs them created
    // here.
    FCurrentTerminator = QStringLiteral(";");
    FPreviousTerminator.clear();
    FFirstDialect = 0;
    if (!FLexer)
        FLexer = std::make_unique<TIbLexer>();
    FLexer->SetSQLDialect(FSQLDialect);
    FLexer->SetTerminator(FCurrentTerminator);
    if (!FSplitter)
        FSplitter = std::make_unique<TIBStatementParser>();
    TBaseParser::Reset();
}

void TIBParser::StartParsing(QIODevice* stream)
{
    TBaseParser::StartParsing(stream);
    TBaseParserThread* thread = OwningThread();
    // Lets the splitter notice a stop while it is still inside a long statement. Without an owning
    // thread the function stays empty.
    FSplitter->StopRequested = thread
                                   ? std::function<bool()>([thread] { return thread->Stopped(); })
                                   : std::function<bool()>();
    FSplitter->OnRefill = [this](TIBStatementParser&, char16_t*& write, int64_t room,
                                 bool& endOfData) { ReadScriptText(write, room, endOfData); };
    FSplitter->Reset();
    FEndOfText = false;
    // The 0-based position in the script from which the next refill reads.
    FCharactersDelivered = 0;
}

// Moves write past the delivered characters and leaves it on a closing zero. When room characters
// are read, that zero lands just behind them, so the buffer must hold one character more than
// room.
void TIBParser::ReadScriptText(char16_t*& write, int64_t room, bool& endOfData)
{
    *write = 0;
    endOfData = false;
    const int64_t wanted = std::min<int64_t>(TIBStatementParser::RefillSize, room);
    const int64_t read = ReadScriptChars(write, FCharactersDelivered, wanted);
    FCharactersDelivered += read;
    // A short read marks the end. If the script ends exactly where a refill does, the end shows at
    // the next call, which reads nothing.
    if (read < wanted)
        endOfData = true;
    write += read;
    *write = 0;
}

bool TIBParser::HasMoreText()
{
    {
        // The lock covers just the look at the stream and is released before the stop is tested.
        QMutexLocker lock(&StreamLock());
        TWideTextSource* stream = CharacterStream();
        if (!stream)
            return false;
    }
    if (IsStopped())
        return false;
    return !FEndOfText;
}

void TIBParser::FinishParsing()
{
    TBaseParser::FinishParsing();
    // Reset creates both again, so no statement can be parsed between this call and the next
    // Reset.
    FLexer.reset();
    FSplitter.reset();
}

void TIBParser::SetDatabase(TScriptDatabase* database)
{
    TBaseParser::SetDatabase(database);
    // Dialect 3 stands in until a connected database can tell its own, so setting an unconnected
    // database also puts the parser back to 3.
    FSQLDialect = (database && database->Connected()) ? database->SQLDialect() : 3;
}

bool TIBParser::GetStatementText(int64_t index, QString& text)
{
    text.clear();
    // Statement positions count from 1 and ReadText counts from 0. A statement that starts at 11
    // with its terminator at 31 is read as 20 characters from position 10.
    TBaseStatement* statement = GetStatement(index);
    if (!statement)
        return false;
    // The end position is the terminator's first character: the text stops before it,
    // so that a terminator of any length is left out whole.
    text = ReadText(statement->EndPosition - statement->StartPosition, statement->StartPosition - 1)
               .trimmed();
    return true;
}

void TIBParser::ParseNextStatement()
{
    // Also sets FEndOfText, by which HasMoreText ends the parse.
    FSplitter->ReadStatement(FEndOfText);
    // A stop request leaves the splitter inside a statement: nothing to publish.
    if (FSplitter->StatementStart() <= 0 || IsStopped())
        return;
    FText = ReadText(FSplitter->EndPosition() - FSplitter->StatementStart(),
                     FSplitter->StatementStart() - 1);
    if (FText.isEmpty())
        return;
    // Forgets the last token of the previous statement, so that a word test before the first Next
    // cannot match it.
    FCurrentCode = FPreviousCode = -1;
    FTokenText.clear();
    FPreviousIsCurrent = false;
    // Handed over again for this statement, because the one before may have changed them, as SET
    // TERM, SET SQL DIALECT or CONNECT do.
    FLexer->SetSQLDialect(FSQLDialect);
    FLexer->SetTerminator(FCurrentTerminator);
    FLexer->SetSource(FText);
    ClassifyStatement();
    // Comes after the classification, so the base class finds the statement created and filled in.
    TBaseParser::ParseNextStatement();
}

// ---- tokens

int32_t TIBParser::Next()
{
    int32_t code;
    // A token already looked at by a Peek method is taken first; otherwise the lexer reads on,
    // past blanks.
    if (!FLexer->TakePeeked(code)) {
        do
            code = FLexer->ReadLexeme();
        while (code == lxBlank);
    }
    // Must be worked out before the token text is replaced: it tells ReadObjectName that the word
    // before the new token was CURRENT, as in CURRENT USER.
    FPreviousIsCurrent = Is("CURRENT");
    FPreviousCode = FCurrentCode;
    FCurrentCode = code;
    FTokenText = FLexer->GetTokenText();
    FTokenStart = FLexer->TokenStart();
    FTokenEnd = FLexer->TokenEnd();
    return code;
}

int32_t TIBParser::Peek()
{
    return FLexer->PeekLexeme();
}

QString TIBParser::PeekText()
{
    // The current token stays as it is; the text returned belongs to the one that Next will take.
    QString text;
    FLexer->PeekLexeme(&text);
    return text;
}

bool TIBParser::IsWord(const char* word) const
{
    // String literals are not words whatever they contain, and codes of zero or less stand for no
    // token.
    if (FCurrentCode == lxString || FCurrentCode <= 0)
        return false;
    return SameWord(reinterpret_cast<const char16_t*>(FTokenText.constData()), FTokenText.size(),
                    word);
}

bool TIBParser::PeekIs(const char* word)
{
    const int32_t code = FLexer->PeekLexeme();
    if (code <= 0 || code == lxString || !FLexer->Text())
        return false;
    // Compares within the lexer's text, without building a string. Positions count from 1 and the
    // end is exclusive: start 5 and end 8 are the three characters from index 4.
    const int64_t start = FLexer->PeekStart();
    return SameWord(FLexer->Text() + start - 1, FLexer->PeekEnd() - start, word);
}

void TIBParser::Expect(const char* word)
{
    // The token is consumed even when it is the wrong one; Erroneous then ends the classification.
    Next();
    if (!Is(word))
        Erroneous();
}

bool TIBParser::IsName() const
{
    // An identifier is a name at once; a key word is one if it is not reserved. TABLE is reserved
    // and refused, while ACTIVE is not in the list and can name an object.
    if (FCurrentCode == lxIdentifier)
        return true;
    return TIbLexer::IsKeywordCode(FCurrentCode) &&
           !IsReservedWord(reinterpret_cast<const char16_t*>(FTokenText.constData()),
                           FTokenText.size());
}

bool TIBParser::IsDatabaseWord() const
{
    // SCHEMA counts just where the lexer takes it for an identifier, DATABASE in either case.
    return Is("DATABASE") || (FCurrentCode == lxIdentifier && Is("SCHEMA"));
}

bool TIBParser::TakeMapping()
{
    // Moves on only when MAPPING follows. For GLOBAL TEMPORARY the current token stays at GLOBAL,
    // so the caller can still test for it.
    if (Is("GLOBAL") && PeekIs("MAPPING"))
        Next();
    return Is("MAPPING");
}

bool TIBParser::PeekIsName()
{
    // The rule of IsName for the token ahead, which is not consumed.
    const int32_t code = FLexer->PeekLexeme();
    if (code == lxIdentifier)
        return true;
    return TIbLexer::IsKeywordCode(code) && FLexer->Text() &&
           !IsReservedWord(FLexer->Text() + FLexer->PeekStart() - 1,
                           FLexer->PeekEnd() - FLexer->PeekStart());
}

void TIBParser::OtherDDL()
{
    // For statements that have no kind of their own here; a name is recorded if more text follows.
    NewStatement(skOtherDDL);
    if (TokensLeft())
        ReadObjectName();
}

QString TIBParser::TokenText(bool unquote) const
{
    return unquote ? UnquotedToken(FTokenText) : FTokenText;
}

QString TIBParser::ReadString()
{
    // The text keeps its quotes; callers that need the bare value pass it through UnquotedToken.
    if (Next() != lxString)
        Erroneous();
    return FTokenText;
}

// A string value that may follow a character set introducer or be written as
// a hex literal (x'0A'): its text.
QString TIBParser::ReadAttributeValue()
{
    int32_t code = Next();
    if (code == lxIntroducer)
        code = Next();
    // The X counts as a hex prefix only with a string behind it. For x'414243' the digits become
    // three bytes, read as UTF-8: "ABC".
    if (code == lxIdentifier && FTokenText.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0 &&
        Peek() == lxString) {
        const QString digits = UnquotedToken(ReadString());
        // Tested beforehand because QByteArray::fromHex skips characters that are no hex digits
        // instead of failing. An empty x'' passes and gives an empty text.
        const bool hex =
            digits.size() % 2 == 0 && std::all_of(digits.begin(), digits.end(), [](QChar c) {
                const char16_t u = QChar::toUpper(c.unicode());
                return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F');
            });
        if (!hex)
            Erroneous();
        return QString::fromUtf8(QByteArray::fromHex(digits.toLatin1()));
    }
    if (code != lxString)
        Erroneous();
    return UnquotedToken(FTokenText);
}

QString TIBParser::ReadNonBlankText()
{
    for (;;) {
        // An empty result means the text has ended. Otherwise the token comes back as written,
        // with its quotes.
        const int32_t code = Next();
        if (code <= 0)
            return QString();
        if (!FTokenText.trimmed().isEmpty())
            return FTokenText;
    }
}

void TIBParser::Erroneous() const
{
    // Does not return. Code behind a call relies on that and goes on as if the tested condition
    // held.
    throw EErroneous(ScriptText("idsErroneousStatement", "Erroneous statement!"));
}

void TIBParser::Unknown() const
{
    throw EUnknown(ScriptText("idsUnknownStatement", "Unknown statement!"));
}

// ---- statements

TIFCompileStatement* TIBParser::NewStatement(int32_t kind)
{
    // The kind decides the class of the object, and callers cast the result on that basis, as
    // ClassifyConnect does to TIFDatabaseStatement. A change in which class belongs to a kind must
    // therefore be matched in those casts.
    TIFCompileSequence* sequence = IFStatements();
    auto statement = CreateStatementForKind(kind, sequence, [sequence] {
        auto s = sequence->NewStatement();
        return std::unique_ptr<TIFCompileStatement>(static_cast<TIFCompileStatement*>(s.release()));
    });
    // Kinds are stored in eight bits, so their numbers must stay below 256.
    statement->Kind = uint8_t(kind);
    statement->SetSQLText(QString());
    statement->SetArgumentText(QString());
    // The bounds come from the splitter and still describe this statement, since it reads on only
    // at the next ParseNextStatement.
    statement->StartPosition = FSplitter->StatementStart();
    statement->EndPosition = FSplitter->EndPosition();
    statement->StartLine = FSplitter->StartLine();
    // The sequence takes ownership; the plain pointer kept as the current statement is valid as
    // long as the sequence keeps the item.
    auto* added = static_cast<TIFCompileStatement*>(sequence->AddItem(std::move(statement)));
    SetCurrentStatement(added);
    return added;
}

void TIBParser::SetKind(int32_t kind)
{
    // Changes the number but not the object, whose class remains that of the kind it was created
    // with. Without a current statement one is created, which ClassifyComment relies on.
    if (auto* s = static_cast<TIFCompileStatement*>(CurrentStatement()))
        s->Kind = uint8_t(kind);
    else
        NewStatement(kind);
}

void TIBParser::ReadObjectName()
{
    auto* statement = static_cast<TIFCompileStatement*>(CurrentStatement());
    if (!statement)
        Erroneous();
    // For CURRENT USER the name is the login of the session and no further token is read. Both
    // tests look at the current token, so they must come before Next.
    if (FDatabase && FDatabase->IsFirebird3Capable() && FPreviousIsCurrent && Is("USER")) {
        statement->SetArgumentText(FDatabase->Login());
        return;
    }
    const int32_t code = Next();
    // After an opening parenthesis the next token is taken as the name, whatever it is: FROM (T
    // gives T.
    if (code == '(') {
        Next();
        statement->SetArgumentText(TokenText(true));
    } else if (IsName()) {
        statement->SetArgumentText(TokenText(true));
    } else {
        // A missing name is no error here; the statement keeps this text as its argument.
        statement->SetArgumentText(QStringLiteral("Unknown"));
    }
}

namespace {

// The statement kinds an object word gives after each operation word; -1: the word is not
// taken there (the classifier goes on with its own special cases).
enum TObjectOperation {
    // The values are the column numbers of Kinds in the table below, so their order and that of
    // the columns must change together. ooCount is the number of columns.
    ooCreate,
    ooCreateOrAlter,
    ooAlter,
    ooRecreate,
    ooDrop,
    ooComment,
    ooGrant,
    ooRevoke,
    ooCount
};

// A row needs an entry for every operation: entries left out would become 0, which differs from
// kNo and would be taken for a kind.
struct TObjectWord {
    const char* Word;
    int32_t Kinds[ooCount];
};

// Lies outside the kinds, which are stored as unsigned eight-bit numbers.
constexpr int32_t kNo = -1;

// clang-format off
constexpr TObjectWord kObjectWords[] = {
    //              create               create or alter           alter              recreate              drop                  comment              grant ... on        revoke ... on
    {"DOMAIN",     {skCreateDomain,      kNo,                      skAlterDomain,     kNo,                  skDropDomain,         skCommentDomain,     skGrantOnDomain,     skRevokeOnDomain}},
    {"EXCEPTION",  {skCreateException,   skCreateOrAlterException, skAlterException,  skRecreateException,  skDropException,      skCommentException,  skGrantOnException,  skRevokeOnException}},
    {"FUNCTION",   {skCreateFunction,    skCreateOrAlterFunction,  skAlterFunction,   kNo,                  skDropFunction,       kNo,                 kNo,                 kNo}},
    {"GENERATOR",  {skCreateGenerator,   kNo,                      kNo,               kNo,                  skDropGenerator,      skOtherDDL,          skGrantOnGenerator,  skRevokeOnGenerator}},
    {"SEQUENCE",   {skCreateGenerator,   kNo,                      skAlterGenerator,  kNo,                  skDropGenerator,      skOtherDDL,          skGrantOnGenerator,  skRevokeOnGenerator}},
    {"INDEX",      {skCreateIndex,       kNo,                      skAlterIndex,      kNo,                  skDropIndex,          skOtherDDL,          kNo,                 kNo}},
    {"PROCEDURE",  {skCreateProcedure,   skCreateOrAlterProcedure, skAlterProcedure,  skRecreateProcedure,  skDropProcedure,      kNo,                 skGrantOnProcedure,  skRevokeOnProcedure}},
    {"TABLE",      {skCreateTable,       kNo,                      skAlterTable,      skRecreateTable,      skDropTable,          skCommentTable,      kNo,                 kNo}},
    {"VIEW",       {skCreateView,        skCreateOrAlterView,      skAlterView,       skRecreateView,       skDropView,           skCommentView,       kNo,                 kNo}},
    {"ROLE",       {skCreateRole,        kNo,                      skAlterRole,       kNo,                  skDropRole,           skOtherDDL,          kNo,                 kNo}},
    {"COLLATION",  {skCreateCollation,   kNo,                      kNo,               kNo,                  skDropCollation,      skOtherDDL,          skGrantOnCollation,  skRevokeOnCollation}},
    {"FILTER",     {kNo,                 kNo,                      kNo,               kNo,                  skDropFilter,         skCommentFilter,     kNo,                 kNo}},
    {"TRIGGER",    {kNo,                 kNo,                      kNo,               kNo,                  skDropTrigger,        skCommentTrigger,    kNo,                 kNo}},
    {"USER",       {kNo,                 kNo,                      kNo,               kNo,                  skDropUser,           skOtherDDL,          kNo,                 kNo}},
    {"PACKAGE",    {kNo,                 skCreateOrAlterPackage,   kNo,               kNo,                  kNo,                  skCommentPackage,    kNo,                 kNo}},
    {"DATABASE",   {kNo,                 kNo,                      kNo,               kNo,                  kNo,                  skCommentDatabase,   kNo,                 kNo}},
    {"COLUMN",     {kNo,                 kNo,                      kNo,               kNo,                  kNo,                  skCommentColumn,     kNo,                 kNo}},
    {"PARAMETER",  {kNo,                 kNo,                      kNo,               kNo,                  kNo,                  skCommentProcedureParameter, kNo,         kNo}},
};
// clang-format on

} // namespace

int32_t TIBParser::ObjectWordKind(int operation) const
{
    // A word that is not in the table and a word without a kind for this operation give the same
    // answer, kNo.
    for (const TObjectWord& word : kObjectWords)
        if (Is(word.Word))
            return word.Kinds[operation];
    return kNo;
}

bool TIBParser::NewObjectStatement(int operation)
{
    // On false neither the token nor the statement has changed, so the caller can go on testing
    // the same word. On true the name has been read as well.
    const int32_t kind = ObjectWordKind(operation);
    if (kind == kNo)
        return false;
    NewStatement(kind);
    ReadObjectName();
    return true;
}

int32_t TIBParser::StatementObjectType() const
{
    auto* statement = static_cast<TIFCompileStatement*>(CurrentStatement());
    // Callers treat cotNone as an error, so a new comment kind needs its case here too.
    if (!statement)
        return cotNone;
    switch (statement->Kind) {
    case skCommentDatabase:
        return cotDatabase;
    case skCommentDomain:
        return cotDomain;
    case skCommentTable:
        return cotTable;
    case skCommentColumn:
        return cotColumn;
    case skCommentView:
        return cotView;
    case skCommentProcedure:
        return cotProcedure;
    case skCommentProcedureParameter:
    case skCommentFunctionParameter:
        return cotParameter;
    case skCommentTrigger:
        return cotTrigger;
    case skCommentException:
        return cotException;
    case skCommentExternalFunction:
        return cotExternalFunction;
    case skCommentFunction:
        return cotFunction;
    case skCommentPackage:
        return cotPackage;
    case skCommentFilter:
        return cotFilter;
    default:
        return cotNone;
    }
}

bool TIBParser::TriggerStateFollows()
{
    // Looks at the word behind the trigger's name. CREATE TRIGGER T FOR X has FOR there and keeps
    // the plain kind; CREATE TRIGGER T ACTIVE gets the database trigger kind.
    return PeekIs("ACTIVE") || PeekIs("INACTIVE") || PeekIs("ON");
}

void TIBParser::ClassifyStatement()
{
    if (!FLexer)
        return;
    try {
        const int32_t code = Next();
        // Directives were recognised as a whole by the lexer, with their arguments, so they bypass
        // the word tests below.
        if (code == lxDirective) {
            ProcessDirective();
            return;
        }
        if (Is("ALTER"))
            ClassifyAlter();
        else if (Is("COMMIT"))
            ClassifyCommitRollback(true);
        else if (Is("ROLLBACK"))
            ClassifyCommitRollback(false);
        else if (Is("CONNECT"))
            ClassifyConnect();
        else if (Is("CREATE"))
            ClassifyCreate();
        else if (Is("DECLARE"))
            ClassifyDeclare();
        else if (Is("DELETE"))
            ClassifyDML(skDelete);
        else if (Is("INSERT"))
            ClassifyDML(skInsert);
        else if (Is("MERGE"))
            ClassifyDML(skMerge);
        else if (Is("DROP"))
            ClassifyDrop();
        else if (Is("EXECUTE"))
            ClassifyExecute();
        else if (Is("FETCH") || Is("CLOSE")) {
            // The word is tested before ReadObjectName replaces the current token.
            NewStatement(Is("FETCH") ? skFetch : skClose);
            ReadObjectName();
        } else if (Is("GRANT"))
            ClassifyGrant(true);
        else if (Is("REVOKE"))
            ClassifyGrant(false);
        else if (Is("OPEN"))
            ClassifyOpen();
        else if (Is("RECREATE"))
            ClassifyRecreate();
        else if (Is("RELEASE")) {
            Expect("SAVEPOINT");
            NewStatement(skReleaseSavepoint);
            ReadObjectName();
        } else if (Is("SAVEPOINT")) {
            NewStatement(skSavepoint);
            ReadObjectName();
        } else if (Is("SELECT"))
            ClassifySelect(false);
        else if (Is("SET"))
            ClassifySet();
        else if (Is("UPDATE"))
            ClassifyUpdate();
        else if (Is("WITH"))
            ClassifyWith();
        else if (Is("COMMENT"))
            ClassifyComment();
        else
            Unknown();
    } catch (const Exception& e) {
        // A classification never fails the parse: the statement stays unclassified.
        auto* statement = static_cast<TIFCompileStatement*>(CurrentStatement());
        // When the failure came before a statement was created, one is added now, so that this
        // stretch of the script keeps its place in the sequence and can carry the error text.
        if (!statement)
            statement = NewStatement(skUnknown);
        statement->Kind = skUnknown;
        statement->ErrorText = e.Message();
    } catch (const std::exception& e) {
        auto* statement = static_cast<TIFCompileStatement*>(CurrentStatement());
        if (!statement)
            statement = NewStatement(skUnknown);
        statement->Kind = skUnknown;
        statement->ErrorText = QString::fromUtf8(e.what());
    }
}

void TIBParser::ClassifyAlter()
{
    Next();
    // Moves on to USER, so that ClassifyUser starts from the same token as it does for ALTER USER.
    if (Is("CURRENT") && PeekIs("USER")) {
        Next();
        ClassifyUser(skAlterUser, true);
        return;
    }
    // Steps over CURRENT, so that ALTER CURRENT DATABASE is read like ALTER DATABASE.
    if (Is("CURRENT") && (PeekIs("DATABASE") || PeekIs("SCHEMA")))
        Next();
    if (IsDatabaseWord()) {
        ClassifyAlterDatabase(FTokenText);
        return;
    }
    if (Is("CHARACTER")) {
        Expect("SET");
        NewStatement(skAlterCharacterSet);
        if (Next() != lxIdentifier)
            Erroneous();
        CurrentStatement()->SetArgumentText(TokenText(true));
        // The rest is optional, but if present it must be exactly SET DEFAULT COLLATION and one
        // name, with nothing after it.
        if (TokensLeft()) {
            Expect("SET");
            Expect("DEFAULT");
            Expect("COLLATION");
            if (Next() != lxIdentifier || TokensLeft())
                Erroneous();
        }
        return;
    }
    // The table is asked first. PACKAGE, TRIGGER and USER have no ALTER kind in it, so they arrive
    // at the branches below.
    if (NewObjectStatement(ooAlter))
        return;
    if (Is("EXTERNAL")) {
        ClassifyExternalFunction(skAlterExternalFunction);
    } else if (Is("PACKAGE")) {
        ClassifyPackage(skAlterPackage, skAlterPackageBody);
    } else if (Is("TRIGGER")) {
        ClassifyTrigger(skAlterTrigger, skAlterDBTrigger);
    } else if (Is("USER")) {
        ClassifyUser(skAlterUser);
    } else if (TakeMapping()) {
        OtherDDL();
    } else {
        Erroneous();
    }
}

void TIBParser::ClassifyCommitRollback(bool commit)
{
    auto* statement =
        static_cast<TIFTransactionStatement*>(NewStatement(commit ? skCommit : skRollback));
    // Words without a branch, such as WORK, are passed over. In ROLLBACK WORK TO SAVEPOINT S1 the
    // loop skips WORK, takes TO, steps over SAVEPOINT and records S1.
    while (TokensLeft()) {
        Next();
        if (Is("TRANSACTION")) {
            ReadObjectName();
        } else if (Is("RETAIN")) {
            statement->Retain = true;
            return;
        } else if (!commit && Is("TO")) {
            // ROLLBACK [WORK] TO [SAVEPOINT] name
            int32_t code = Next();
            if (Is("SAVEPOINT") && TokensLeft())
                code = Next();
            if (code != lxIdentifier)
                Erroneous();
            statement->SavepointName = TokenText(true);
        }
    }
}

void TIBParser::ClassifyCreate()
{
    Next();
    if (IsDatabaseWord()) {
        ClassifyCreateDatabase();
        return;
    }
    // A sort order before INDEX belongs to the index; the kind is the same as for a plain CREATE
    // INDEX.
    if (Is("ASC") || Is("ASCENDING") || Is("DESC") || Is("DESCENDING")) {
        Expect("INDEX");
        NewStatement(skCreateIndex);
        ReadObjectName();
        return;
    }
    if (Is("UNIQUE")) {
        // An order word may stand between UNIQUE and INDEX and is stepped over.
        Next();
        if (Is("ASC") || Is("ASCENDING") || Is("DESC") || Is("DESCENDING"))
            Next();
        if (!Is("INDEX"))
            Erroneous();
        NewStatement(skCreateIndex);
        ReadObjectName();
        return;
    }
    if (NewObjectStatement(ooCreate))
        return;
    if (Is("SHADOW")) {
        NewStatement(skCreateShadow);
    } else if (Is("OR")) {
        Expect("ALTER");
        Next();
        if (NewObjectStatement(ooCreateOrAlter))
            return;
        // These have no CREATE OR ALTER kind in the table and are run without a closer
        // classification.
        if (TakeMapping() || Is("USER") || Is("SEQUENCE") || Is("GENERATOR")) {
            OtherDDL();
            return;
        }
        if (!Is("TRIGGER"))
            Erroneous();
        ClassifyTrigger(skCreateOrAlterTrigger, skCreateOrAlterDBTrigger);
    } else if (Is("PACKAGE")) {
        ClassifyPackage(skCreatePackage, skCreatePackageBody);
    } else if (Is("TRIGGER")) {
        ClassifyTrigger(skCreateTrigger, skCreateDBTrigger);
    } else if (Is("USER")) {
        ClassifyUser(skCreateUser);
    } else if (FCurrentCode == lxIdentifier && Is("JOURNAL")) {
        ClassifyJournal(skCreateJournal, skCreateJournalArchive);
    } else if (Is("GLOBAL") && PeekIs("MAPPING")) {
        // GLOBAL begins two statements. The mapping is tested first with a look ahead; what
        // remains must be a temporary table, which gets the kind of an ordinary table.
        Next();
        OtherDDL();
    } else if (Is("GLOBAL")) {
        Expect("TEMPORARY");
        Expect("TABLE");
        NewStatement(skCreateTable);
        ReadObjectName();
    } else if (Is("MAPPING")) {
        OtherDDL();
    } else {
        Erroneous();
    }
}

void TIBParser::ClassifyJournal(int32_t kind, int32_t archiveKind)
{
    NewStatement(kind);
    if (!TokensLeft())
        return;
    // The look ahead leaves ARCHIVE unread, so it is consumed here before the name is read.
    if (PeekText().toUpper() == QLatin1String("ARCHIVE")) {
        ReadNonBlankText();
        SetKind(archiveKind);
    }
    if (TokensLeft())
        ReadObjectName();
}

void TIBParser::ClassifyPackage(int32_t kind, int32_t bodyKind)
{
    // The statement is created with its final kind, since BODY can be seen ahead before anything
    // is created.
    if (PeekIs("BODY")) {
        Next();
        NewStatement(bodyKind);
        ReadObjectName();
    } else {
        NewStatement(kind);
        Next();
        CurrentStatement()->SetArgumentText(TokenText(true));
    }
}

void TIBParser::ClassifyTrigger(int32_t kind, int32_t dbKind)
{
    // The word that tells the two kinds apart stands behind the name, so the statement starts with
    // the plain kind and is changed afterwards.
    NewStatement(kind);
    ReadObjectName();
    if (TriggerStateFollows())
        SetKind(dbKind);
}

void TIBParser::ClassifyExternalFunction(int32_t kind)
{
    Expect("FUNCTION");
    NewStatement(kind);
    ReadObjectName();
}

void TIBParser::ClassifyDeclare()
{
    Next();
    if (Is("EXTERNAL")) {
        Expect("FUNCTION");
        NewStatement(skDeclareExternalFunction);
        ReadObjectName();
    } else if (Is("FILTER")) {
        NewStatement(skDeclareFilter);
        // In DECLARE C1 CURSOR the name comes first: C1 is the current token and CURSOR the one
        // ahead.
        ReadObjectName();
    } else if (FCurrentCode == lxIdentifier && PeekIs("CURSOR")) {
        const QString name = TokenText(true);
        NewStatement(skDeclareCursor);
        CurrentStatement()->SetArgumentText(name);
    } else {
        Erroneous();
    }
}

void TIBParser::ReadTransactionClause()
{
    auto* dml = dynamic_cast<TIFDMLStatement*>(CurrentStatement());
    // The current token is TRANSACTION, so the recorded stretch runs from that word to the end of
    // the name. Positions refer to the statement's text, not to the script. For a statement of
    // another class the name is read and dropped.
    const int64_t start = FTokenStart;
    if (Next() != lxIdentifier)
        Erroneous();
    if (dml) {
        dml->SetTransactionName(TokenText(true));
        dml->SetTransactionStart(start);
        dml->SetTransactionEnd(FTokenEnd);
    }
}

void TIBParser::ClassifyDML(int32_t kind)
{
    NewStatement(kind);
    // Reads up to the word before the target: FROM for DELETE, INTO for INSERT and MERGE. DELETE
    // TRANSACTION T1 FROM X records T1 first and then X as the argument; another word in between
    // makes the statement erroneous.
    while (TokensLeft()) {
        Next();
        if (Is("TRANSACTION")) {
            ReadTransactionClause();
        } else if ((kind == skDelete && Is("FROM")) || (kind != skDelete && Is("INTO"))) {
            ReadObjectName();
            return;
        } else if (kind != skMerge && Is("RETURNING") && Peek() == lxIdentifier) {
            SetKind(kind == skDelete ? skDeleteReturning : skInsertReturning);
        } else {
            Erroneous();
        }
    }
}

void TIBParser::ClassifyDrop()
{
    Next();
    if (IsDatabaseWord()) {
        auto* db = static_cast<TIFDatabaseStatement*>(NewStatement(skDropDatabase));
        // The file name is optional. Without it nothing more is read; with it, connection clauses
        // may follow, and a word that is none of them is an error.
        if (Peek() == lxString) {
            db->SetArgumentText(UnquotedToken(ReadString()));
            while (TokensLeft()) {
                Next();
                if (!ConnectClause(db, false))
                    Erroneous();
            }
        }
        return;
    }
    // Asked after the database test, as the table has no DROP kind for DATABASE.
    if (NewObjectStatement(ooDrop))
        return;
    if (Is("EXTERNAL")) {
        ClassifyExternalFunction(skDropExternalFunction);
    } else if (Is("PACKAGE")) {
        ClassifyPackage(skDropPackage, skDropPackageBody);
    } else if (Is("SHADOW")) {
        NewStatement(skDropShadow);
    } else if (FCurrentCode == lxIdentifier && Is("JOURNAL")) {
        ClassifyJournal(skDropJournal, skDropJournalArchive);
    } else if (TakeMapping()) {
        OtherDDL();
    } else {
        Erroneous();
    }
}

void TIBParser::ClassifyRecreate()
{
    Next();
    if (NewObjectStatement(ooRecreate))
        return;
    if (Is("PACKAGE")) {
        ClassifyPackage(skRecreatePackage, skRecreatePackageBody);
    } else if (Is("TRIGGER")) {
        ClassifyTrigger(skRecreateTrigger, skRecreateDBTrigger);
    } else if (Is("GLOBAL")) {
        Expect("TEMPORARY");
        Expect("TABLE");
        NewStatement(skRecreateTable);
        ReadObjectName();
    } else if (Is("SEQUENCE") || Is("GENERATOR") || Is("FUNCTION") || Is("USER")) {
        OtherDDL();
    } else {
        Erroneous();
    }
}

void TIBParser::ClassifyExecute()
{
    // The transaction clause stands before the word that decides the kind, so its name and place
    // wait here until a statement exists to take them.
    QString transaction;
    int64_t transactionStart = 0, transactionEnd = 0;
    while (TokensLeft()) {
        Next();
        if (Is("PROCEDURE")) {
            NewStatement(skExecuteProcedure);
            ReadObjectName();
            break;
        }
        if (Is("TRANSACTION")) {
            transactionStart = FTokenStart;
            if (Next() != lxIdentifier)
                Erroneous();
            transaction = TokenText(true);
            transactionEnd = FTokenEnd;
        } else if (Is("STATEMENT")) {
            NewStatement(skExecuteStatement)->SetArgumentText(QStringLiteral("STATEMENT"));
            break;
        } else if (Is("BLOCK")) {
            NewStatement(skExecuteBlock)->SetArgumentText(QStringLiteral("BLOCK"));
            break;
        } else if (Is("EXP")) {
            // Without BLOCK behind it EXP is passed over, and the next word is looked at.
            if (PeekIs("BLOCK")) {
                Next();
                NewStatement(skExpandedBlock)->SetArgumentText(QStringLiteral("EXPANDED BLOCK"));
                break;
            }
        } else {
            Erroneous();
        }
    }
    // The text ended before a word that decides the kind.
    if (!CurrentStatement())
        Erroneous();
    if (!transaction.isEmpty()) {
        // The transaction can be kept only by a statement of the DML class; a clause before
        // another kind is an error.
        auto* dml = dynamic_cast<TIFDMLStatement*>(CurrentStatement());
        if (!dml)
            Erroneous();
        dml->SetTransactionName(transaction);
        dml->SetTransactionStart(transactionStart);
        dml->SetTransactionEnd(transactionEnd);
    }
}

void TIBParser::ClassifyGrant(bool grant)
{
    if (!grant && PeekIs("ADMIN")) {
        Next();
        NewStatement(skRevokeAdminOption);
        return;
    }
    bool privilege = false;
    QString last;
    bool atOn = false;
    while (TokensLeft()) {
        // Holds the token before the one read next. In GRANT R1 TO U1 it is R1 when TO arrives,
        // and the role becomes the argument. After a privilege word, as in GRANT CREATE TABLE TO
        // U1, the argument is the grantee U1 instead.
        last = FTokenText;
        Next();
        if (Is("ALTER") || Is("CREATE") || Is("DROP") || Is("USAGE"))
            privilege = true;
        if ((grant && Is("TO")) || (!grant && Is("FROM"))) {
            NewStatement(grant ? skGrantTo : skRevokeFrom);
            if (privilege) {
                Next();
                CurrentStatement()->SetArgumentText(TokenText(true));
            } else {
                CurrentStatement()->SetArgumentText(UnquotedToken(last));
            }
            return;
        }
        if (Is("ON")) {
            atOn = true;
            Next();
            break;
        }
    }
    if (!atOn && FCurrentCode <= 0)
        return;
    // The current token is now the word behind ON. Object types that the table lists take their
    // kind from it, and the next token is the name.
    if (const int32_t kind = ObjectWordKind(grant ? ooGrant : ooRevoke); kind != kNo) {
        NewStatement(kind);
        Next();
        CurrentStatement()->SetArgumentText(TokenText(true));
        return;
    }
    if (Is("CHARACTER")) {
        Expect("SET");
        NewStatement(grant ? skGrantOnCharacterSet : skRevokeOnCharacterSet);
        Next();
        CurrentStatement()->SetArgumentText(TokenText(true));
        return;
    }
    // TABLE may be left out: a bare name behind ON is a table or a view.
    if (Is("TABLE")) {
        Next();
    } else if (!IsName()) {
        // Privileges on other objects (functions, packages …) run as they are.
        NewStatement(skOtherDDL);
        if (TokensLeft()) {
            Next();
            CurrentStatement()->SetArgumentText(TokenText(true));
        }
        return;
    }
    const QString name = TokenText(true);
    // The grant itself does not say whether the name is a view, so the statements parsed so far
    // are searched for one that creates, recreates or drops a view of that name. If none is found,
    // the name is taken for a table.
    bool view = false;
    const int64_t count = IFStatements()->Count();
    for (int64_t i = 0; i < count && !view; ++i) {
        TIFCompileStatement* s = IFStatements()->GetStatement(i);
        view = s &&
               (s->Kind == skCreateView || s->Kind == skDropView || s->Kind == skRecreateView) &&
               s->GetArgumentText() == name;
    }
    NewStatement(view ? (grant ? skGrantOnView : skRevokeOnView)
                      : (grant ? skGrantOnTable : skRevokeOnTable));
    CurrentStatement()->SetArgumentText(name);
}

void TIBParser::ClassifyOpen()
{
    NewStatement(skOpen);
    Next();
    if (Is("TRANSACTION")) {
        // In OPEN TRANSACTION T1 C1 the clause takes T1 and the cursor name C1 follows.
        ReadTransactionClause();
        ReadObjectName();
    } else if (IsName()) {
        CurrentStatement()->SetArgumentText(TokenText(true));
    } else {
        Erroneous();
    }
}

void TIBParser::ClassifySelect(bool afterWith)
{
    // After WITH the statement exists already and keeps its own kind.
    if (!afterWith)
        NewStatement(skSelect);
    if (PeekIs("TRANSACTION")) {
        Next();
        ReadTransactionClause();
    }
    // Counts how many FROM words are still to come before the main one is reached. In SELECT
    // SUBSTRING(A FROM 1), B FROM T the level goes 1, 2, 1 and reaches 0 at the second FROM, so T
    // is the name.
    int level = 1;
    while (TokensLeft()) {
        Next();
        if (Is("SELECT") || Is("SUBSTRING")) {
            ++level;
        } else if (Is("FROM")) {
            if (--level == 0) {
                ReadObjectName();
                return;
            }
        }
    }
    // No FROM brought the level to 0 and the text has ended, so the argument becomes "Unknown".
    ReadObjectName();
}

void TIBParser::ClassifyWith()
{
    NewStatement(skWith);
    // The queries named by WITH stand in parentheses, so the SELECT met at depth 0 is the main
    // one. In WITH A AS (SELECT 1 FROM B) SELECT X FROM A the inner SELECT is passed at depth 1.
    int depth = 0;
    for (;;) {
        const int32_t code = Next();
        // A statement without a main SELECT stays as it is, with no argument set.
        if (code <= 0 || code == lxTerminator)
            return;
        if (code == '(')
            ++depth;
        else if (code == ')' && --depth < 0)
            Erroneous();
        else if (depth == 0 && Is("SELECT"))
            break;
    }
    ClassifySelect(true);
}

void TIBParser::ClassifyUpdate()
{
    NewStatement(skUpdate);
    while (TokensLeft()) {
        Next();
        auto* statement = static_cast<TIFCompileStatement*>(CurrentStatement());
        // UPDATE OR INSERT starts like an update and is changed as soon as OR is seen. The target
        // name then stands behind INTO and not behind UPDATE.
        if (Is("OR") && statement->Kind == skUpdate) {
            Expect("INSERT");
            SetKind(skUpdateOrInsert);
            Expect("INTO");
            ReadObjectName();
            return;
        }
        if (Is("TRANSACTION")) {
            ReadTransactionClause();
        } else if (Is("RETURNING") && statement->Kind == skUpdate && Peek() == lxIdentifier) {
            SetKind(skUpdateReturning);
        } else if (statement->Kind == skUpdate && IsName()) {
            statement->SetArgumentText(TokenText(true));
            return;
        } else {
            Erroneous();
        }
    }
}

void TIBParser::ClassifyComment()
{
    Expect("ON");
    // Negative until the object type has been read; from then on the tokens belong to the name, up
    // to IS.
    int32_t kind = -1;
    // Keeps the local kind and that of the statement in step; the first call also creates the
    // statement.
    auto setKind = [&](int32_t k) {
        kind = k;
        SetKind(k);
    };
    bool afterDot = false, user = false;
    while (TokensLeft()) {
        Next();
        if (kind < 0) {
            // The object type comes first; objects the kind table has no kind for
            // are commented on as they are.
            const int32_t found = ObjectWordKind(ooComment);
            if (found != kNo) {
                setKind(found);
                // Remembered because a USING PLUGIN clause is accepted between the name and IS for
                // users only.
                user = Is("USER");
            } else if (Is("EXTERNAL")) {
                Expect("FUNCTION");
                setKind(skCommentExternalFunction);
            } else if (Is("FUNCTION") || Is("PROCEDURE")) {
                // Noted before Next replaces the token. PARAMETER behind the routine word turns
                // this into a comment on one of its parameters.
                const bool function = Is("FUNCTION");
                if (PeekIs("PARAMETER")) {
                    Next();
                    setKind(function ? skCommentFunctionParameter : skCommentProcedureParameter);
                } else {
                    setKind(function ? skCommentFunction : skCommentProcedure);
                }
            } else if (Is("CHARACTER")) {
                Expect("SET");
                setKind(skOtherDDL);
            } else {
                Erroneous();
            }
            continue;
        }
        if (FCurrentCode == '.') {
            afterDot = true;
        } else if (user && Is("USING")) {
            Expect("PLUGIN");
            Next();
            if (!IsName())
                Erroneous();
        } else if (Is("IS")) {
            // For objects without a comment kind the value is checked but not kept.
            if (kind == skOtherDDL) {
                if (Next() != lxString && !Is("NULL"))
                    Erroneous();
                return;
            }
            auto* statement = dynamic_cast<TIFDescribeStatement*>(CurrentStatement());
            if (!statement)
                Erroneous();
            const int32_t objectType = StatementObjectType();
            if (objectType == cotNone)
                Erroneous();
            statement->ObjectType = objectType;
            const int32_t code = Next();
            if (code == lxString)
                statement->Comment = UnquotedToken(FTokenText);
            else if (Is("NULL"))
                statement->Comment.clear();
            else
                Erroneous();
            return;
        } else if (IsName() || (TIbLexer::IsKeywordCode(FCurrentCode) && afterDot)) {
            // A name after "." may be a reserved word (a column NAME). Of a column
            // or parameter the name before the last "." is the owner: a table, or
            // a routine, which may stand in a package.
            const bool owned = kind == skCommentColumn || kind == skCommentProcedureParameter ||
                               kind == skCommentFunctionParameter;
            // For COLUMN T.C, T is followed by a dot and becomes the owner, and C the argument.
            // For a parameter written PKG.P.A, PKG is recorded first and then replaced by P, so
            // the owner is the part before the last dot.
            if (owned && Peek() == '.') {
                if (auto* statement = dynamic_cast<TIFDescribeStatement*>(CurrentStatement()))
                    statement->OwnerName = TokenText(true);
            } else {
                CurrentStatement()->SetArgumentText(TokenText(true));
            }
            afterDot = false;
        } else {
            Erroneous();
        }
    }
    // Reached when the text ends without IS and a value.
    Erroneous();
}

void TIBParser::ClassifySet()
{
    Next();
    if (Is("GENERATOR")) {
        // SET GENERATOR changes a generator's value and shares the kind of ALTER SEQUENCE.
        NewStatement(skAlterGenerator);
        ReadObjectName();
    } else if (Is("NAMES")) {
        auto* db = static_cast<TIFDatabaseStatement*>(NewStatement(skSetNames));
        ReadObjectName();
        // Stored under the number that the CHARACTER SET clause of CONNECT uses, so the character
        // set is found in one place.
        db->SetParameter(48, db->GetArgumentText());
    } else if (Is("STATISTICS")) {
        NewStatement(skSetStatistics);
        Expect("INDEX");
        ReadObjectName();
    } else if (Is("TRANSACTION")) {
        NewStatement(skSetTransaction);
        ParseTransactionOptions();
    } else if (Is("ROLE")) {
        NewStatement(skSetRole);
        ReadObjectName();
    } else if (Is("TRUSTED")) {
        // SET TRUSTED ROLE names no role, so the argument stays empty.
        Expect("ROLE");
        NewStatement(skSetRole);
    } else {
        Erroneous();
    }
}

void TIBParser::ClassifyUser(int32_t kind, bool current)
{
    auto* user = static_cast<TIFUserStatement*>(NewStatement(kind));
    if (current) {
        // ALTER CURRENT USER: the login of the session.
        if (FDatabase)
            user->SetArgumentText(FDatabase->Login());
    } else {
        ReadObjectName();
    }
    if (!TokensLeft()) {
        // Firebird 3 creates users without attributes; altering needs one.
        if (kind == skAlterUser || !(FDatabase && FDatabase->IsFirebird3Capable()))
            Erroneous();
        return;
    }
    bool afterString = false;
    while (TokensLeft()) {
        const int32_t code = Next();
        // These words carry no value to record and do not set afterString, which the loop's last
        // line does for the attributes.
        if (code == lxTerminator || Is("SET") || Is("ACTIVE") || Is("INACTIVE"))
            continue;
        if (Is("PASSWORD")) {
            user->Password = UnquotedToken(ReadString());
        } else if (Is("FIRSTNAME") || Is("MIDDLENAME") || Is("LASTNAME")) {
            // As identifiers (dialect 1) these words count only after a string.
            if (FCurrentCode == lxIdentifier && !afterString)
                Erroneous();
            // Saved first, because reading the value replaces the current token.
            const QString word = FTokenText.toUpper();
            const QString value = ReadAttributeValue();
            if (word == QLatin1String("FIRSTNAME"))
                user->FirstName = value;
            else if (word == QLatin1String("MIDDLENAME"))
                user->MiddleName = value;
            else
                user->LastName = value;
        } else if (Is("USING")) {
            Expect("PLUGIN");
            Next();
            if (!IsName())
                Erroneous();
        } else if (Is("TAGS")) {
            ReadTagList();
        } else if (Is("GRANT") || Is("REVOKE")) {
            Expect("ADMIN");
            Expect("ROLE");
        } else {
            Erroneous();
        }
        afterString = true;
    }
}

// TAGS ( name = 'value' [, …] [, DROP name …] ): passed over as a whole.
void TIBParser::ReadTagList()
{
    if (Next() != '(')
        Erroneous();
    // The first closing parenthesis ends the list. One inside a quoted value is part of that
    // string's token and does not count.
    while (TokensLeft())
        if (Next() == ')')
            return;
    Erroneous();
}

// Reads one clause, starting with the current token, into db. For a word that is no clause it
// answers false with nothing consumed, and the caller decides whether that is an error. CHARACTER
// SET is taken only where characterSet allows it.
bool TIBParser::ConnectClause(TIFDatabaseStatement* db, bool characterSet)
{
    // These words count only in capitals and only as identifiers: CLIENT begins a clause, client
    // does not.
    auto exact = [this](const char* word) {
        return FCurrentCode == lxIdentifier && FTokenText == QLatin1String(word);
    };
    if (characterSet && Is("CHARACTER")) {
        Expect("SET");
        if (Next() != lxIdentifier)
            Erroneous();
        db->SetParameter(48, TokenText());
    } else if (Is("USER")) {
        // User, password and role are kept as written, with their quotes; ApplyConnectStatement
        // removes them.
        db->SetParameter(28, ReadNonBlankText());
    } else if (Is("PASSWORD")) {
        db->SetParameter(29, ReadNonBlankText());
    } else if (Is("ROLE")) {
        db->SetParameter(60, ReadNonBlankText());
    } else if (Is("KEY")) {
        db->SetSSHKeyFile(UnquotedToken(ReadString()));
    } else if (exact("CLIENT")) {
        // The file is looked at when the statement runs, not while the script is parsed.
        db->ClientLibrary = UnquotedToken(ReadString());
    } else if (exact("HTTPPROXY")) {
        db->SetHTTPTunnel(UnquotedToken(ReadString()));
    } else if (exact("SSHHOST")) {
        const QString value = UnquotedToken(ReadString());
        // The port is optional: 'h' gives port 22 and 'h:2222' gives host h with port 2222. The
        // text splits at the first colon, and what follows must be a whole number, so 'h:' and
        // 'h:22a' are errors.
        const qsizetype colon = value.indexOf(u':');
        if (colon < 0) {
            db->SetSSHHost(value);
            db->SetSSHPort(22);
        } else {
            if (colon == value.size() - 1)
                Erroneous();
            bool ok = false;
            const int port = value.mid(colon + 1).toInt(&ok);
            if (!ok)
                Erroneous();
            db->SetSSHHost(value.left(colon));
            db->SetSSHPort(port);
        }
    } else if (exact("SSHUSER")) {
        db->SetSSHUser(UnquotedToken(ReadString()));
    } else if (exact("SSHPASSWORD")) {
        db->SetSSHPassword(UnquotedToken(ReadString()));
    } else if (exact("PHRASE")) {
        db->SetPassPhrase(UnquotedToken(ReadString()));
    } else {
        return false;
    }
    return true;
}

void TIBParser::ClassifyConnect()
{
    auto* db = static_cast<TIFDatabaseStatement*>(NewStatement(skConnect));
    db->SetArgumentText(UnquotedToken(ReadString()));
    while (TokensLeft()) {
        Next();
        if (!ConnectClause(db, true))
            Erroneous();
    }
    // Applied after the last clause has been read, so a statement with an error in it does not
    // touch the repository.
    if (AutoConnect)
        ApplyConnectStatement(db);
}

void TIBParser::ClassifyAlterDatabase(const QString& word)
{
    auto* db = static_cast<TIFDatabaseStatement*>(NewStatement(skAlterDatabase));
    // Collects the server's part of the statement without the file name and the connection
    // clauses. ALTER DATABASE 'a' USER 'U' BEGIN BACKUP leaves "ALTER DATABASE BEGIN BACKUP". The
    // word is passed in because the next token replaces it.
    QString head = QStringLiteral("ALTER ") + word;
    const bool named = Peek() == lxString;
    if (named)
        db->SetArgumentText(UnquotedToken(ReadString()));
    while (TokensLeft()) {
        const int32_t code = Next();
        if (code == lxTerminator)
            break;
        // Must agree with the words of ConnectClause: its answer is not looked at below, so a word
        // listed here but unknown there would be dropped without an error.
        const bool clause =
            Is("KEY") || Is("PASSWORD") || Is("USER") || Is("ROLE") ||
            (code == lxIdentifier &&
             (FTokenText == QLatin1String("CLIENT") || FTokenText == QLatin1String("HTTPPROXY") ||
              FTokenText == QLatin1String("SSHHOST") || FTokenText == QLatin1String("SSHUSER") ||
              FTokenText == QLatin1String("SSHPASSWORD") || FTokenText == QLatin1String("PHRASE")));
        if (clause && named) {
            ConnectClause(db, false);
            continue;
        }
        if (clause) {
            // Without a database name the clause and its value are passed over.
            ReadNonBlankText();
            continue;
        }
        head += u' ' + TokenText(true);
    }
    db->Parameters = QStringList{head};
}

void TIBParser::ClassifyCreateDatabase()
{
    auto* db = static_cast<TIFDatabaseStatement*>(NewStatement(skCreateDatabase));
    db->SetArgumentText(UnquotedToken(ReadString()));
    // Reads a number behind a keyword, with an optional "=" before it and an optional PAGE or
    // PAGES after it. PAGE_SIZE = 8192 gives "PAGE_SIZE 8192" and LENGTH 200 PAGES gives "LENGTH
    // 200".
    auto number = [this](QString keyword) {
        int32_t code = Next();
        if (code == '=')
            code = Next();
        if (code != lxNumber)
            Erroneous();
        QString line = keyword + u' ' + FTokenText;
        if (PeekIs("PAGE") || PeekIs("PAGES"))
            Next();
        return line;
    };
    while (TokensLeft()) {
        const int32_t code = Next();
        if (code == lxTerminator)
            break;
        if (Is("USER")) {
            // The lines kept in Parameters hold strings with their quotes, ready to stand in SQL
            // text again.
            db->Parameters << QStringLiteral("USER ") + ReadString();
            if (PeekIs("PASSWORD")) {
                Next();
                db->Parameters << QStringLiteral("PASSWORD ") + ReadString();
            }
        } else if (Is("PASSWORD")) {
            db->Parameters << QStringLiteral("PASSWORD ") + ReadString();
        } else if (Is("PAGE_SIZE") || Is("LENGTH")) {
            db->Parameters << number(FTokenText.toUpper());
        } else if (Is("DEFAULT")) {
            Expect("CHARACTER");
            Expect("SET");
            if (Next() != lxIdentifier)
                Erroneous();
            db->Parameters << QStringLiteral("DEFAULT CHARACTER SET ") + FTokenText;
            if (PeekIs("COLLATION")) {
                const QString collation = ReadNonBlankText();
                db->Parameters << collation + u' ' + ReadNonBlankText();
            }
        } else if (Is("FILE")) {
            // Builds one line for a further file. FILE 'b' STARTING AT PAGE 1001 becomes "FILE 'b'
            // STARTING 1001"; AT and PAGE are optional and left out.
            QString line = QStringLiteral("FILE ") + ReadString();
            if (PeekIs("LENGTH")) {
                Next();
                line += u' ' + number(QStringLiteral("LENGTH"));
            } else if (PeekIs("STARTING")) {
                Next();
                if (PeekIs("AT")) {
                    Next();
                    if (PeekIs("PAGE"))
                        Next();
                }
                if (Next() != lxNumber)
                    Erroneous();
                line += QStringLiteral(" STARTING ") + FTokenText;
            }
            db->Parameters << line;
        } else if (Is("WITH")) {
            Expect("ADMIN");
            Expect("OPTION");
            db->Parameters << QStringLiteral("WITH ADMIN OPTION");
        } else if (code == lxIdentifier && Is("ALIAS")) {
            db->DatabaseName = UnquotedToken(ReadString());
        } else if (code == lxIdentifier && Is("SQL")) {
            if (ReadNonBlankText().toUpper() != QLatin1String("DIALECT"))
                Erroneous();
            if (Next() != lxNumber)
                Erroneous();
            // A number too large for an int gives 0 here and is refused by the range test.
            const int dialect = FTokenText.toInt();
            if (dialect < 1 || dialect > 3)
                Erroneous();
            db->SQLDialect = dialect;
        } else if (code == lxIdentifier && FTokenText == QLatin1String("ROOT")) {
            db->ServerRoot = UnquotedToken(ReadString());
        } else if (!ConnectClause(db, false) || Is("USER") || Is("PASSWORD") || Is("ROLE")) {
            Erroneous();
        }
    }
    if (AutoConnect) {
        ApplyConnectStatement(db);
        // Follows ApplyConnectStatement, which may call SetDatabase and so change the dialect. The
        // statement's own dialect comes first, then the first one set in the script, then 3.
        FSQLDialect = db->SQLDialect ? db->SQLDialect : (FFirstDialect ? FFirstDialect : 3);
    }
}

void TIBParser::ParseTransactionOptions()
{
    auto* statement = dynamic_cast<TIFTransactionStatement*>(CurrentStatement());
    if (!statement || statement->Kind != skSetTransaction)
        return;
    QStringList& list = statement->Parameters;
    // An option replaces the lines of its group that stand there by default.
    enum TGroup { gAccess, gWait, gIsolation, gCount };
    // Tells for the three groups whether the script has given an option yet.
    bool replaced[gCount] = {};
    auto groupOf = [](const QString& line) -> int {
        if (line == QLatin1String("write") || line == QLatin1String("read"))
            return gAccess;
        if (line == QLatin1String("wait") || line == QLatin1String("nowait") ||
            line == QLatin1String("isc_tpb_nowait"))
            return gWait;
        if (line == QLatin1String("read_committed") || line == QLatin1String("rec_version") ||
            line == QLatin1String("no_rec_version") || line == QLatin1String("concurrency") ||
            line == QLatin1String("consistency"))
            return gIsolation;
        // Lines outside the groups, such as "ignore_limbo", replace nothing and are just added.
        return -1;
    };
    // The first option of a group removes the default lines of that group; later ones are added
    // beside it. For READ COMMITTED RECORD_VERSION, "read_committed" clears the isolation defaults
    // and "rec_version" then joins it, where clearing again would lose the first line.
    auto add = [&](const QString& line) {
        const int group = groupOf(line);
        if (group >= 0 && !replaced[group]) {
            replaced[group] = true;
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](const QString& l) { return groupOf(l) == group; }),
                       list.end());
        }
        list << line;
    };
    QStringList pendingTables;
    // Writes two lines for a table. A and B with "protected" and "lock_read" give protected,
    // lock_read=A, protected, lock_read=B. The list is emptied, so a second call adds nothing.
    auto flushTables = [&](const QString& share, const QString& lock) {
        for (const QString& table : pendingTables) {
            list << share;
            list << lock + u'=' + table;
        }
        pendingTables.clear();
    };
    // The option after NO, at the current token.
    auto readNo = [&] {
        if (Is("WAIT")) {
            add(QStringLiteral("nowait"));
        } else if (Is("AUTO")) {
            Expect("UNDO");
            add(QStringLiteral("no_auto_undo"));
        } else if (Is("SAVEPOINT")) {
            add(QStringLiteral("no_savepoint"));
        } else {
            Erroneous();
        }
    };
    bool first = true;
    bool reserving = false;
    while (TokensLeft()) {
        const int32_t code = Next();
        // An identifier directly behind SET TRANSACTION is the transaction's name; later ones are
        // taken as names only within RESERVING.
        if (first && code == lxIdentifier && !reserving) {
            statement->SetArgumentText(TokenText(true));
            first = false;
            continue;
        }
        first = false;
        if (reserving && code == lxIdentifier) {
            pendingTables << TokenText(true);
            continue;
        }
        if (reserving && code == ',') {
            if (pendingTables.isEmpty() && FPreviousCode != lxIdentifier)
                Erroneous();
            if (!TokensLeft() || Peek() != lxIdentifier)
                Erroneous();
            continue;
        }
        if (reserving && Is("FOR")) {
            if (pendingTables.isEmpty())
                Erroneous();
            Next();
            // The share mode may be left out: FOR READ is taken as FOR SHARED READ.
            QString share = QStringLiteral("shared");
            if (Is("SHARED") || Is("PROTECTED")) {
                share = FTokenText.toLower();
                Next();
            }
            if (Is("READ"))
                flushTables(share, QStringLiteral("lock_read"));
            else if (Is("WRITE"))
                flushTables(share, QStringLiteral("lock_write"));
            else
                Erroneous();
            continue;
        }
        // Another option ends the table list. Tables that had no FOR clause get shared write
        // access; after a FOR clause the list is empty and this adds nothing.
        if (reserving) {
            flushTables(QStringLiteral("shared"), QStringLiteral("lock_write"));
            reserving = false;
        }
        // READ begins three options, which the next word tells apart: READ WRITE, READ ONLY and
        // READ COMMITTED.
        if (Is("READ")) {
            Next();
            if (Is("WRITE")) {
                add(QStringLiteral("write"));
            } else if (Is("ONLY")) {
                add(QStringLiteral("read"));
            } else if (Is("COMMITTED")) {
                add(QStringLiteral("read_committed"));
                if (PeekIs("RECORD_VERSION")) {
                    Next();
                    add(QStringLiteral("rec_version"));
                } else if (PeekIs("NO")) {
                    // NO RECORD_VERSION, or the next option (NO WAIT …).
                    Next();
                    Next();
                    if (Is("RECORD_VERSION"))
                        add(QStringLiteral("no_rec_version"));
                    else
                        readNo();
                }
            } else {
                Erroneous();
            }
        } else if (Is("WAIT")) {
            add(QStringLiteral("wait"));
        } else if (Is("NO")) {
            Next();
            readNo();
        } else if (Is("ISOLATION")) {
            // ISOLATION LEVEL adds no line itself; SNAPSHOT or READ stays unread and is handled in
            // the next pass.
            Expect("LEVEL");
            if (!PeekIs("SNAPSHOT") && !PeekIs("READ"))
                Erroneous();
        } else if (Is("SNAPSHOT")) {
            // SNAPSHOT alone gives "concurrency", SNAPSHOT TABLE STABILITY gives "consistency".
            if (PeekIs("TABLE")) {
                Next();
                Expect("STABILITY");
                add(QStringLiteral("consistency"));
            } else {
                add(QStringLiteral("concurrency"));
            }
        } else if (Is("IGNORE")) {
            Expect("LIMBO");
            add(QStringLiteral("ignore_limbo"));
        } else if (Is("LOCK")) {
            Expect("TIMEOUT");
            if (Next() != lxNumber)
                Erroneous();
            // A lock timeout is a wait; a NO WAIT written beside it stays for the server to refuse.
            if (!replaced[gWait])
                add(QStringLiteral("wait"));
            // Belongs to no wait group, so it stands beside the "wait" line: LOCK TIMEOUT 10 gives
            // "lock_timeout=10".
            add(QStringLiteral("lock_timeout=") + FTokenText);
        } else if (Is("RESERVING")) {
            reserving = true;
            if (Peek() != lxIdentifier)
                Erroneous();
        } else {
            Erroneous();
        }
    }
    // The text may end within the table list; tables still waiting get the same default as before
    // another option.
    if (reserving)
        flushTables(QStringLiteral("shared"), QStringLiteral("lock_write"));
}

void TIBParser::ProcessDirective()
{
    const TSpecLexArgs args = FLexer->DirectiveArgs();
    const QString arg0 = args.value(0);
    switch (FLexer->DirectiveKind()) {
    case dkSetTerm: {
        // Created before the checks, so that an error below is recorded on a statement of this
        // kind's class.
        NewStatement(skSetTerm);
        if (!ClientDirectives)
            Erroneous();
        // Once a terminator has been changed, the next change must go back to the previous one.
        // After SET TERM ^ the previous one is ";", so another SET TERM must name ";" or is
        // refused.
        QString next = arg0;
        if (!FPreviousTerminator.isEmpty() && !next.isEmpty() && next != FPreviousTerminator)
            throw EErroneous(ScriptText("idsIllegalTerminator", "Illegal terminator!"));
        if (next.isEmpty()) {
            // The new terminator follows after the directive.
            next = ReadNonBlankText();
            // "SET TERM ^;" under "^": the text after the terminator is the new one.
            if (next.trimmed().isEmpty() && FSplitter)
                next = FSplitter->WordAfterTerminator();
            if (!FPreviousTerminator.isEmpty() && !next.trimmed().isEmpty() &&
                next != FPreviousTerminator)
                throw EErroneous(ScriptText("idsIllegalTerminator", "Illegal terminator!"));
        }
        // The two change places: going from ";" to "^" leaves "^" current and ";" as the previous
        // one.
        FPreviousTerminator = FCurrentTerminator;
        FCurrentTerminator = next;
        // With no new terminator found the current one is kept, and clearing the previous one lets
        // the next SET TERM name what it likes.
        if (FCurrentTerminator.trimmed().isEmpty()) {
            FCurrentTerminator = FPreviousTerminator;
            FPreviousTerminator.clear();
        }
        // The splitter needs the new terminator before it looks for the end of the next statement,
        // and the lexer must agree with it.
        FSplitter->SetTerminator(FCurrentTerminator);
        FLexer->SetTerminator(FCurrentTerminator);
        CurrentStatement()->SetArgumentText(FCurrentTerminator);
        break;
    }
    case dkSetSqlDialect: {
        auto* db = static_cast<TIFDatabaseStatement*>(NewStatement(skSetSqlDialect));
        db->SetArgumentText(arg0);
        bool ok = false;
        const int dialect = arg0.toInt(&ok);
        if (!ok || dialect < 1 || dialect > 3) {
            // A bad number puts the parser back to dialect 3 before the error is raised, so the
            // following statements are read in that dialect.
            FSQLDialect = 3;
            Erroneous();
        }
        FSQLDialect = dialect;
        db->SQLDialect = dialect;
        // Keeps the first dialect of the script for a CREATE DATABASE that names none itself.
        if (FFirstDialect == 0)
            FFirstDialect = dialect;
        break;
    }
    case dkSetAutoDDL: {
        auto* t = static_cast<TIFTransactionStatement*>(NewStatement(skSetAutoDDL));
        const QString word = arg0.toUpper();
        if (word == QLatin1String("ON"))
            t->AutoDDL = true;
        else if (word == QLatin1String("OFF"))
            t->AutoDDL = false;
        else
            Erroneous();
        t->SetArgumentText(arg0);
        break;
    }
    case dkSetBlobFile:
        NewStatement(skSetBlobFile)->SetArgumentText(arg0);
        break;
    case dkInput:
        NewStatement(skInput)->SetArgumentText(arg0);
        break;
    case dkReconnect:
        NewStatement(skReconnect);
        break;
    case dkDescribe: {
        // Maps the object word to the kinds that COMMENT ON uses, so both forms yield the same
        // statements. FUNCTION means an external function here, whereas COMMENT ON FUNCTION has a
        // kind of its own.
        const QString object = arg0.toUpper();
        struct {
            const char* word;
            int32_t kind;
        } const kinds[] = {
            {"DATABASE", skCommentDatabase},   {"DOMAIN", skCommentDomain},
            {"TABLE", skCommentTable},         {"VIEW", skCommentView},
            {"TRIGGER", skCommentTrigger},     {"PROCEDURE", skCommentProcedure},
            {"EXCEPTION", skCommentException}, {"FUNCTION", skCommentExternalFunction},
            {"FILTER", skCommentFilter},       {"PARAMETER", skCommentProcedureParameter},
            {"FIELD", skCommentColumn}};
        int32_t kind = -1;
        for (const auto& k : kinds)
            if (object == QLatin1String(k.word))
                kind = k.kind;
        if (kind < 0)
            Erroneous();
        auto* d = static_cast<TIFDescribeStatement*>(NewStatement(kind));
        // Derived from the statement that NewStatement has just made the current one.
        d->ObjectType = StatementObjectType();
        if (d->ObjectType == cotNone)
            Erroneous();
        // The arguments behind the object word depend on its type: a database has just the
        // comment, a column or parameter has name, owner and comment, and the others have name and
        // comment.
        if (kind == skCommentDatabase) {
            d->SetArgumentText(QStringLiteral("database"));
            d->Comment = args.value(1);
        } else if (kind == skCommentColumn || kind == skCommentProcedureParameter) {
            if (args.size() < 4)
                Erroneous();
            d->SetArgumentText(args.value(1));
            d->OwnerName = args.value(2);
            d->Comment = args.value(3);
        } else {
            d->SetArgumentText(args.value(1));
            d->Comment = args.value(2);
        }
        break;
    }
    default:
        Erroneous();
    }
}

// Finds or creates the repository entry for the database of a CONNECT or CREATE DATABASE, brings
// its connection values up to date and makes it the parser's database. Without a repository
// nothing happens.
void TIBParser::ApplyConnectStatement(TIFDatabaseStatement* statement)
{
    if (!statement)
        return;
    TBaseParserThread* thread = OwningThread();
    // The worker thread's private repository is preferred; the one of the current database serves
    // a parser without a thread.
    TScriptRepository* repository =
        thread ? thread->Repository() : (FDatabase ? FDatabase->Repository() : nullptr);
    if (!repository)
        return;
    // The alias is tried first, then the connection string, so a statement with a known alias
    // finds its entry even if the string is written differently.
    TScriptDatabase* database = repository->FindDatabaseByAlias(statement->DatabaseName);
    if (!database)
        database = repository->FindDatabaseByConnectionString(statement->GetArgumentText());

    TScriptConnectionValues given;
    given.ClientLibrary = statement->ClientLibrary;
    // ConnectClause kept these values with their quotes, so they are removed here.
    given.Login = UnquotedToken(statement->GetParameter(28));
    given.Password = UnquotedToken(statement->GetParameter(29));
    given.Role = UnquotedToken(statement->GetParameter(60));
    given.CharSet = UnquotedToken(statement->GetParameter(48));
    given.SSHHost = statement->SSHHost;
    given.SSHPort = statement->SSHPort;
    given.SSHUser = statement->SSHUser;
    given.SSHPassword = statement->SSHPassword;
    given.SSHKeyFile = statement->SSHKeyFile;
    given.UseSSHKeyFile = !statement->SSHKeyFile.isEmpty();
    given.PassPhrase = statement->PassPhrase;

    if (!database) {
        const TScriptConnectionParts parts =
            ParseScriptConnectionString(statement->GetArgumentText());
        // The host is added before the database that refers to it, and just once: a second
        // database on the same host and port finds it registered.
        if (!repository->HostRegistered(parts.Host, parts.Port)) {
            TScriptHostSettings host;
            host.Name = parts.Host;
            host.Port = parts.Port;
            host.Protocol = parts.Protocol;
            // The repository keeps the password only for a host that stores passwords.
            host.Values = given;
            repository->AddHost(host);
        }
        database = repository->AddDatabase(parts.Path, parts.Host, parts.Port);
        if (!database)
            return;
    }
    // Starts from the stored values and lays the given ones over them. An empty value counts as
    // not given, so a CONNECT without USER keeps the stored login.
    TScriptConnectionValues values = database->GetConnectionValues();
    auto copy = [](QString& target, const QString& value) {
        if (!value.isEmpty() && value != target)
            target = value;
    };
    copy(values.ClientLibrary, given.ClientLibrary);
    copy(values.Login, given.Login);
    // The password is passed on only to a database that stores passwords.
    if (database->StoresPassword())
        copy(values.Password, given.Password);
    copy(values.CharSet, given.CharSet);
    copy(values.SSHHost, given.SSHHost);
    // Port 0 means that the statement named no SSH host, so the stored port stays.
    if (given.SSHPort != 0)
        values.SSHPort = given.SSHPort;
    copy(values.SSHUser, given.SSHUser);
    copy(values.SSHPassword, given.SSHPassword);
    copy(values.SSHKeyFile, given.SSHKeyFile);
    copy(values.PassPhrase, given.PassPhrase);
    values.UseSSHKeyFile = given.UseSSHKeyFile;
    database->SetConnectionValues(values);
    // Skipped for the same database, because SetDatabase also sets the dialect and would undo one
    // chosen by SET SQL DIALECT.
    if (database != FDatabase)
        SetDatabase(database);
}

} // namespace harlock
