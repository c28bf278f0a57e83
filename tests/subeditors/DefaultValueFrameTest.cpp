// The default value frames without a server: the value text per type, the context
// variables per server, the kept texts, the enabled rules and the expression check.
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBPsqlObjects.h"
#include "dataview/editors/MemoEditFm.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "subeditors/DefaultValueFm.h"
#include "subeditors/FieldDefValueFm.h"
#include "subeditors/ParamDefValueFm.h"
#include "subeditors/SubEditorDialogs.h"
#include "widgets/editors/Editors.h"

#include <QCheckBox>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Holds what the default value tests share: an offline Firebird 3.0 database, the data type the
// frame is told about, the collected errors and a change counter. Tests alter type and
// modeOverride to steer a frame through its callback.
class DefaultFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default locale applies to the whole process and decides the decimal separator in the
        // editors. The C locale gives a point, and TearDown() sets it again because one test
        // switches to German.
        QLocale::setDefault(QLocale::c());
        db = MakeDatabase(skFirebird, 3.0);
        // Text and details are joined with a bar in one string, so a test can check the start of a
        // message without fixing the wording of the details.
        SubEditorDialogs().ErrorWithDetails = [this](const QString& text, const QString& details) {
            errors << text + QStringLiteral(" | ") + details;
        };
    }
    void TearDown() override
    {
        SubEditorDialogs() = {};
        QLocale::setDefault(QLocale::c());
    }
    // Static and separate from db, so a test can create a second database with another server
    // identity beside the fixture's own.
    static std::unique_ptr<TIFDatabase> MakeDatabase(int kind, double version)
    {
        std::unique_ptr<TIFDatabase> database(CreateMetaObject<TIFDatabase>(nullptr));
        database->SetAlias("Offline");
        database->SetOffline(true);
        database->SetServerIdentity(kind, version);
        database->SetIsParamDefaultSupported(true);
        database->SetIsParamCollationSupported(true);
        return database;
    }
    // Creates a frame of the wanted class and connects it to the fixture. The frame does not get
    // the data type directly but asks for it through OnGetDataType, so fieldData must outlive the
    // frame, and later changes to it are seen at the next request.
    template <typename T>
    std::unique_ptr<T> Frame(TIFDatabase* database, TIFFieldData* fieldData, int mode = -1)
    {
        std::unique_ptr<T> frame(CreateForm<T>());
        // The callback answers two questions at once: it fills target with the data type and
        // returns the based-on mode. The target may be null when only the mode is wanted, hence
        // the test before Assign().
        frame->OnGetDataType = [fieldData, mode, this](TDefaultValueFrame*, TIFFieldData* target) {
            if (target)
                target->Assign(fieldData);
            // modeOverride is read at every call, so a test can change the mode of an existing
            // frame. While it is negative, the mode given at creation counts.
            return modeOverride >= 0 ? modeOverride : mode;
        };
        frame->OnChange = [this](QObject*) { ++changes; };
        // The database is set last, so a callback made from within SetDatabase() already finds its
        // handlers.
        frame->SetDatabase(database);
        return frame;
    }

    std::unique_ptr<TIFDatabase> db;
    TIFFieldData type;
    QStringList errors;
    int changes = 0;
    // -1 means no override; 0 and above replace the mode passed to Frame().
    int modeOverride = -1;
};

// Adds a domain of the given type to the database, which keeps it; callers only borrow the
// pointer. Sub type and length stay 0 for types that do not need them.
TIFDomain* NewDomain(TIFDatabase* database, TIFFieldType type, int subType = 0, int length = 0)
{
    auto* domains = qobject_cast<TIFDomains*>(database->GetObjectCollection(ifobDomain));
    TIFDomain* domain = domains->Add();
    domain->SetStateFlag(mstRefreshing, true);
    // The count is read after Add(), so the domains that a table-driven test adds to one database
    // get different names.
    domain->SetName(QByteArray("D") + QByteArray::number(domains->Count()));
    domain->GetDataType()->SetDataType(type);
    domain->GetDataType()->SetSubType(subType);
    domain->GetDataType()->SetCharacterLen(length);
    domain->SetStateFlag(mstRefreshing, false);
    return domain;
}

} // namespace

// Takes each stored text through the whole round: LoadFrom() reads it into the editors,
// GetDefaultText() composes it again, CheckValue() accepts it and ApplyTo() writes it to the
// domain that was loaded.
TEST_F(DefaultFrames, StoredTextsShowAndComeBackPerType)
{
    struct Case {
        TIFFieldType type;
        int scale;
        const char* stored;   // as the model holds it
        const char* written;  // what the frame composes from it
        const char* shown;    // the editor's text (empty: not checked)
    };
    // Numbers lose trailing zeros, so 2.50 comes back as 2.5 and 3.0 as 3. The 64-bit limits and
    // the 18-digit NUMERIC must keep every digit, which a detour through a double would not do.
    // Quoted texts are unquoted and their doubled quotes halved: 'O''Brien' becomes O'Brien.
    const Case cases[] = {
        {ibftDouble, 0, "2.50", "2.5", "2.5"},
        {ibftDouble, 0, "3.0", "3", "3"},
        {ibftFloat, 0, "-0.125", "-0.125", "-0.125"},
        {ibftInt64, 0, "9223372036854775807", "9223372036854775807", "9223372036854775807"},
        {ibftInt64, 0, "-9223372036854775808", "-9223372036854775808", ""},
        {ibftNumeric, -4, "12345678901234.5678", "12345678901234.5678", "12345678901234.5678"},
        {ibftDecimal, -2, "0.10", "0.1", ""},
        {ibftSmallint, 0, "-7", "-7", "-7"},
        {ibftInteger, 0, "CURRENT_CONNECTION", "CURRENT_CONNECTION", ""},
        {ibftVarchar, 0, "O'Brien", "O'Brien", "O'Brien"},
        {ibftVarchar, 0, "'O''Brien'", "O'Brien", "O'Brien"},
        {ibftVarchar, 0, "CURRENT_USER", "CURRENT_USER", ""},
        {ibftTimeStamp, 0, "CURRENT_TIMESTAMP(2)", "CURRENT_TIMESTAMP(2)", ""},
        {ibftTimeStamp, 0, "NOW", "NOW", ""},
        {ibftTimeStamp, 0, "2024-02-29 13:45:10", "2024-02-29 13:45:10", ""},
        {ibftDate, 0, "'2024-02-29'", "2024-02-29", ""},
        {ibftTime, 0, "CURRENT_TIME", "CURRENT_TIME", ""},
        {ibftTime, 0, "07:08:09", "07:08:09", ""},
        {ibftBoolean, 0, "TRUE", "TRUE", ""},
        {ibftBoolean, 0, "FALSE", "FALSE", ""},
        {ibftDate, 0, "NULL", "NULL", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " as " + std::to_string(c.type));
        TIFDomain* domain = NewDomain(db.get(), c.type, 0, 20);
        // The scale must be set before the type is copied below, because the frame learns the type
        // from that copy and not from the domain.
        domain->GetDataType()->SetScale(c.scale);
        domain->SetDefaultTextDirect(QStringLiteral("DEFAULT ") + c.stored);
        type.Assign(domain->GetDataType());
        auto frame = Frame<TDefaultValueFrame>(db.get(), &type);
        frame->LoadFrom(domain);
        EXPECT_EQ(frame->GetDefaultText().toStdString(), c.written);
        // The active editor depends on the type and the value and need not be a line edit. The
        // cast then gives null and only the composed text is checked.
        auto* line = qobject_cast<QLineEdit*>(frame->ActiveEditor());
        if (*c.shown && line) {
            EXPECT_EQ(line->text().toStdString(), c.shown);
        }
        EXPECT_TRUE(frame->CheckValue());
        frame->ApplyTo();
        // GetDefaultValue() gives the bare value, without the DEFAULT keyword that was stored with
        // it.
        EXPECT_EQ(domain->GetDefaultValue().toStdString(), c.written);
    }
    // A text is written back with its quotes doubled by the model.
    TIFDomain* text = NewDomain(db.get(), ibftVarchar, 0, 20);
    type.Assign(text->GetDataType());
    auto frame = Frame<TDefaultValueFrame>(db.get(), &type);
    frame->LoadFrom(text);
    frame->edDefText->setText(QStringLiteral("O'Brien"));
    frame->ApplyTo();
    // DefaultText() gives the full clause, so here the keyword, the outer quotes and the doubled
    // inner quote can all be seen.
    EXPECT_EQ(text->DefaultText().toStdString(), "DEFAULT 'O''Brien'");
}

TEST_F(DefaultFrames, TheUsersDecimalSeparatorIsShownAndSqlGetsAPoint)
{
    // The locale is switched before the frame is created, so its editors are built with the comma
    // as separator.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TIFDomain* domain = NewDomain(db.get(), ibftNumeric);
    domain->GetDataType()->SetScale(-4);
    domain->SetDefaultTextDirect(QStringLiteral("DEFAULT 12345678901234.5670"));
    type.Assign(domain->GetDataType());
    auto frame = Frame<TDefaultValueFrame>(db.get(), &type);
    frame->LoadFrom(domain);
    // The stored 12345678901234.5670 is shown with a comma and without its last zero. In the other
    // direction the typed 2,50 becomes 2.5, since the locale must not reach the SQL text.
    EXPECT_EQ(frame->edDefNumeric->text().toStdString(), "12345678901234,567");
    frame->edDefNumeric->setText(QStringLiteral("2,50"));
    EXPECT_EQ(frame->GetDefaultText().toStdString(), "2.5");
}

TEST_F(DefaultFrames, ContextVariablesFollowTheTypeAndTheServer)
{
    auto interbase = MakeDatabase(skInterBase, 6.0);
    struct Case {
        TIFDatabase* database;
        TIFFieldType type;
        QStringList offered;
    };
    // The lists are compared with their order, so moving an entry in the combo breaks a row. NULL
    // comes first everywhere. InterBase 6 offers nothing else for a timestamp, while Firebird adds
    // six entries.
    const Case cases[] = {
        {db.get(), ibftTimeStamp,
         {"NULL", "NOW", "CURRENT_TIMESTAMP", "CURRENT_DATE", "TODAY", "YESTERDAY", "TOMORROW"}},
        {interbase.get(), ibftTimeStamp, {"NULL"}},
        {db.get(), ibftTime, {"NULL", "NOW", "CURRENT_TIME"}},
        {db.get(), ibftInteger, {"NULL", "CURRENT_CONNECTION", "CURRENT_TRANSACTION"}},
        {interbase.get(), ibftVarchar, {"NULL", "USER"}},
        {db.get(), ibftVarchar, {"NULL", "USER", "CURRENT_USER", "CURRENT_ROLE"}},
        {db.get(), ibftDouble, {"NULL"}},
        {db.get(), ibftBoolean, {"NULL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type));
        // type is shared by all rows, so it is cleared to keep attributes of the former row out of
        // this one.
        type.Clear();
        type.SetDataType(c.type);
        auto frame = Frame<TDefaultValueFrame>(c.database, &type);
        // The domain comes from the row's own database, so the frame and its item agree about the
        // server.
        TIFDomain* domain = NewDomain(c.database, c.type);
        frame->LoadFrom(domain);
        QStringList offered;
        for (int i = 0; i < frame->cbNowDefaultType->count(); ++i)
            offered << frame->cbNowDefaultType->itemText(i);
        EXPECT_EQ(offered, c.offered);
    }
    // CURRENT_TIMESTAMP with precision 2.
    type.Clear();
    type.SetDataType(ibftTimeStamp);
    auto frame = Frame<TDefaultValueFrame>(db.get(), &type);
    TIFDomain* domain = NewDomain(db.get(), ibftTimeStamp);
    frame->LoadFrom(domain);
    // The variable counts as the value only while this box is checked, so it comes before the
    // choice in the combo.
    frame->chNowDefaultStandart->setChecked(true);
    frame->cbNowDefaultType->setCurrentIndex(frame->cbNowDefaultType->findText("CURRENT_TIMESTAMP"));
    EXPECT_TRUE(frame->cbPrecision->isEnabled());
    // findData() looks up the precision by the item's value, not by its label. The 2 then appears
    // in brackets after the variable.
    frame->cbPrecision->setCurrentIndex(frame->cbPrecision->findData(2));
    EXPECT_EQ(frame->GetDefaultText().toStdString(), "CURRENT_TIMESTAMP(2)");
    // NOW takes no precision. The combo is disabled and the 2 chosen before must not show up in
    // the text.
    frame->cbNowDefaultType->setCurrentIndex(frame->cbNowDefaultType->findText("NOW"));
    EXPECT_FALSE(frame->cbPrecision->isEnabled());
    EXPECT_EQ(frame->GetDefaultText().toStdString(), "NOW");
    // Only the fact that changes were reported is checked, since one action may cause more than
    // one notice.
    EXPECT_GT(changes, 0);
}

TEST_F(DefaultFrames, ArraysAndNonTextBlobsDisableTheFrame)
{
    struct Case {
        TIFFieldType type;
        int subType;
        const char* dimensions;
        bool enabled;
    };
    // The two INTEGER rows differ only in their dimensions, so the array alone disables the frame.
    // Of the BLOB rows only sub type 1, text, leaves it enabled.
    for (const Case& c : {Case{ibftInteger, 0, "[10,0:4]", false}, Case{ibftBlob, 2, "", false},
                          Case{ibftBlob, 0, "", false}, Case{ibftBlob, 1, "", true},
                          Case{ibftInteger, 0, "", true}}) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.subType) + c.dimensions);
        type.Clear();
        type.SetDataType(c.type);
        type.SetSubType(c.subType);
        type.SetDimensions(c.dimensions);
        auto frame = Frame<TDefaultValueFrame>(db.get(), &type);
        // The new domain has no dimensions. The frame can learn about the array only through type
        // and the callback.
        frame->LoadFrom(NewDomain(db.get(), c.type, c.subType));
        EXPECT_EQ(frame->FrameEnabled(), c.enabled);
        // FrameEnabled() is the rule and isEnabled() the state of the widget; both are checked so
        // that they cannot drift apart.
        EXPECT_EQ(frame->isEnabled(), c.enabled);
    }
}

TEST_F(DefaultFrames, InvalidValuesAreRefusedWithTheConversionMessage)
{
    struct Case {
        TIFFieldType type;
        const char* text;
        bool valid;
    };
    // The numbers lie at the limits: SMALLINT ends at 32767, so 40000 fails while -32768 passes,
    // and 2147483648 is one more than INTEGER holds. 2024-13-45 has the form of a date but no such
    // month or day. CURRENT_DATE passes as a variable, not as a date text.
    for (const Case& c : {Case{ibftSmallint, "40000", false}, Case{ibftSmallint, "-32768", true},
                          Case{ibftInteger, "2147483648", false},
                          Case{ibftInt64, "9223372036854775807", true},
                          Case{ibftDate, "2024-13-45", false}, Case{ibftDate, "CURRENT_DATE", true},
                          Case{ibftBoolean, "MAYBE", false}, Case{ibftVarchar, "anything", true}}) {
        SCOPED_TRACE(c.text);
        type.Clear();
        type.SetDataType(c.type);
        auto frame = Frame<TDefaultValueFrame>(db.get(), &type);
        // IsValidFor() gets the text and the type as arguments, so no item has to be loaded for
        // these rows.
        EXPECT_EQ(frame->IsValidFor(QString::fromLatin1(c.text), &type), c.valid);
    }
    type.Clear();
    type.SetDataType(ibftSmallint);
    TIFDomain* domain = NewDomain(db.get(), ibftSmallint);
    auto frame = Frame<TDefaultValueFrame>(db.get(), &type);
    frame->LoadFrom(domain);
    // The same rule is now reached through the editor: CheckValue() takes the text the user left
    // there, and the refusal stays readable in LastMessage() with the value in it.
    frame->edDefNumeric->setText(QStringLiteral("40000"));
    EXPECT_FALSE(frame->CheckValue());
    EXPECT_EQ(frame->LastMessage().toStdString(), "Cannot convert value '40000' to the specified type");
}

TEST_F(DefaultFrames, TheTextPopupTakesTheMemoOnlyWithOk)
{
    type.Clear();
    type.SetDataType(ibftVarchar);
    type.SetCharacterLen(40);
    auto frame = Frame<TDefaultValueFrame>(db.get(), &type);
    frame->LoadFrom(NewDomain(db.get(), ibftVarchar, 0, 40));
    frame->edDefText->setText(QStringLiteral("first"));
    // Opening the popup copies the line's text into the memo. From then on the memo is a draft
    // that only OK brings back.
    frame->ShowTextPopup();
    EXPECT_EQ(frame->frmDefText->GetText().toStdString(), "first");
    frame->frmDefText->SetText(QStringLiteral("second line"));
    frame->frmButtons->buCancel->click();
    EXPECT_EQ(frame->edDefText->text().toStdString(), "first");
    // Cancel has ended the first popup, so it is opened again before the memo is filled a second
    // time.
    frame->ShowTextPopup();
    // The spaces and the line break at the end are there to be removed: the accepted text must be
    // just "second line".
    frame->frmDefText->SetText(QStringLiteral("second line  \n"));
    frame->frmButtons->buOK->click();
    EXPECT_FALSE(frame->paDefText->isVisible());
    EXPECT_EQ(frame->GetDefaultText().toStdString(), "second line");
    // The text editor keeps to the type's length.
    EXPECT_EQ(frame->edDefText->maxLength(), 40);
}

TEST_F(DefaultFrames, TheFieldFrameUsesTheDefaultOnlyWhileChecked)
{
    auto* table = db->GetTables()->Add();
    table->SetName("T");
    TIFField* field = table->GetFields()->Add();
    // The field is told its database and its owner's name directly, before it is named and filled
    // in.
    field->SetStandaloneDatabase(db.get());
    field->SetStandaloneOwnerName("T");
    field->SetStateFlag(mstRefreshing, true);
    field->SetName("C");
    field->FieldType()->SetDataType(ibftInteger);
    field->SetDefaultSource(QStringLiteral("DEFAULT 5"));
    field->SetStateFlag(mstRefreshing, false);
    type.Assign(field->FieldType());
    auto frame = Frame<TFieldDefValueFrame>(db.get(), &type);
    frame->LoadFrom(field);
    ASSERT_TRUE(frame->chUseDefault->isEnabled());
    EXPECT_TRUE(frame->chUseDefault->isChecked());
    // The stored source is DEFAULT 5, but the frame shows only the value.
    EXPECT_EQ(frame->GetDefaultText().toStdString(), "5");
    EXPECT_TRUE(frame->edDefNumeric->isEnabled());
    // Unchecking the box must disable both the value editor and the choice of a variable.
    frame->chUseDefault->setChecked(false);
    EXPECT_FALSE(frame->edDefNumeric->isEnabled());
    EXPECT_FALSE(frame->chNowDefaultStandart->isEnabled());
    // setText() still works on a disabled editor, so this leaves a text that is no INTEGER.
    // CheckValue() passes all the same, because an unused default is not validated.
    frame->edDefNumeric->setText(QStringLiteral("not a number"));
    EXPECT_TRUE(frame->CheckValue());
    frame->ApplyTo();
    // Applying with the box unchecked removes the former 5 instead of keeping it or writing the
    // leftover text.
    EXPECT_TRUE(field->GetDefaultValue().isEmpty());
}

// Switches one frame between mode 0, the data type, and mode 1, the domain. Each mode has to bring
// back its own text and its own state of the use box.
TEST_F(DefaultFrames, EachBasedOnModeKeepsItsOwnText)
{
    TIFInputParameter parameter;
    parameter.GetDataType()->SetDataType(ibftVarchar);
    parameter.GetDataType()->SetCharacterLen(40);
    type.Assign(parameter.GetDataType());
    // Set before the frame is created, as the callback may be asked for the mode from the start.
    modeOverride = 0;
    auto frame = Frame<TParamDefValueFrame>(db.get(), &type);
    frame->LoadFrom(&parameter);
    ASSERT_TRUE(frame->chUseDefault->isEnabled());
    frame->chUseDefault->setChecked(true);
    frame->edDefText->setText(QStringLiteral("typed for the data type"));
    modeOverride = 1;
    // After a change of mode the editors are rebuilt and then filled. LoadFrom(nullptr) names no
    // new item; it brings back what the frame kept for the current mode.
    frame->RebuildEditors();
    frame->LoadFrom(nullptr);
    // Nothing was entered for the domain yet, so the box is unchecked although it was checked in
    // mode 0.
    EXPECT_FALSE(frame->chUseDefault->isChecked());
    frame->chUseDefault->setChecked(true);
    frame->edDefText->setText(QStringLiteral("typed for the domain"));
    modeOverride = 0;
    frame->RebuildEditors();
    frame->LoadFrom(nullptr);
    EXPECT_TRUE(frame->chUseDefault->isChecked());
    EXPECT_EQ(frame->GetDefaultText().toStdString(), "typed for the data type");
    modeOverride = 1;
    // This time the mode is switched without rebuilding the editors, and the domain's text must
    // come back just the same.
    frame->LoadFrom(nullptr);
    EXPECT_EQ(frame->GetDefaultText().toStdString(), "typed for the domain");
}

TEST_F(DefaultFrames, AVariablesExpressionIsCheckedLocallyBeforeSaving)
{
    TIFContextVariable variable;
    variable.GetDataType()->SetDataType(ibftInteger);
    variable.SetDefaultValue(QStringLiteral("1"));
    // Kept to show at the end that the checks alone do not write to the variable.
    const QString former = variable.DefaultText();
    type.Assign(variable.GetDataType());
    auto frame = Frame<TParamDefValueFrame>(db.get(), &type);
    frame->LoadFrom(&variable);
    ASSERT_TRUE(frame->chUseDefault->isChecked());
    // EXPRESSION is the last entry, after the variables that fit the type.
    EXPECT_EQ(frame->cbNowDefaultType->findText("EXPRESSION"), frame->cbNowDefaultType->count() - 1);
    frame->chNowDefaultStandart->setChecked(true);
    frame->cbNowDefaultType->setCurrentIndex(frame->cbNowDefaultType->findText("EXPRESSION"));
    ASSERT_TRUE(frame->IsExpressionSelected());
    // The type is INTEGER, but an expression is free text, so the text editor takes the place of
    // the numeric one.
    EXPECT_EQ(frame->ActiveEditor(), frame->edDefText);
    frame->edDefText->setText(QStringLiteral("1 + 2 * 3"));
    EXPECT_TRUE(frame->CheckValue()) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.isEmpty());
    // The second operand is missing and the bracket stays open, so the expression cannot be
    // parsed. No server is needed to find that out.
    frame->edDefText->setText(QStringLiteral("1 + + ("));
    EXPECT_FALSE(frame->CheckValue());
    // Exactly one message is expected: the valid expression before added none, and the failed
    // check must report once.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("There is an error in entry field 'Default Value'.")) << errors[0].toStdString();
    EXPECT_EQ(variable.DefaultText(), former);
    // A stored expression comes back as EXPRESSION with its text.
    TIFContextVariable stored;
    stored.GetDataType()->SetDataType(ibftInteger);
    // The text is neither a plain number nor a known variable, so loading it has to select
    // EXPRESSION instead of treating it as a value.
    stored.SetDefaultTextDirect(QStringLiteral("1 + 2"));
    auto again = Frame<TParamDefValueFrame>(db.get(), &type);
    again->LoadFrom(&stored);
    EXPECT_TRUE(again->IsExpressionSelected());
    EXPECT_EQ(again->GetDefaultText().toStdString(), "1 + 2");
}
