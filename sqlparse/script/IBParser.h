#pragma once

#include "foundation/util/Exception.h"
#include "sqlparse/script/BaseParser.h"
#include "sqlparse/script/IBStatementParser.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "sqlparse/script/IbLexer.h"

namespace harlock {

class EErroneous : public Exception {
public:
    using Exception::Exception;
};

class EUnknown : public Exception {
public:
    using Exception::Exception;
};

// A CLIENT clause that names no usable client library.
class EClientLibrary : public EErroneous {
public:
    using EErroneous::EErroneous;
};

// Answers whether a file is a client library: an ELF shared object that
// exports the client API's attach entry. The default reads only the file's
// header, section table and dynamic symbols, without loading it. A script
// asks it when it runs the statement with the CLIENT clause, never the parse.
using TClientLibraryCheck = std::function<bool(const QString& path, QString* message)>;
TClientLibraryCheck& ClientLibraryCheck();

// Turns a script into classified compile statements: the splitter cuts the next
// statement off, the lexer tokenises it, and the parser reads as much of its
// head as it needs for the kind, the object name and a few clauses.
class TIBParser : public TBaseParser {
public:
    TIBParser();
    ~TIBParser() override;

    void Reset() override;
    void StartParsing(QIODevice* stream) override;
    bool HasMoreText() override;
    void FinishParsing() override;
    std::unique_ptr<TBaseCompileSequence> CreateStatements(ICompileSequenceOwner* owner) override;
    void ParseNextStatement() override;
    bool GetStatementText(int64_t index, QString& text) override;
    void SetDatabase(TScriptDatabase* database) override;
    TOwnerKind SequenceOwnerKind() const override { return okScriptParser; }

    TIFCompileSequence* IFStatements() const
    {
        return static_cast<TIFCompileSequence*>(Statements());
    }
    TIFCompileStatement* GetIFStatement(int64_t index) const;

    int32_t SQLDialect() const { return FSQLDialect; }
    void SetSQLDialect(int32_t dialect) { FSQLDialect = dialect; }
    const QString& CurrentTerminator() const { return FCurrentTerminator; }
    const QString& PreviousTerminator() const { return FPreviousTerminator; }
    bool EndOfText() const { return FEndOfText; }

    bool ClientDirectives = false;

private:
    void ReadScriptText(char16_t*& write, int64_t room, bool& endOfData);
    void ClassifyStatement();
    TIFCompileStatement* NewStatement(int32_t kind);
    void SetKind(int32_t kind);
    void ProcessDirective();
    void ParseTransactionOptions();
    void ApplyConnectStatement(TIFDatabaseStatement* statement);
    void ReadObjectName();
    int32_t StatementObjectType() const;

    // Token reading over the lexer, skipping blanks and comments.
    int32_t Next();
    int32_t Peek();
    QString PeekText();
    bool TokensLeft() { return Peek() > 0; }
    bool Is(const char* word) const
    {
        // Most words are told apart by their first letter.
        if (FTokenText.isEmpty())
            return false;
        char16_t c = FTokenText.front().unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
        return c == char16_t(uint8_t(word[0])) && IsWord(word);
    }
    bool IsWord(const char* word) const;
    bool PeekIs(const char* word);
    // DATABASE, or SCHEMA as a word, at the current token.
    bool IsDatabaseWord() const;
    // [GLOBAL] MAPPING at the current token; a GLOBAL before MAPPING is stepped past.
    bool TakeMapping();
    void Expect(const char* word);
    QString TokenText(bool unquote = false) const;
    QString ReadString();
    QString ReadAttributeValue();
    QString ReadNonBlankText();
    [[noreturn]] void Erroneous() const;
    [[noreturn]] void Unknown() const;

    // The kind an object word (the current token) gives after an operation word of the
    // parser's object-word table, -1 when the table has none; the statement made and its
    // object name read when there is one.
    int32_t ObjectWordKind(int operation) const;
    bool NewObjectStatement(int operation);
    void ClassifyAlter();
    void ClassifyCreate();
    void ClassifyDrop();
    void ClassifyRecreate();
    void ClassifyDML(int32_t kind);
    void ClassifyUpdate();
    void ClassifySelect(bool afterWith);
    void ClassifyWith();
    void ClassifyExecute();
    void ClassifyGrant(bool grant);
    void ClassifyComment();
    void ClassifySet();
    void ClassifyCommitRollback(bool commit);
    void ClassifyDeclare();
    void ClassifyOpen();
    void ClassifyUser(int32_t kind, bool current = false);
    // A statement of the kind table's "–" cells: the generic kind and the name.
    void OtherDDL();
    bool IsName() const;
    bool PeekIsName();
    void ReadTagList();
    void ClassifyConnect();
    void ClassifyCreateDatabase();
    void ClassifyAlterDatabase(const QString& word);
    void ClassifyJournal(int32_t kind, int32_t archiveKind);
    // PACKAGE [BODY] name, TRIGGER name (the database-trigger kind when a state or ON
    // follows), EXTERNAL FUNCTION name: the current token is the object word.
    void ClassifyPackage(int32_t kind, int32_t bodyKind);
    void ClassifyTrigger(int32_t kind, int32_t dbKind);
    void ClassifyExternalFunction(int32_t kind);
    // Reads a CONNECT-style clause at the current token; false when it is none.
    bool ConnectClause(TIFDatabaseStatement* db, bool characterSet);
    void ReadTransactionClause();
    bool TriggerStateFollows();

    int32_t FSQLDialect = 3;
    int64_t FCharactersDelivered = 0;
    std::unique_ptr<TIBStatementParser> FSplitter;
    std::unique_ptr<TIbLexer> FLexer;
    QString FPreviousTerminator;
    QString FCurrentTerminator = QStringLiteral(";");
    bool FEndOfText = false;
    int32_t FCurrentCode = -1;
    int32_t FPreviousCode = -1;

    QString FText;
    QString FTokenText;
    bool FPreviousIsCurrent = false;
    int64_t FTokenStart = 0, FTokenEnd = 0;
    int32_t FFirstDialect = 0;
};

} // namespace harlock
