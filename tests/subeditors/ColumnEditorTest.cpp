// The column editor without a server: the control rules, the bounds texts and the
// dimension dialog, the COMPUTED BY wrapping, the primary-key change, the autoincrement
// names and texts, and the window in tab mode over an offline table.
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBTables.h"
#include "servers/IFEditorHelpers.h"
#include "settings/IBOptions.h"
#include "settings/Templates.h"
#include "sqleditor/EditFm.h"
#include "subeditors/AddColumnF.h"
#include "subeditors/AddColumnRules.h"
#include "subeditors/DimensionEditF.h"
#include "subeditors/FieldDefValueFm.h"
#include "subeditors/SubEditorDialogs.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace harlock;

namespace {

// Describes a new column on a Firebird 3 server. Members not set here keep the defaults of
// TColumnStateInput, so each case below changes only what it is about.
TColumnStateInput Standard(TIFFieldType type, int scale = 0)
{
    TColumnStateInput in;
    in.BasedOn = cboStandard;
    in.StandardType = type;
    in.Scale = scale;
    in.Server.Firebird3 = true;
    in.Server.Firebird25 = true;
    return in;
}

// Takes and returns a copy, so it can be wrapped around Standard. The three flags belong together:
// a column being edited is not new and is already in the table.
TColumnStateInput Existing(TColumnStateInput in)
{
    in.Editing = true;
    in.NewColumnFlag = false;
    in.ColumnExists = true;
    return in;
}

} // namespace

TEST(ColumnControlRules, TypesChoicesLocksAndServers)
{
    struct Case {
        const char* name;
        TColumnStateInput in;
        std::function<void(const TColumnControlStates&)> check;
    };
    // Replaces the whole server part and so turns off both Firebird flags that Standard sets. It
    // goes outermost, around a finished input.
    auto interBase5 = [](TColumnStateInput in) {
        in.Server = {false, false, 15};
        return in;
    };
    // Each case pairs an input with the states that matter to it; states that are not named are
    // left unchecked. Inputs that need more than the two helpers are built by a lambda called on
    // the spot.
    const Case cases[] = {
        {"new INTEGER: identity, autoincrement, array, key, check",
         Standard(ibftInteger),
         [](const TColumnControlStates& s) {
             EXPECT_TRUE(s.IdentityEnabled);
             EXPECT_TRUE(s.AutoincEnabled);
             EXPECT_TRUE(s.ArrayPage);
             EXPECT_TRUE(s.ArrayGridEnabled);
             EXPECT_TRUE(s.PrimKeyEnabled);
             EXPECT_TRUE(s.CheckPage);
             EXPECT_FALSE(s.LenEnabled);
             EXPECT_FALSE(s.CharSetEnabled);
             EXPECT_TRUE(s.UseDefaultEnabled);
             EXPECT_FALSE(s.Locked);
         }},
        {"NUMERIC with scale 2: no identity, autoincrement yes",
         Standard(ibftNumeric, 2),
         [](const TColumnControlStates& s) {
             // Identity is for whole numbers, so a scale of 2 rules it out while the same type
             // with scale 0 has it. Autoincrement through a trigger is open to both.
             EXPECT_FALSE(s.IdentityEnabled);
             EXPECT_TRUE(s.AutoincEnabled);
             EXPECT_TRUE(s.LenEnabled);
             EXPECT_TRUE(s.ScaleEnabled);
         }},
        {"NUMERIC with scale 0: identity", Standard(ibftNumeric, 0),
         [](const TColumnControlStates& s) { EXPECT_TRUE(s.IdentityEnabled); }},
        {"DOUBLE: autoincrement, no identity", Standard(ibftDouble),
         [](const TColumnControlStates& s) {
             EXPECT_TRUE(s.AutoincEnabled);
             EXPECT_FALSE(s.IdentityEnabled);
         }},
        {"VARCHAR: length, charset, collation; no autoincrement or identity",
         Standard(ibftVarchar),
         [](const TColumnControlStates& s) {
             EXPECT_TRUE(s.LenEnabled);
             EXPECT_FALSE(s.ScaleEnabled);
             EXPECT_TRUE(s.CharSetEnabled);
             EXPECT_TRUE(s.CollateEnabled);
             EXPECT_TRUE(s.FieldCharsetEnabled);
             EXPECT_FALSE(s.AutoincEnabled);
             EXPECT_FALSE(s.IdentityEnabled);
         }},
        {"BLOB sub-type 0: no array, key, default or charset", Standard(ibftBlob, 0),
         [](const TColumnControlStates& s) {
             // For a BLOB the scale argument carries the sub-type. The length and scale boxes stay
             // enabled because they hold segment size and sub-type.
             EXPECT_FALSE(s.ArrayPage);
             EXPECT_FALSE(s.PrimKeyEnabled);
             EXPECT_FALSE(s.UseDefaultEnabled);
             EXPECT_FALSE(s.CharSetEnabled);
             EXPECT_FALSE(s.CollateEnabled);
             EXPECT_TRUE(s.LenEnabled);
             EXPECT_TRUE(s.ScaleEnabled);
         }},
        {"BLOB sub-type 1: a charset and a default", Standard(ibftBlob, 1),
         [](const TColumnControlStates& s) {
             // Sub-type 1 is text in Firebird, so a character set and a default make sense, in
             // contrast to sub-type 0. The collation stays closed even here.
             EXPECT_TRUE(s.CharSetEnabled);
             EXPECT_FALSE(s.CollateEnabled);
             EXPECT_TRUE(s.UseDefaultEnabled);
         }},
        {"BOOLEAN has no Array page", Standard(ibftBoolean),
         [](const TColumnControlStates& s) { EXPECT_FALSE(s.ArrayPage); }},
        {"existing CHAR on Firebird 3: charset and collation locked, no check, no array",
         Existing(Standard(ibftChar)),
         [](const TColumnControlStates& s) {
             // Locked does not mean that everything is closed: the length stays enabled, since a
             // CHAR may still grow. A stored column cannot be turned into a computed one, so that
             // choice is not offered.
             EXPECT_TRUE(s.Locked);
             EXPECT_FALSE(s.CharSetEnabled);
             EXPECT_FALSE(s.CollateEnabled);
             EXPECT_FALSE(s.FieldCharsetEnabled);
             EXPECT_TRUE(s.LenEnabled);
             EXPECT_FALSE(s.CheckPage);
             EXPECT_FALSE(s.ArrayPage);
             EXPECT_FALSE(s.IdentityEnabled);
             EXPECT_FALSE(s.ComputedChoiceOffered);
         }},
        {"existing CHAR before Firebird 3: charset stays editable",
         interBase5(Existing(Standard(ibftChar))),
         [](const TColumnControlStates& s) {
             // Differs from the case before only in the server, which shows that the lock on
             // character set and collation depends on it.
             EXPECT_TRUE(s.CharSetEnabled);
             EXPECT_TRUE(s.CollateEnabled);
         }},
        {"existing array column: its rows read-only",
         [] {
             // The page is shown so that the stored bounds can be read, but the grid is closed.
             // The two rows do not count as editable, although ArrayRows is 2.
             TColumnStateInput in = Existing(Standard(ibftInteger));
             in.HadDimensions = true;
             in.ArrayRows = 2;
             return in;
         }(),
         [](const TColumnControlStates& s) {
             EXPECT_TRUE(s.ArrayPage);
             EXPECT_FALSE(s.ArrayGridEnabled);
             EXPECT_FALSE(s.EditableArrayRows);
         }},
        {"array rows of a new column: no key, no default, no identity, no autoincrement",
         [] {
             // One row is enough to make the new column an array, and this alone closes the key,
             // the default, identity and autoincrement, which a plain INTEGER has.
             TColumnStateInput in = Standard(ibftInteger);
             in.ArrayRows = 1;
             return in;
         }(),
         [](const TColumnControlStates& s) {
             EXPECT_TRUE(s.EditableArrayRows);
             EXPECT_FALSE(s.PrimKeyEnabled);
             EXPECT_FALSE(s.UseDefaultEnabled);
             EXPECT_FALSE(s.IdentityEnabled);
             EXPECT_FALSE(s.AutoincEnabled);
         }},
        {"identity checked: the default is off",
         [] {
             // The tick on identity closes the default and opens the restart value.
             TColumnStateInput in = Standard(ibftInt64);
             in.IdentityChecked = true;
             return in;
         }(),
         [](const TColumnControlStates& s) {
             EXPECT_FALSE(s.UseDefaultEnabled);
             EXPECT_TRUE(s.RestartWithEnabled);
         }},
        {"identity needs Firebird 3", interBase5(Standard(ibftInteger)),
         [](const TColumnControlStates& s) { EXPECT_FALSE(s.IdentityEnabled); }},
        {"computed: no default panel, no key, NOT NULL off, no check",
         [] {
             // The key is ticked on purpose: being computed must win over it. The key is cleared,
             // and NOT NULL is cleared as well and not forced, as a ticked key would otherwise do.
             TColumnStateInput in = Standard(ibftInteger);
             in.BasedOn = cboComputed;
             in.PrimaryKeyChecked = true;
             return in;
         }(),
         [](const TColumnControlStates& s) {
             EXPECT_FALSE(s.DefaultPanelVisible);
             EXPECT_TRUE(s.NotNullCleared);
             EXPECT_FALSE(s.NotNullEnabled);
             EXPECT_FALSE(s.NotNullForced);
             EXPECT_TRUE(s.PrimKeyCleared);
             EXPECT_FALSE(s.PrimKeyEnabled);
             EXPECT_FALSE(s.CheckPage);
             EXPECT_FALSE(s.ArrayPage);
             EXPECT_FALSE(s.AutoincEnabled);
             EXPECT_FALSE(s.ComputedReadOnly);
         }},
        {"existing computed column before Firebird 2.5: read-only, choice fixed",
         [] {
             // The server is replaced after Existing, which leaves it alone. The choice is offered
             // because the column is already computed, yet it can be neither changed nor edited on
             // such a server.
             TColumnStateInput in = Existing(Standard(ibftInteger));
             in.BasedOn = cboComputed;
             in.Server = {false, false, 18};
             return in;
         }(),
         [](const TColumnControlStates& s) {
             EXPECT_TRUE(s.ComputedReadOnly);
             EXPECT_FALSE(s.BasedOnEnabled);
             EXPECT_TRUE(s.ComputedChoiceOffered);
         }},
        {"domain of VARCHAR: collation and edit",
         [] {
             // StandardType stays INTEGER in the input but does not count once a domain is chosen.
             // The current type is the domain's VARCHAR, and so autoincrement, which INTEGER would
             // allow, is closed.
             TColumnStateInput in = Standard(ibftInteger);
             in.BasedOn = cboDomain;
             in.DomainSelected = true;
             in.DomainType = ibftVarchar;
             return in;
         }(),
         [](const TColumnControlStates& s) {
             EXPECT_EQ(s.CurrentType, ibftVarchar);
             EXPECT_TRUE(s.EditDomainEnabled);
             EXPECT_TRUE(s.DomCollateEnabled);
             EXPECT_FALSE(s.AutoincEnabled);
             EXPECT_FALSE(s.ArrayPage);
             EXPECT_TRUE(s.CheckPage);
         }},
        {"system domain: no type, not editable",
         [] {
             // The domain's INTEGER is passed in and still ignored: a system domain gives an
             // unknown type, and everything that needs a type, such as identity, closes with it.
             TColumnStateInput in = Standard(ibftInteger);
             in.BasedOn = cboDomain;
             in.DomainSelected = true;
             in.SystemDomain = true;
             in.DomainType = ibftInteger;
             return in;
         }(),
         [](const TColumnControlStates& s) {
             EXPECT_EQ(s.CurrentType, ibftUnknown);
             EXPECT_FALSE(s.EditDomainEnabled);
             EXPECT_FALSE(s.IdentityEnabled);
         }},
        {"key checked forces NOT NULL",
         [] {
             // Forced and enabled are separate states: NOT NULL is ticked by the key and cannot be
             // unticked while the key stays.
             TColumnStateInput in = Standard(ibftInteger);
             in.PrimaryKeyChecked = true;
             return in;
         }(),
         [](const TColumnControlStates& s) {
             EXPECT_TRUE(s.NotNullForced);
             EXPECT_FALSE(s.NotNullEnabled);
         }},
        {"table with an existing key: no key for another column",
         [] {
             // A stored key is not extended by another column, so the box is closed as soon as the
             // table has one.
             TColumnStateInput in = Standard(ibftInteger);
             in.TableHasPrimaryKey = true;
             return in;
         }(),
         [](const TColumnControlStates& s) { EXPECT_FALSE(s.PrimKeyEnabled); }},
        {"the key's own column keeps its box",
         [] {
             // What decides is the name the column was loaded with, so the box stays open and the
             // column can be taken out of its key.
             TColumnStateInput in = Existing(Standard(ibftInteger));
             in.TableHasPrimaryKey = true;
             in.LoadedNameInKey = true;
             return in;
         }(),
         [](const TColumnControlStates& s) { EXPECT_TRUE(s.PrimKeyEnabled); }},
        {"a new table's key takes more columns",
         [] {
             // The key of a table that is not created yet is still being put together, so a
             // further column may join it.
             TColumnStateInput in = Standard(ibftInteger);
             in.TableHasPrimaryKey = true;
             in.TableIsNew = true;
             return in;
         }(),
         [](const TColumnControlStates& s) { EXPECT_TRUE(s.PrimKeyEnabled); }},
        {"unchecked autoincrement of an existing one: the Disable page",
         [] {
             // AutoincChecked stays false while a generator and a trigger exist, which is what
             // unticking the box looks like. Only objects that exist can be dropped, so the box
             // for the procedure is closed.
             TColumnStateInput in = Existing(Standard(ibftInteger));
             in.HasGenerator = in.HasTrigger = true;
             return in;
         }(),
         [](const TColumnControlStates& s) {
             EXPECT_TRUE(s.DisablePage);
             EXPECT_TRUE(s.AutoincPages);
             EXPECT_FALSE(s.AutoincControlsEnabled);
             EXPECT_TRUE(s.DropGenEnabled);
             EXPECT_TRUE(s.DropTrigEnabled);
             EXPECT_FALSE(s.DropProcEnabled);
         }},
        {"checked autoincrement: its pages, no Disable",
         [] {
             // The pages show in both this case and the one before, but here their controls are
             // open. The procedure's text stays closed because the input does not ask for a
             // procedure.
             TColumnStateInput in = Standard(ibftInt64);
             in.AutoincChecked = true;
             return in;
         }(),
         [](const TColumnControlStates& s) {
             EXPECT_TRUE(s.AutoincPages);
             EXPECT_TRUE(s.AutoincControlsEnabled);
             EXPECT_FALSE(s.DisablePage);
             EXPECT_FALSE(s.ProcedureTextEditable);
         }},
        {"existing identity column: no autoincrement",
         [] {
             // The tick on identity of a stored column closes autoincrement; for a new column the
             // two boxes only push each other out.
             TColumnStateInput in = Existing(Standard(ibftInteger));
             in.IdentityChecked = true;
             return in;
         }(),
         [](const TColumnControlStates& s) { EXPECT_FALSE(s.AutoincEnabled); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The states are computed from the input alone, so no window, model or server is needed
        // here.
        c.check(ComputeColumnControlStates(c.in));
    }
}

TEST(ColumnControlRules, TypeRangesAndStoredPrecision)
{
    struct Case {
        TIFFieldType type;
        int maxPrecision;
        int lenMin, lenMax, scaleMin, scaleMax, len, scale;
    };
    // The maximum precision bounds both length and scale of NUMERIC and DECIMAL, which is why
    // DECIMAL with 15 ends at 15. VARCHAR and BLOB have fixed limits that do not follow it.
    const Case cases[] = {
        {ibftVarchar, 18, 1, 100000, 0, 0, 20, 0},
        {ibftBlob, 18, 1, 65535, -10000, 6, 80, 0},
        {ibftNumeric, 18, 1, 18, 0, 18, 12, 2},
        {ibftDecimal, 15, 1, 15, 0, 15, 12, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(DataTypeName(c.type).toStdString());
        const TColumnTypeRanges r = ColumnTypeRanges(c.type, c.maxPrecision);
        EXPECT_EQ(r.LenMin, c.lenMin);
        EXPECT_EQ(r.LenMax, c.lenMax);
        EXPECT_EQ(r.ScaleMin, c.scaleMin);
        EXPECT_EQ(r.ScaleMax, c.scaleMax);
        EXPECT_EQ(r.InitialLen, c.len);
        EXPECT_EQ(r.InitialScale, c.scale);
    }
    // For a type without a length both flags are false and the other members are not compared.
    const TColumnTypeRanges other = ColumnTypeRanges(ibftInteger, 18);
    EXPECT_FALSE(other.ChangesLenRange);
    EXPECT_FALSE(other.ChangesLenCaption);
    // Size 8 gives 18 only with 3 and false; changing either of them gives 15. Sizes 4 and 2 give
    // 9 and 4 with the same arguments.
    EXPECT_EQ(ColumnPrecisionOfSize(8, 3, false), 18);
    EXPECT_EQ(ColumnPrecisionOfSize(8, 1, false), 15);
    EXPECT_EQ(ColumnPrecisionOfSize(8, 3, true), 15);
    EXPECT_EQ(ColumnPrecisionOfSize(4, 3, false), 9);
    EXPECT_EQ(ColumnPrecisionOfSize(2, 3, false), 4);
}

TEST(ColumnDimensions, ParseFormatAndTheDialogsCheck)
{
    struct Parse {
        const char* text;
        QList<TColumnDimension> rows;
    };
    // A lone number is the upper bound and the lower one becomes 1. Reading stops at the first bad
    // part: in "[1:3,x:4,2:6]" the pair 1:3 is kept and the valid 2:6 after the error is lost. A
    // negative bound or an upper bound below the lower one counts as bad.
    const Parse parses[] = {
        {"[1:10,0:5]", {{1, 10}, {0, 5}}},
        {"[5]", {{1, 5}}},
        {"[-1:5]", {}},
        {"[1:3,x:4,2:6]", {{1, 3}}},
        {"[2:0]", {}},
        {"", {}},
    };
    for (const Parse& p : parses)
        EXPECT_EQ(ParseColumnDimensions(QString::fromLatin1(p.text)), p.rows) << p.text;
    // Both bounds are written out, so "[5]" would come back as "[1:5]". No rows give an empty
    // string and not a pair of brackets.
    EXPECT_EQ(FormatColumnDimensions({{1, 3}, {2, 4}}), QStringLiteral("[1:3,2:4]"));
    EXPECT_EQ(FormatColumnDimensions({}), QString());

    struct Bounds {
        const char* lower;
        const char* upper;
        const char* message;
    };
    // An empty message means the bounds are accepted. Text that is empty, not a number or negative
    // is quoted in the message, while two valid numbers in the wrong order give the range message.
    // Equal bounds are refused too, so 1:1 fails and 0:5 passes.
    const Bounds bounds[] = {
        {"1", "1", "Illegal array dimension range"},
        {"0", "5", ""},
        {"", "5", "Invalid bound value: ''"},
        {"abc", "5", "Invalid bound value: 'abc'"},
        {"-1", "5", "Invalid bound value: '-1'"},
        {"1", "-3", "Invalid bound value: '-3'"},
        {"6", "5", "Illegal array dimension range"},
    };
    for (const Bounds& b : bounds)
        EXPECT_EQ(CheckDimensionBounds(QString::fromLatin1(b.lower), QString::fromLatin1(b.upper)),
                  QString::fromLatin1(b.message))
            << b.lower << ":" << b.upper;
}

TEST(ColumnDimensions, TheDialogStaysOpenOnBadBoundsAndCancelsQuietly)
{
    QStringList shown;
    // The hook holds a reference to the local list, so it is emptied at the end of the test. It
    // also stands in for a message box that would block.
    TfmDimensionEdit::ErrorHook() = [&](const QString& text) { shown << text; };
    std::unique_ptr<TfmDimensionEdit> form(CreateForm<TfmDimensionEdit>());
    int lower = 1;
    int upper = 2;
    // A delay of 0 lets the lambda run once Execute has entered its event loop. With the form as
    // context the call is dropped if the form goes first.
    QTimer::singleShot(0, form.get(), [&] {
        form->edLBound->setText(QStringLiteral("-1"));
        // A bad bound is reported and done returns without closing, so the same window can be
        // corrected and accepted.
        form->done(QDialog::Accepted);
        EXPECT_TRUE(form->isVisible());
        form->edLBound->setText(QStringLiteral("0"));
        form->edUBound->setText(QStringLiteral("5"));
        form->done(QDialog::Accepted);
    });
    // The bounds are passed by reference and written back on OK: 1 and 2 go in, 0 and 5 come out.
    EXPECT_TRUE(form->Execute(lower, upper));
    EXPECT_EQ(shown, QStringList({"Invalid bound value: '-1'"}));
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 5);
    shown.clear();
    // 9 would be refused against the upper bound 5, but Cancel checks nothing, reports nothing and
    // leaves lower at 0.
    QTimer::singleShot(0, form.get(), [&] {
        form->edLBound->setText(QStringLiteral("9"));
        form->done(QDialog::Rejected);
    });
    EXPECT_FALSE(form->Execute(lower, upper));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(lower, 0);
    TfmDimensionEdit::ErrorHook() = nullptr;
}

TEST(ColumnComputedSource, ASelectGetsDoubleParentheses)
{
    // An ordinary expression gets one pair of parentheses, on lines of their own with CR LF.
    EXPECT_EQ(WrapComputedSource(QStringLiteral("A * 2")), QStringLiteral("(\r\nA * 2\r\n)"));
    // COMPUTED BY needs its own parentheses and a subquery used as a value needs another pair. The
    // leading comments are dropped, so the select behind them is recognised.
    EXPECT_EQ(WrapComputedSource(QStringLiteral("-- note\r\n/* more */ select max(ID) from T")),
              QStringLiteral("((\r\nselect max(ID) from T\r\n))"));
    // Comments of both kinds and the blanks between them are skipped in turn until the first real
    // character.
    EXPECT_EQ(WithoutLeadingComments(QStringLiteral("  /* a */ -- b\nX")), QStringLiteral("X"));
}

namespace {

// Builds a model that looks as if it had been read from a Firebird 3 server: table T with the
// INTEGER columns A and B, and no pending changes. A test can therefore put down each modification
// it finds to the editor.
class OfflineTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        db->SetAlias("Offline");
        // Without a connection nothing can be asked of a server, so the dialect, the identity and
        // the supported features are stated by hand.
        db->SetOffline(true);
        db->SetOfflineSQLDialect(3);
        db->SetServerIdentity(skFirebird, 3.0);
        db->SetIsArgOfColumnSupported(true);
        db->SetIsParamOfColumnSupported(true);
        db->SetIsParamDefaultSupported(true);
        table = db->GetTables()->Add();
        // While mstRefreshing is set, values are put in as loaded data and not as a user's
        // changes. The flag is taken off again so that later edits do count.
        table->SetStateFlag(mstRefreshing, true);
        table->SetName("T");
        table->SetStateFlag(mstRefreshing, false);
        int position = 0;
        for (const char* name : {"A", "B"}) {
            TIFField* field = table->GetFields()->Add();
            field->SetStandaloneDatabase(db.get());
            field->SetStandaloneOwnerName("T");
            field->SetStateFlag(mstRefreshing, true);
            field->SetName(name);
            field->FieldType()->SetDataType(ibftInteger);
            field->SetPos(position++);
            field->SetStateFlag(mstRefreshing, false);
        }
        db->ClearModifications(false);
        // Offline, every list counts as read.
        db->SetRefreshedAll(true);
        // The editor reports refusals through these hooks; collecting them keeps a message box
        // from blocking and lets a test compare the exact text.
        SubEditorDialogs().Error = [this](const QString& text) { errors << text; };
        SubEditorDialogs().DatabaseError = [this](const std::exception& e, const QString&) {
            errors << QString::fromUtf8(e.what());
        };
        CreateAppSettings();
        // The generator, trigger and procedure names come from these templates, so the defaults
        // are restored before a form asks for them.
        qobject_cast<TTableSubItemTemplates*>(
            GetAppSettings()->GetObjTemplates()->GetTableTemplates()->GetSubItems())
            ->AutoInc.SetDefaults();
    }
    void TearDown() override
    {
        // The hooks point at this fixture and have to be gone before it is.
        SubEditorDialogs() = {};
        FreeAppSettings();
    }
    // Adds a key as if it had been loaded. The marks are cleared at the end, because
    // PrimaryKeyChanges tells an untouched key from a changed one by them.
    void AddKey(const QStringList& columns)
    {
        TIFConstraint* key = table->GetConstraints()->AddConstraint(ibctPrimary);
        key->SetStandaloneDatabase(db.get());
        key->SetStandaloneOwnerName("T");
        key->SetStateFlag(mstRefreshing, true);
        key->SetName("PK_T");
        qobject_cast<TIFKey*>(key)->SetKeyFields(columns);
        key->SetStateFlag(mstRefreshing, false);
        key->ClearModifications(false);
    }
    std::unique_ptr<TfmAddColumn> Form()
    {
        std::unique_ptr<TfmAddColumn> form(CreateForm<TfmAddColumn>());
        // The form finds its table by this name, so it is set before PrepareNewObject or
        // PrepareEditObject is called.
        form->OwnerName = QStringLiteral("T");
        return form;
    }
    std::unique_ptr<TIFDatabase> db;
    // Owned by the table list of db, so it is not deleted here and must not be used after db has
    // gone.
    TIFTable* table = nullptr;
    QStringList errors;
};

} // namespace

TEST_F(OfflineTable, PrimaryKeyChanges)
{
    struct Case {
        const char* name;
        QStringList keyBefore; // empty: no key
        const char* newName;
        const char* loadedName;
        bool checked;
        QStringList keyAfter; // empty: no key
        bool keyModified;
    };
    // The key is searched by the loaded name, which is empty for a new column. In the rename case
    // the field list still reads A and the key carries no mark: the new name is not written into
    // it here.
    const Case cases[] = {
        {"no key, checked: a new one-column key", {}, "A", "", true, {"A"}, true},
        {"no key, unchecked: nothing", {}, "A", "", false, {}, false},
        {"the only key column unchecked: the key goes", {"A"}, "A", "A", false, {}, false},
        {"the only key column renamed: the key follows", {"A"}, "A2", "A", true, {"A"}, false},
        {"the only key column kept", {"A"}, "A", "A", true, {"A"}, false},
        {"a second column joins", {"A"}, "B", "B", true, {"A", "B"}, true},
        {"a key column leaves a two-column key", {"A", "B"}, "B", "B", false, {"A"}, true},
        {"another column unchecked: nothing", {"A"}, "B", "B", false, {"A"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one table, so what the case before left is removed first. Deleting a key
        // also takes it out of the table, which is what ends the loop.
        while (TIFPrimary* key = table->GetPrimaryKey())
            delete key;
        if (!c.keyBefore.isEmpty())
            AddKey(c.keyBefore);
        UpdateColumnPrimaryKey(table, QString::fromLatin1(c.newName), QString::fromLatin1(c.loadedName),
                               c.checked);
        TIFPrimary* key = table->GetPrimaryKey();
        // No key and a key without columns look the same here, which is why an empty list stands
        // for "no key" in the cases.
        EXPECT_EQ(key ? key->KeyFields() : QStringList(), c.keyAfter);
        if (key) {
            // A key made by the call is new, a key that gained or lost a column is modified;
            // either counts as a change.
            EXPECT_EQ(key->IsModified() || key->IsNew(), c.keyModified);
        }
    }
}

TEST_F(OfflineTable, TabModeLeavesOnlyPendingChanges)
{
    auto form = Form();
    form->PrepareNewObject(QStringLiteral("C"), db.get());
    EXPECT_EQ(form->edName->text(), QStringLiteral("C"));
    EXPECT_EQ(form->gbBasedOn->ItemIndex(), int(cboStandard));
    // Choosing the type also fills in its starting values, 12 and 2 for NUMERIC.
    form->cbType->setCurrentIndex(form->cbType->findText(QStringLiteral("NUMERIC")));
    EXPECT_EQ(form->edLen->value(), 12);
    EXPECT_EQ(form->edScale->value(), 2);
    // A lower precision lowers the scale with it.
    form->edLen->setValue(1);
    EXPECT_EQ(form->edScale->value(), 1);
    EXPECT_EQ(form->edScale->maximum(), 1);
    // The precision has to be raised first: with the maximum still at 1, the spin box would cut a
    // scale of 3 down to 1.
    form->edLen->setValue(9);
    form->edScale->setValue(3);
    EXPECT_FALSE(form->chIdentity->isEnabled());
    // A real click, so that the handlers run: NOT NULL becomes ticked and is then closed as long
    // as the key stays.
    form->chPrimKey->click();
    EXPECT_TRUE(form->chNotNull->isChecked());
    EXPECT_FALSE(form->chNotNull->isEnabled());
    form->SetArrayRows({});
    // Writes into the model only. The column, the key and the table's mark are left as pending
    // changes for whoever applies the table later.
    ASSERT_TRUE(form->ApplyChanges()) << errors.join('\n').toStdString();
    TIFField* field = table->FindField("C");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->IsNew());
    EXPECT_EQ(field->FieldType()->DataType(), ibftNumeric);
    EXPECT_EQ(field->FieldType()->Precision(), 9);
    // The model keeps the scale negated, as the system tables do, so the 3 of the form becomes -3.
    EXPECT_EQ(field->FieldType()->Scale(), -3);
    EXPECT_TRUE(field->NotNull());
    ASSERT_NE(table->GetPrimaryKey(), nullptr);
    EXPECT_EQ(table->GetPrimaryKey()->KeyFields(), QStringList({"C"}));
    EXPECT_TRUE(table->IsModified());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(OfflineTable, AnExistingCharCannotShrinkAndTheComputedChoiceIsGone)
{
    TIFField* b = table->FindField("B");
    // B becomes a stored CHAR(40) as if loaded. The marks are then cleared, so the form meets a
    // column without pending changes.
    b->SetStateFlag(mstRefreshing, true);
    b->FieldType()->SetDataType(ibftChar);
    b->FieldType()->SetCharacterLen(40);
    b->FieldType()->SetSize(40);
    b->SetStateFlag(mstRefreshing, false);
    b->ClearModifications(false);
    auto form = Form();
    form->PrepareEditObject(QStringLiteral("B"), db.get());
    EXPECT_EQ(form->cbType->currentText(), QStringLiteral("CHAR"));
    EXPECT_EQ(form->edLen->value(), 40);
    // The minimum is raised from 1 to the stored length, so the length can only stay or grow.
    EXPECT_EQ(form->edLen->minimum(), 40);
    // The form is never shown, so isVisible() would be false for any child. isVisibleTo tells
    // whether the button itself has been hidden.
    EXPECT_FALSE(form->gbBasedOn->ItemButton(cboComputed)->isVisibleTo(form.get()));
    EXPECT_FALSE(form->cbCharSet->isEnabled());
    EXPECT_FALSE(form->tsCheck->TabVisible());
    EXPECT_FALSE(form->tsArray->TabVisible());
}

TEST_F(OfflineTable, BadInputNamesTheField)
{
    struct Case {
        const char* name;
        std::function<void(TfmAddColumn*)> edit;
        const char* field;
    };
    // Each step spoils one field of an otherwise valid new column C, and the last entry is the
    // field's name as the message gives it.
    const Case cases[] = {
        {"empty name", [](TfmAddColumn* form) { form->edName->clear(); }, "Name"},
        {"domain choice without a domain",
         [](TfmAddColumn* form) { form->gbBasedOn->ItemButton(cboDomain)->click(); }, "Domain name"},
        {"empty expression",
         [](TfmAddColumn* form) { form->gbBasedOn->ItemButton(cboComputed)->click(); },
         "Computed Source"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        // A new form for each case, so a choice made in one cannot reach the next; the table is
        // the same throughout.
        auto form = Form();
        form->PrepareNewObject(QStringLiteral("C"), db.get());
        c.edit(form.get());
        EXPECT_FALSE(form->ApplyChanges());
        // The whole list is compared, so a second message for the same mistake would fail as well.
        EXPECT_EQ(errors, QStringList({QStringLiteral("There is an error in entry field '%1'.")
                                           .arg(QString::fromLatin1(c.field))}));
        EXPECT_EQ(form->pcPages->ActivePage(), form->tsObject);
        // A refused apply must not leave a half-made field in the table, where the next case would
        // find it.
        EXPECT_EQ(table->FindField("C"), nullptr);
    }
}


// The window deleted while shown, with the generator name focused: QDialog's destructor
// hides it, and the focus leaving the name must not reach the column editor's part of it.
TEST_F(OfflineTable, DeletedWhileTheGeneratorNameHasTheFocus)
{
    auto form = Form();
    form->PrepareNewObject(QStringLiteral("C"), db.get());
    form->cbType->setCurrentIndex(form->cbType->findText(QStringLiteral("BIGINT")));
    {
        // Ticks the box without letting its handlers run, so no names or texts are proposed.
        // UpdateControls then opens the autoincrement pages from the box's state.
        const QSignalBlocker block(form->chAutoincrement);
        form->chAutoincrement->setChecked(true);
    }
    form->UpdateControls();
    form->show();
    form->activateWindow();
    // Only a widget in the active window can have the focus, so the test waits for the window
    // system before going on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The page is brought to the front first, because a field on a hidden page does not take the
    // focus.
    form->SelectPage(form->tsAutoincrementGenerator);
    form->edGenName->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->edGenName->hasFocus(); }));
    // Edited: the focus leaving it ends the editing.
    form->edGenName->setText(QStringLiteral("T_C_GEN"));
    // Destroys the form while it is visible and the field has the focus. The test passes when this
    // neither crashes nor reports an error.
    form.reset();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}
