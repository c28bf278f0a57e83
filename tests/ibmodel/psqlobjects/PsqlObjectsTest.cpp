// The PSQL object bases without a server: type texts by capability, value texts,
// parameter comments, text parts and the analysis of a module's source.
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBPsqlObjects.h"
#include "tests/ibmodel/psqlobjects/TestRoutine.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::TTestRoutine;
using harlock::test::TTestRoutines;

namespace {

// The flags are set apart from the version, so a caller has to pass a combination that fits the
// server it means. ofColumn drives the parameter flag and fb3 the argument flag; defaults are on
// unless a test turns them off.
std::unique_ptr<TIFDatabase> Server(double version, bool collations, bool ofColumn, bool fb3,
                                    bool defaults = true)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetServerIdentity(skFirebird, version);
    db->SetIsParamCollationSupported(collations);
    db->SetIsParamOfColumnSupported(ofColumn);
    db->SetIsArgOfColumnSupported(fb3);
    db->SetIsParamDefaultSupported(defaults);
    return db;
}

// Every capability is on, for tests in which the server makes no difference.
std::unique_ptr<TIFDatabase> Firebird3() { return Server(3.0, true, true, true); }

// Collation names without a server.
struct CollationHook {
    // Copies the shared lookup table before the constructor body overwrites its entries. The
    // destructor puts the copy back, so later tests see the usual lookups even when this one stops
    // at a failed ASSERT.
    TPsqlTypeLookups saved = PsqlTypeLookups();
    CollationHook()
    {
        // Knows a single pair, charset 52 with id 1; anything else gives an empty name.
        PsqlTypeLookups().CollationName = [](TIFDatabase*, int charset, int id) {
            return charset == 52 && id == 1 ? QStringLiteral("PXW_CYRL") : QString();
        };
        // The reverse of the lookup above, with -1 for a name it does not know.
        PsqlTypeLookups().CollationId = [](TIFDatabase*, int charset, const QString& name) {
            return charset == 52 && name == QLatin1String("PXW_CYRL") ? 1 : -1;
        };
        // Only D_NAME exists, as VARCHAR(20). Any other name returns a null pointer, which is how
        // a test gets an ancestor of unknown type.
        PsqlTypeLookups().Domain = [](TIFDatabase* db, const QString& name) {
            std::unique_ptr<TIFFieldData> type;
            if (name == QLatin1String("D_NAME")) {
                type = std::make_unique<TIFFieldData>(db);
                type->SetDataType(ibftVarchar);
                type->SetSize(20);
                type->SetCharacterLen(20);
            }
            return type;
        };
        // No column is ever found, so TYPE OF COLUMN texts have to be built from the ancestor's
        // name alone.
        PsqlTypeLookups().Column = [](TIFDatabase*, const QString&, const QString&) {
            return std::unique_ptr<TIFFieldData>();
        };
    }
    ~CollationHook() { PsqlTypeLookups() = saved; }
};

// The database comes before the collection that points to it, so it is built first and destroyed
// last. The routine pointer refers to an item in that collection.
struct Module {
    std::unique_ptr<TIFDatabase> db;
    std::unique_ptr<TTestRoutines> routines;
    TTestRoutine* routine = nullptr;

    explicit Module(std::unique_ptr<TIFDatabase> database) : db(std::move(database))
    {
        routines = std::make_unique<TTestRoutines>(db.get());
        routine = routines->Add();
        routine->SetName("P");
        // Naming the routine counts as a change, so the record is cleared and each test starts
        // from an unmodified routine.
        routine->ClearModifications(false);
    }
    // The size goes into both the byte size and the character length. Types without a length leave
    // it at 0.
    TIFParameter* Input(const char* name, TIFFieldType type, int size = 0)
    {
        TIFParameter* p = routine->Inputs()->Add();
        p->SetName(name);
        p->GetDataType()->SetDataType(type);
        p->GetDataType()->SetSize(size);
        p->GetDataType()->SetCharacterLen(size);
        return p;
    }
};

} // namespace

TEST(PsqlObjects, ParametersTakeTheDirectionOfTheirList)
{
    Module m(Firebird3());
    EXPECT_EQ(m.routine->Inputs()->GetDirection(), TIFParameter::pdInput);
    EXPECT_EQ(m.routine->Outputs()->GetDirection(), TIFParameter::pdOutput);
    EXPECT_EQ(m.routine->GetVariables()->GetDirection(), TIFParameter::pdVariable);
    // Add returns the base type, but the list decides which class is created, as the casts below
    // check.
    TIFParameter* in = m.routine->Inputs()->Add();
    TIFParameter* out = m.routine->Outputs()->Add();
    TIFParameter* var = m.routine->GetVariables()->Add();
    EXPECT_TRUE(qobject_cast<TIFInputParameter*>(in));
    EXPECT_TRUE(qobject_cast<TIFOutputParameter*>(out));
    EXPECT_TRUE(qobject_cast<TIFContextVariable*>(var));
    EXPECT_EQ(in->Direction(), TIFParameter::pdInput);
    EXPECT_EQ(out->Direction(), TIFParameter::pdOutput);
    EXPECT_EQ(var->Direction(), TIFParameter::pdVariable);
    EXPECT_TRUE(in->GetIsInput());
    EXPECT_TRUE(out->IsOutput());
    // A variable is neither input nor output, so code that tests only one of the two flags cannot
    // tell it from the opposite direction.
    EXPECT_FALSE(var->GetIsInput() || var->IsOutput());
    EXPECT_EQ(in->GetKindCaption(), "Input");
    EXPECT_EQ(out->GetKindCaption(), "Output");
    // The parameters reach the database through their owner.
    EXPECT_EQ(in->GetIFDatabase(), m.db.get());
}

TEST(PsqlObjects, TypeTextFollowsServerCapabilities)
{
    CollationHook hook;
    // The parameter's own type is VARCHAR(10) in every row, so that text as the expected result
    // means the ancestor was passed over. A name such as d name gets quotes, while a column path
    // that already has them is not quoted again.
    struct {
        double version;
        bool collations, ofColumn, defaults;
        TIFInheritanceMode mode;
        const char* ancestor;
        const char* expected;
    } cases[] = {
        {2.1, true, false, true, ifimDomainImitation, "D_NAME", "TYPE OF D_NAME"},
        {2.1, true, false, true, ifimDirectDomain, "D_NAME", "D_NAME"},
        {2.1, true, false, true, ifimDirectDomain, "d name", "\"d name\""},
        // Before 2.1 a parameter is written with its own type.
        {2.0, false, false, true, ifimDomainImitation, "D_NAME", "VARCHAR(10)"},
        {2.5, true, true, true, ifimColumnImitation, "T.FULL_NAME", "TYPE OF COLUMN T.FULL_NAME"},
        {2.5, true, true, true, ifimColumnImitation, "\"t x\".FULL_NAME", "TYPE OF COLUMN \"t x\".FULL_NAME"},
        {2.1, true, false, true, ifimColumnImitation, "T.NAME", "VARCHAR(10)"},
        // A system domain is never named.
        {2.5, true, true, true, ifimDirectDomain, "RDB$123", "VARCHAR(10)"},
    };
    for (const auto& c : cases) {
        Module m(Server(c.version, c.collations, c.ofColumn, false, c.defaults));
        TIFParameter* p = m.Input("A", ibftVarchar, 10);
        p->SetAncestor(c.ancestor);
        p->SetInheritanceMode(c.mode);
        // Argument 1 asks for the text used in SQL. Argument 0, tested further down, gives the one
        // for display.
        EXPECT_EQ(p->GetTypeText(1).toStdString(), c.expected) << c.version << " " << c.ancestor;
        QString text;
        // The declaration is the parameter's name, a space and that same type text.
        p->GetCreateSQL(text);
        EXPECT_EQ(text.toStdString(), std::string("A ") + c.expected);
    }
}

TEST(PsqlObjects, NotNullCollationAndDefaultOnlyWhereTheServerHasThem)
{
    CollationHook hook;
    // The collations flag governs NOT NULL as well as COLLATE, so both vanish together in the last
    // two rows. The defaults flag acts on the DEFAULT clause alone.
    struct {
        bool collations, defaults;
        const char* expected;
    } cases[] = {
        {true, true, "VARCHAR(10) CHARACTER SET WIN1251 NOT NULL COLLATE PXW_CYRL DEFAULT 'it''s'"},
        {true, false, "VARCHAR(10) CHARACTER SET WIN1251 NOT NULL COLLATE PXW_CYRL"},
        {false, true, "VARCHAR(10) CHARACTER SET WIN1251 DEFAULT 'it''s'"},
        {false, false, "VARCHAR(10) CHARACTER SET WIN1251"},
    };
    for (const auto& c : cases) {
        Module m(Server(3.0, c.collations, true, true, c.defaults));
        TIFParameter* p = m.Input("A", ibftVarchar, 10);
        p->GetDataType()->SetCharacterSetID(52);
        p->GetDataType()->SetCharsetRequiredFlag(true);
        p->SetCollateID(1);
        p->SetNotNull(true);
        // The value is given plain and kept as a whole clause with its quotes doubled.
        p->SetDefaultValue("it's");
        // The clause is stored even in the rows whose server has no defaults; only the type text
        // leaves it out. Reading the value back strips the word DEFAULT and the outer quotes and
        // undoubles the apostrophe.
        EXPECT_EQ(p->DefaultText(), "DEFAULT 'it''s'");
        EXPECT_EQ(p->GetDefaultValue(), "it's");
        EXPECT_EQ(p->GetTypeText(1), QString(c.expected));
    }
    // Without a collation of its own (id 0) and no ancestor, no COLLATE is written;
    // a TYPE OF parameter writes an explicit id 0.
    Module m(Firebird3());
    TIFParameter* p = m.Input("A", ibftInteger);
    // Id 0 gives no collation while there is no ancestor. Setting the ancestor alone, with the id
    // unchanged, turns the answer round.
    p->SetCollateID(0);
    EXPECT_FALSE(p->HasCollation());
    p->SetAncestor("D_NAME");
    EXPECT_TRUE(p->HasCollation());
}

TEST(PsqlObjects, DisplayTypeNamesTheAncestorAndItsType)
{
    CollationHook hook;
    Module m(Firebird3());
    TIFParameter* p = m.Input("A", ibftInteger);
    EXPECT_EQ(p->GetTypeText(0), "INTEGER");
    p->SetAncestor("D_NAME");
    p->SetInheritanceMode(ifimDomainImitation);
    // The type in brackets comes from the domain lookup, VARCHAR(20), and not from the parameter's
    // own INTEGER.
    EXPECT_EQ(p->GetTypeText(0), "D_NAME (VARCHAR(20))");
    // The lookup returns null for this name, so the ancestor is shown alone, with no brackets and
    // without falling back to INTEGER.
    p->SetAncestor("D_MISSING");
    EXPECT_EQ(p->GetTypeText(0), "D_MISSING");
}

TEST(PsqlObjects, SettersRecordAlterationsUnlessUpdating)
{
    Module m(Firebird3());
    TIFParameter* p = m.Input("A", ibftInteger);
    p->ClearModifications(false);
    p->SetPos(1);
    EXPECT_TRUE(p->ModifyList().HasKind(mkAltered));
    p->ClearModifications(false);
    // Position 1 is already held, and false and -1 are what a new parameter starts with. Setting
    // an equal value must record nothing, or merely loading an object would mark it altered.
    p->SetPos(1);
    p->SetNotNull(false);
    p->SetCollateID(-1);
    EXPECT_FALSE(p->IsModified());
    // A variable knows no drop and never counts as new or renamed.
    TIFParameter* v = m.routine->GetVariables()->Add();
    // Giving a name would normally count as a rename, which makes the IsRenamed check below
    // meaningful.
    v->SetName("X");
    EXPECT_FALSE(v->IsNew());
    EXPECT_FALSE(v->IsRenamed());
    EXPECT_FALSE(v->IsDropPending());
}

TEST(PsqlObjects, ValueTextsOfACall)
{
    Module m(Firebird3());
    // Some rows are easy to break. Text already in quotes is taken as it is, a timestamp at
    // midnight loses its time part, and 250 ms is written with four digits as .2500. A blob of
    // subtype 1 is quoted as text while subtype 0 stays bare, and an unknown type gives NULL even
    // with a value of 5.
    struct {
        TIFFieldType type;
        int subType;
        QVariant value;
        const char* expected;
    } cases[] = {
        {ibftInteger, 0, QVariant(), "NULL"},
        {ibftInteger, 0, 42, "42"},
        {ibftDouble, 0, 1.5, "1.5"},
        {ibftVarchar, 0, QString("it's"), "'it''s'"},
        {ibftChar, 0, QString("'abc'"), "'abc'"},
        {ibftDate, 0, QDate(2024, 2, 29), "'2024-02-29'"},
        {ibftTimeStamp, 0, QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7, 250)),
         "'2024-02-29 13:05:07.2500'"},
        {ibftTimeStamp, 0, QDateTime(QDate(2024, 2, 29), QTime(0, 0)), "'2024-02-29'"},
        {ibftTime, 0, QTime(1, 2, 3), "'01:02:03.0000'"},
        {ibftBoolean, 0, 0, "FALSE"},
        {ibftBoolean, 0, true, "TRUE"},
        {ibftBlob, 1, QString("x'y"), "'x''y'"},
        {ibftBlob, 0, QString("123"), "123"},
        {ibftUnknown, 0, 5, "NULL"},
    };
    for (const auto& c : cases) {
        // All rows add to one input list under the same name A. The list accepts the duplicates,
        // so the count afterwards equals the number of rows.
        TIFParameter* p = m.Input("A", c.type);
        p->GetDataType()->SetSubType(c.subType);
        p->SetValue(c.value);
        EXPECT_EQ(p->GetValueText(), QString(c.expected)) << c.expected;
    }
    TIFParameters* inputs = m.routine->Inputs();
    EXPECT_EQ(inputs->Count(), int(std::size(cases)));
    // The joined text keeps list order; this prefix is the first six rows, separated by a comma
    // and a space.
    EXPECT_TRUE(inputs->GetValuesText().startsWith("NULL, 42, 1.5, 'it''s', 'abc', '2024-02-29'"));
}

TEST(PsqlObjects, CursorsAreLeftOutOfCallsAndWrittenAsCursors)
{
    // The other flags are off for both servers, so only the version can account for the different
    // results.
    for (double version : {2.0, 1.5}) {
        Module m(Server(version, false, false, false));
        auto* cursor = qobject_cast<TIFContextVariable*>(m.routine->GetVariables()->Add());
        ASSERT_TRUE(cursor);
        cursor->SetName("C");
        cursor->SetSourceName("C");
        cursor->GetDataType()->SetDataType(ibftUnknown);
        // A cursor keeps its SELECT in the default text, raw and without the word DEFAULT. Writing
        // the cursor puts that text in parentheses after CURSOR FOR.
        cursor->SetDefaultTextDirect("SELECT 1 FROM RDB$DATABASE");
        QString text;
        cursor->GetCreateSQL(text);
        if (version >= 2.0) {
            EXPECT_TRUE(cursor->IsCursor());
            EXPECT_EQ(text, "C CURSOR FOR (\r\nSELECT 1 FROM RDB$DATABASE)");
            // The cursor is skipped entirely, giving an empty text and not NULL. On the 1.5 server
            // the same item is an ordinary variable and takes up a place as NULL.
            EXPECT_EQ(m.routine->GetVariables()->GetValuesText(), "");
        } else {
            // Without the Firebird 2 flag an unknown type is no cursor.
            EXPECT_FALSE(cursor->IsCursor());
            EXPECT_FALSE(text.contains("CURSOR")) << text.toStdString();
            EXPECT_EQ(m.routine->GetVariables()->GetValuesText(), "NULL");
        }
        // The caption is Cursor for both versions, so it must not be used in place of IsCursor.
        EXPECT_EQ(cursor->GetKindCaption(), "Cursor");
    }
}

TEST(PsqlObjects, ParameterCommentStatementsByServer)
{
    // The owner's name O'X needs different quoting by form. In COMMENT ON it is an identifier in
    // double quotes and keeps its apostrophe; in the UPDATE it is a string literal, so the
    // apostrophe is doubled.
    struct {
        double version;
        bool collations, fb3;
        const char* expected;
    } cases[] = {
        {3.0, true, true, "COMMENT ON PROCEDURE PARAMETER \"O'X\".A IS 'it''s';"},
        {2.1, true, false, "COMMENT ON PARAMETER \"O'X\".A IS 'it''s';"},
        {2.0, false, false,
         "UPDATE RDB$PROCEDURE_PARAMETERS SET\r\nRDB$DESCRIPTION = 'it''s'\r\nWHERE "
         "RDB$PROCEDURE_NAME = 'O''X'\r\nAND RDB$PARAMETER_NAME = 'A';"},
    };
    for (const auto& c : cases) {
        Module m(Server(c.version, c.collations, c.fb3, c.fb3));
        m.routine->SetName("O'X");
        TIFParameter* p = m.Input("A", ibftInteger);
        p->SetComment("it's");
        EXPECT_EQ(p->GetDescriptionSQL(false), QString(c.expected));
        // CanComment is false although a statement has just been produced, so the one does not
        // tell whether the other is empty.
        EXPECT_FALSE(p->CanComment());
    }
    Module m(Server(2.0, false, false, false));
    TIFParameter* p = m.Input("A", ibftInteger);
    // Passing true leaves a :VALUE placeholder in the statement in place of the comment's literal
    // text.
    EXPECT_TRUE(p->GetDescriptionSQL(true).contains("RDB$DESCRIPTION = :VALUE"));
    // Variables have no comment statement.
    TIFParameter* v = m.routine->GetVariables()->Add();
    v->SetComment("x");
    EXPECT_TRUE(v->GetDescriptionSQL(false).isEmpty());
}

TEST(PsqlObjects, BodyChangesRecordAnAlterationHeaderChangesDoNot)
{
    Module m(Firebird3());
    TTestRoutine* r = m.routine;
    // A new header marks the source as changed without recording an alteration. The two states are
    // separate and have to be checked separately.
    r->SetText(TIFExecutiveMetaItem::tiHeader, {"(A INTEGER)"});
    EXPECT_FALSE(r->IsModified());
    EXPECT_TRUE(r->SourceChanged());
    r->SetText(TIFExecutiveMetaItem::tiBody, {"BEGIN", "  FOR SELECT A, B FROM T INTO :A, :B DO SUSPEND;", "END"});
    EXPECT_TRUE(r->ModifyList().HasKind(mkAltered));
    r->ClearModifications(false);
    // The same body with a trailing DB_KEY select column is the same body.
    r->SetText(TIFExecutiveMetaItem::tiBody, {"SELECT A, B, RDB$DB_KEY FROM T"});
    r->ClearModifications(false);
    // Dropping the trailing RDB$DB_KEY column records no alteration, yet the new text is still
    // stored, as the next check of the body shows.
    r->SetText(TIFExecutiveMetaItem::tiBody, {"SELECT A, B FROM T"});
    EXPECT_FALSE(r->IsModified());
    EXPECT_EQ(r->GetBody(), QStringList({"SELECT A, B FROM T"}));
    r->SetText(TIFExecutiveMetaItem::tiDeclare, {"AS", "DECLARE VARIABLE X INTEGER;"});
    EXPECT_TRUE(r->ModifyList().HasKind(mkAltered));
    EXPECT_EQ(r->GetDeclare(), QStringList({"AS", "DECLARE VARIABLE X INTEGER;"}));
}

TEST(PsqlObjects, VariablesAreNeverRefreshedFromTheServer)
{
    Module m(Firebird3());
    TIFParameter* v = m.routine->GetVariables()->Add();
    v->SetName("X");
    // Variables exist only in the routine's source, so a refresh has nothing to read them from. If
    // it emptied the list as a first step, X would be lost.
    m.routine->GetVariables()->Refresh();
    m.routine->GetVariables()->RefreshNames();
    ASSERT_EQ(m.routine->GetVariables()->Count(), 1);
    EXPECT_EQ(m.routine->GetVariables()->GetItem(0)->GetName(), "X");
    TRefreshRequest request;
    m.routine->Inputs()->GetRefreshQuery({}, {}, request);
    EXPECT_TRUE(request.SQL.contains("and pp.RDB$PACKAGE_NAME is null "));
    EXPECT_TRUE(request.SQL.endsWith(" order by pp.rdb$parameter_number"));
    // The values are bound as strings, "0" first and then the name of the owning routine.
    EXPECT_EQ(request.Params, QVariantList({QString("0"), QString("P")}));
}

TEST(PsqlObjects, AnalysisDerivesVariablesAndSuspend)
{
    CollationHook hook;
    Module m(Firebird3());
    TTestRoutine* r = m.routine;
    TIFParameter* a = m.Input("A", ibftInteger);
    (void)a;
    TIFParameter* out = r->Outputs()->Add();
    out->SetName("R");
    out->GetDataType()->SetDataType(ibftInteger);
    // Each declaration takes a different path: a default given with =, a domain type, a charset
    // with a collation, a cursor and a boolean. The lookups for D_NAME and PXW_CYRL are answered
    // by the hook.
    r->SetText(TIFExecutiveMetaItem::tiDeclare,
               {"AS", "DECLARE VARIABLE X INTEGER = 5;", "DECLARE VARIABLE N TYPE OF D_NAME;",
                "DECLARE VARIABLE S VARCHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL;",
                "DECLARE C CURSOR FOR (SELECT 1 FROM RDB$DATABASE);",
                "DECLARE VARIABLE B BOOLEAN;"});
    // The body uses an input, an output and a local variable. Its SUSPEND is what GetHasSuspending
    // reports below.
    r->SetText(TIFExecutiveMetaItem::tiBody, {"BEGIN", "  R = :A + :X;", "  SUSPEND;", "END"});
    r->Analyze();
    EXPECT_EQ(r->GetErroneous(), ekGood) << r->PrecompilerError().ErrorText.toStdString();
    EXPECT_TRUE(r->IsSourceValid());
    EXPECT_TRUE(r->GetHasSuspending());
    TIFParameters* vars = r->GetVariables();
    // Stops the test on a wrong count, because the checks that follow index the items directly.
    ASSERT_EQ(vars->Count(), 5);
    // BOOLEAN, whatever code the checker gives it, is a boolean.
    EXPECT_EQ(vars->GetItem(4)->GetDataType()->DataType(), ibftBoolean);
    EXPECT_EQ(vars->GetItem(0)->GetName(), "X");
    EXPECT_EQ(vars->GetItem(0)->GetDataType()->DataType(), ibftInteger);
    // Only the value is kept from "= 5". The sign itself is lost, which is why the rebuilt
    // declaration says DEFAULT 5.
    EXPECT_EQ(vars->GetItem(0)->GetDefaultValue(), "5");
    EXPECT_EQ(vars->GetItem(1)->GetInheritanceMode(), ifimDomainImitation);
    EXPECT_EQ(vars->GetItem(1)->GetAncestor(), "D_NAME");
    EXPECT_EQ(vars->GetItem(1)->GetDataType()->DataType(), ibftVarchar);
    // The name PXW_CYRL was turned into id 1 through the CollationId lookup.
    EXPECT_EQ(vars->GetItem(2)->GetCollateID(), 1);
    EXPECT_TRUE(vars->GetItem(3)->IsCursor());
    // Filling the list from the source is not a user's change, so it must not count as a
    // modification of the parameters.
    EXPECT_FALSE(vars->IsParametersModified());
    // The declarations rebuilt from the variables read as written.
    r->RebuildDeclarations();
    EXPECT_EQ(r->GetDeclare().join("|").toStdString(),
              QStringList({"AS", "DECLARE VARIABLE X INTEGER DEFAULT 5;",
                           "DECLARE VARIABLE N TYPE OF D_NAME;",
                           "DECLARE VARIABLE S VARCHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL;",
                           "DECLARE VARIABLE C CURSOR FOR (\r\nSELECT 1 FROM RDB$DATABASE);",
                           "DECLARE VARIABLE B BOOLEAN;"}).join("|").toStdString());
}

TEST(PsqlObjects, AnUnchangedTextIsNotCheckedAgain)
{
    Module m(Firebird3());
    TTestRoutine* r = m.routine;
    r->SetText(TIFExecutiveMetaItem::tiDeclare, {"AS", "DECLARE VARIABLE X INTEGER;"});
    r->SetText(TIFExecutiveMetaItem::tiBody, {"BEGIN", "  X = 1;", "END"});
    r->Analyze();
    // The address of the parser context serves as the mark of a check: the same pointer means the
    // earlier result was reused, another one means the text was checked again.
    const TIbSqlParserCtx* first = r->AnalysisContext();
    ASSERT_NE(first, nullptr);
    // The same text again: the same check, the variables derived from it anew.
    r->GetVariables()->Clear();
    r->Analyze();
    EXPECT_EQ(r->AnalysisContext(), first);
    ASSERT_EQ(r->GetVariables()->Count(), 1);
    EXPECT_EQ(r->GetVariables()->GetItem(0)->GetName(), "X");
    EXPECT_FALSE(r->GetHasSuspending());
    // A changed text is checked.
    r->SetText(TIFExecutiveMetaItem::tiDeclare, {"AS", "DECLARE VARIABLE X INTEGER;", "DECLARE VARIABLE Y INTEGER;"});
    // The new body adds SUSPEND and the new declarations add Y, so both the flag and the count
    // must move away from the results of the first check.
    r->SetText(TIFExecutiveMetaItem::tiBody, {"BEGIN", "  X = 1;", "  SUSPEND;", "END"});
    r->Analyze();
    EXPECT_NE(r->AnalysisContext(), first);
    EXPECT_EQ(r->GetVariables()->Count(), 2);
    EXPECT_TRUE(r->GetHasSuspending());
    EXPECT_EQ(r->GetErroneous(), ekGood);
}

TEST(PsqlObjects, FailedAnalysisKeepsVariablesAndMarksReadRoutinesBad)
{
    Module m(Firebird3());
    TTestRoutine* r = m.routine;
    r->SetText(TIFExecutiveMetaItem::tiDeclare, {"AS", "DECLARE VARIABLE X INTEGER;"});
    r->SetText(TIFExecutiveMetaItem::tiBody, {"BEGIN", "  X = 1;", "END"});
    r->Analyze();
    ASSERT_EQ(r->GetErroneous(), ekGood);
    ASSERT_EQ(r->GetVariables()->Count(), 1);
    // The missing semicolon after X = 1 makes the check fail.
    r->SetText(TIFExecutiveMetaItem::tiBody, {"BEGIN", "  X = 1", "  Y = 2;", "END"});
    r->Analyze();
    // Parameter lists never read from the server: the object stays good.
    EXPECT_EQ(r->GetErroneous(), ekGood);
    EXPECT_FALSE(r->PrecompilerError().ErrorText.isEmpty());
    EXPECT_GT(r->PrecompilerError().Line, 1);
    // The one variable left is X from the last good analysis. A failed check must not clear the
    // list while the user is in the middle of an edit.
    EXPECT_EQ(r->GetVariables()->Count(), 1);
    // Marks both parameter lists as read from the server. From here on a failed check counts
    // against the routine and makes it ekBad.
    r->Inputs()->SetRefreshed(true);
    r->Outputs()->SetRefreshed(true);
    // The text is the same as before, so the verdict has to be worked out again on each call and
    // not remembered along with the earlier check.
    r->Analyze();
    EXPECT_EQ(r->GetErroneous(), ekBad);
    EXPECT_FALSE(r->IsSourceValid());
    EXPECT_EQ(r->GetVariables()->Count(), 1);
}

TEST(PsqlObjects, CopyingAModuleCopiesTextsVariablesAndState)
{
    Module m(Firebird3());
    TTestRoutine* r = m.routine;
    r->SetText(TIFExecutiveMetaItem::tiDeclare, {"AS", "DECLARE VARIABLE X INTEGER;"});
    r->SetText(TIFExecutiveMetaItem::tiBody, {"BEGIN", "  SUSPEND;", "END"});
    r->Analyze();
    // Declared after the module, this collection is destroyed before the database it points to.
    TTestRoutines other(m.db.get());
    TTestRoutine* copy = other.Add();
    // Analyze is never called on the copy, so its variables and its suspending flag can only have
    // come through Assign.
    copy->Assign(r);
    EXPECT_EQ(copy->GetBody(), r->GetBody());
    EXPECT_EQ(copy->GetDeclare(), r->GetDeclare());
    EXPECT_EQ(copy->GetErroneous(), ekGood);
    EXPECT_TRUE(copy->GetHasSuspending());
    ASSERT_EQ(copy->GetVariables()->Count(), 1);
    EXPECT_EQ(copy->GetVariables()->GetItem(0)->GetName(), "X");
}

TEST(PsqlObjects, DependenceFlagsFromTheAnalysedSource)
{
    Module m(Firebird3());
    TTestRoutine* r = m.routine;
    TIFParameter* out = r->Outputs()->Add();
    out->SetName("R");
    out->GetDataType()->SetDataType(ibftInteger);
    r->SetText(TIFExecutiveMetaItem::tiDeclare, {"AS"});
    r->SetText(TIFExecutiveMetaItem::tiBody,
               {"BEGIN", "  EXECUTE PROCEDURE P_OTHER;", "  SELECT COUNT(*) FROM T_USED INTO :R;",
                "  SUSPEND;", "END"});
    TIFDependence dependence;
    // No Analyze call comes first, so FillDependenceFlags has to see to the analysis itself. Bit
    // 16 is set for the routine named in EXECUTE PROCEDURE and stays clear for the table that is
    // only selected from.
    r->FillDependenceFlags(dependence, "P_OTHER");
    EXPECT_EQ(dependence.UsageFlags & 16, 16);
    r->FillDependenceFlags(dependence, "T_USED");
    EXPECT_NE(dependence.UsageFlags, 0);
    EXPECT_EQ(dependence.UsageFlags & 16, 0);
    // The same object is passed again with flags left from T_USED. They must be overwritten with
    // 0, not merged with the old ones.
    r->FillDependenceFlags(dependence, "T_NONE");
    EXPECT_EQ(dependence.UsageFlags, 0);
}

TEST(PsqlObjects, TheDatabaseDomainsGiveTheInheritedType)
{
    // No lookup hook is installed here, so the type has to be found through the database's own
    // domain collection.
    Module m(Firebird3());
    auto* domains = qobject_cast<TIFDomains*>(m.db->GetObjectCollection(ifobDomain));
    ASSERT_TRUE(domains);
    TIFDomain* d = domains->Add();
    d->SetName("D_CODE");
    d->GetDataType()->SetDataType(ibftChar);
    d->GetDataType()->SetSize(7);
    d->GetDataType()->SetCharacterLen(7);
    // The parameter's own type is INTEGER, so a CHAR(7) in the display text can only come from the
    // domain.
    TIFParameter* p = m.Input("A", ibftInteger);
    p->SetAncestor("D_CODE");
    p->SetInheritanceMode(ifimDomainImitation);
    // Known by name only: no type to show yet.
    EXPECT_EQ(p->GetTypeText(0).toStdString(), "D_CODE");
    // The domain's type was already filled in above, but it is used only once the domain is marked
    // as read. The parameter itself is not touched between the two checks, so its text is worked
    // out anew on each call.
    d->SetRefreshed(true);
    EXPECT_EQ(p->GetTypeText(0).toStdString(), "D_CODE (CHAR(7))");
}
