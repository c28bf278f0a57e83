/*
 * Checks the value editors, alone and bound to dataset fields. Alone, they are given values, keys
 * or text, and their value, text and change notifications are compared. Bound ones sit on an
 * in-memory dataset: a link carries the field's value into the editor and an edit back into the
 * field, where Post keeps it or Cancel drops it. Editors for a field are made in two steps,
 * properties from the field and then a widget from the properties. A recurring rule is that a
 * value passing through an editor untouched comes back exactly, without rounding.
 */
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/db/MemData.h"
#include "widgets/editors/EditorFactory.h"
#include "widgets/editors/Editors.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/db/DBTypes.h"
#include "foundation/util/SysErrors.h"

#include <gtest/gtest.h>

#include <bit>

#include <memory>

using namespace harlock;

namespace {

// One key press on a spin editor. A min and max of 0 both mean that there are no bounds, and the
// expected value is a 64-bit integer whatever type the start had.
struct SpinCase {
    const char* what;
    double min, max, increment;
    bool useCtrl;
    QVariant start;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QVariant expected;
};

} // namespace

TEST(Editors, SpinBoundsIncrementsAndCtrlStepping)
{
    // Steps that pass a bound stop on it: 9 + 3 gives 10, and 4 - 5 gives 2. Page Up adds 10 at an
    // increment of 1. A null start counts from the minimum, so 3 + 1 gives 4. Ctrl mode swaps
    // which form of the arrow key works, with or without Ctrl.
    const SpinCase cases[] = {
        {"up steps", 0, 0, 1, false, 5, Qt::Key_Up, Qt::NoModifier, 6LL},
        {"bounded at max", 0, 10, 3, false, 9, Qt::Key_Up, Qt::NoModifier, 10LL},
        {"bounded at min", 2, 10, 5, false, 4, Qt::Key_Down, Qt::NoModifier, 2LL},
        {"large step", 0, 0, 1, false, 5, Qt::Key_PageUp, Qt::NoModifier, 15LL},
        {"ctrl mode ignores plain up", 0, 0, 1, true, 5, Qt::Key_Up, Qt::NoModifier, 5LL},
        {"ctrl mode steps on ctrl+up", 0, 0, 1, true, 5, Qt::Key_Up, Qt::ControlModifier, 6LL},
        {"plain mode ignores ctrl+up", 0, 0, 1, false, 5, Qt::Key_Up, Qt::ControlModifier, 5LL},
        {"null starts at min", 3, 9, 1, false, QVariant(), Qt::Key_Up, Qt::NoModifier, 4LL},
    };
    for (const SpinCase& c : cases) {
        TcxSpinEdit spin;
        spin.SetMinValue(c.min);
        spin.SetMaxValue(c.max);
        spin.FIncrement = c.increment;
        spin.FUseCtrlIncrement = c.useCtrl;
        spin.SetEditValue(c.start);
        int changes = 0;
        // Attached after the start value is set, so only the key press is counted.
        spin.OnEditValueChanged = [&] { ++changes; };
        QTest::keyClick(&spin, c.key, c.modifiers);
        EXPECT_EQ(spin.EditValue(), c.expected) << c.what;
        // One notification for a changed value and none for an ignored key. The int start and the
        // 64-bit result compare by number, as QVariant does for numeric types.
        EXPECT_EQ(changes, spin.EditValue() != c.start ? 1 : 0) << c.what;
    }
}

TEST(Editors, SpinTypedTextNullAndClamp)
{
    TcxSpinEdit spin;
    spin.SetMinValue(1);
    spin.SetMaxValue(100);
    spin.show();
    QLineEdit* line = spin.findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    // With all the text selected the first key replaces it. The letter is refused and the digits
    // around it join to 42.
    line->selectAll();
    QTest::keyClicks(line, "4x2");
    EXPECT_EQ(line->text(), QStringLiteral("42"));
    EXPECT_EQ(spin.EditValue(), QVariant(42LL));
    // setText skips the filtering of keys, so the limit has to be applied when the value is read:
    // 500 gives 100.
    line->setText(QStringLiteral("500"));
    EXPECT_EQ(spin.EditValue(), QVariant(100LL));
    line->clear();
    // Empty text means null, not the minimum and not zero.
    EXPECT_TRUE(spin.EditValue().isNull());
    spin.SetFloatValue(true);
    spin.SetEditValue(2.5);
    EXPECT_DOUBLE_EQ(spin.EditValue().toDouble(), 2.5);
}

TEST(Editors, SpinKeepsExactBigIntAndDecimalValues)
{
    TcxSpinEdit spin;
    // This is 2 to the power 53, plus 1. A path through double would give a number ending in 992.
    const qlonglong big = 9007199254740993LL; // not a double
    spin.SetEditValue(big);
    EXPECT_EQ(spin.EditValue(), QVariant(big));
    spin.SetFloatValue(true);
    const TDecimal d = TDecimal::FromString(QStringLiteral("12345678901234.5678"));
    spin.SetEditValue(QVariant::fromValue(d));
    const QVariant back = spin.EditValue();
    // The type is checked too: a decimal must come back as a decimal. Its 18 significant digits
    // are more than a double can hold.
    ASSERT_EQ(back.metaType().id(), qMetaTypeId<TDecimal>());
    EXPECT_EQ(back.value<TDecimal>().ToString(), QStringLiteral("12345678901234.5678"));
    // Text entered after a decimal value is also read with all its 18 digits.
    spin.findChild<QLineEdit*>()->setText(QStringLiteral("-99999999999999.0001"));
    EXPECT_EQ(spin.EditValue().value<TDecimal>().ToString(), QStringLiteral("-99999999999999.0001"));
    TEditProperties p;
    p.Kind = ekSpin;
    p.FloatValue = true;
    EXPECT_EQ(EditDisplayText(p, QVariant::fromValue(d)), QStringLiteral("12345678901234.5678"));
}

// A double shown in the editor and taken back untouched is the same double: an edit
// that changes nothing stores nothing rounded.
TEST(Editors, SpinGivesBackTheDoubleItWasGiven)
{
    // Chosen for the limits of the type: the largest finite double, the smallest one above zero,
    // and 0.1 + 0.2, which needs 17 digits to be told from 0.3.
    const double values[] = {3.141592653589793,      -1.5e-300, 0.1 + 0.2,
                             1.7976931348623157e308, 5e-324,    123456789012345680.0};
    TcxSpinEdit spin;
    spin.SetFloatValue(true);
    TEditProperties p;
    p.Kind = ekSpin;
    p.FloatValue = true;
    for (const double v : values) {
        SCOPED_TRACE(v);
        spin.SetEditValue(v);
        const QVariant back = spin.EditValue();
        ASSERT_EQ(back.metaType().id(), QMetaType::Double);
        // Comparing the bits is stricter than ==, which treats 0.0 and -0.0 as equal.
        EXPECT_EQ(std::bit_cast<uint64_t>(back.toDouble()), std::bit_cast<uint64_t>(v));
        // The display text must parse back to the same double, so it may not drop digits that
        // matter.
        EXPECT_EQ(QLocale::c().toDouble(EditDisplayText(p, v)), v);
    }
    // Nor may it add any: the text is the short form, without a tail of rounding digits.
    EXPECT_EQ(EditDisplayText(p, 3.141592653589793), QStringLiteral("3.141592653589793"));
}

TEST(Editors, DateClearPostsNullThroughTheField)
{
    TdxMemData data;
    data.AddField(QStringLiteral("D"), ftDate);
    data.Open();
    data.Append();
    data.FieldByName(QStringLiteral("D"))->SetAsDateTime(45000); // 2023-03-15
    data.Post();
    TDataSource source;
    source.SetDataSet(&data);

    TcxDateEdit edit;
    // The link ties the editor to field D of the current record and shows its value at once.
    TDBEditLink link(&edit, &source, QStringLiteral("D"));
    EXPECT_EQ(edit.EditValue().toDate(), QDate(2023, 3, 15));
    EXPECT_FALSE(edit.ShowTime());
    ASSERT_NE(edit.PopupButton(QStringLiteral("Clear")), nullptr);
    // A date without a time has no use for the Now button. The popup is closed, so isVisibleTo
    // asks whether the button would show if the calendar did.
    EXPECT_FALSE(edit.PopupButton(QStringLiteral("Now"))->isVisibleTo(static_cast<QWidget*>(edit.calendarWidget())));
    edit.PopupButton(QStringLiteral("Clear"))->click();
    EXPECT_TRUE(edit.IsNull());
    // The click itself puts the record into edit state and writes null to the field, before any
    // Post.
    EXPECT_EQ(data.State(), dsEdit);
    EXPECT_TRUE(data.FieldByName(QStringLiteral("D"))->IsNull());
    data.Post();
    EXPECT_TRUE(data.FieldByName(QStringLiteral("D"))->IsNull());

    // Today posts a value again; a read-only dataset keeps the editor from writing.
    edit.PopupButton(QStringLiteral("Today"))->click();
    // A date is stored as the number of days since 1899-12-30, with no fraction for a plain date.
    EXPECT_EQ(data.FieldByName(QStringLiteral("D"))->AsDateTime(),
              double(QDate(1899, 12, 30).daysTo(QDate::currentDate())));
    data.Post();
    data.SetReadOnly(true);
    // The link is refreshed so that it takes up the dataset's new read-only state; after that
    // Clear leaves the value alone.
    link.Refresh();
    EXPECT_TRUE(edit.isReadOnly());
    edit.Clear();
    EXPECT_FALSE(edit.IsNull());
}

// The date edit shows the pattern it is given and reads typed text back exactly by it:
// typed inputs against the values taken, refusals with their message and no value.
TEST(Editors, DateEditReadsTypedTextByItsPattern)
{
    // The fraction of a second may be left out or be shorter than four digits: .25 is taken as
    // .2500. The ISO form is accepted even beside a dotted pattern, but dotted text is refused
    // under the default one. Impossible dates are refused, not rolled over or reordered, so
    // 02/13/2024 fails for dd/mm/yyyy. A time alone carries the date 1899-12-30.
    struct Case {
        TEditKind kind;
        const char* format; // empty: the kind's default
        int digits;
        const char* typed;
        const char* taken; // the value as "yyyy-mm-dd hh:nn:ss.zzzz"; nullptr: refused
    } cases[] = {
        {ekDateTime, "", 4, "2024-01-02 03:04:05", "2024-01-02 03:04:05.0000"},
        {ekDateTime, "", 4, "2024-01-02 03:04:05.0042", "2024-01-02 03:04:05.0042"},
        {ekDateTime, "", 4, "02.01.2024 03:04:05", nullptr},
        {ekDateTime, "", 4, "2024-01-02 3:04:05 pm", nullptr},
        {ekDateTime, "dd.mm.yyyy hh:nn:ss", 4, "15.06.2021 10:20:30", "2021-06-15 10:20:30.0000"},
        {ekDateTime, "dd.mm.yyyy hh:nn:ss", 4, "15.06.2021 10:20:30.25", "2021-06-15 10:20:30.2500"},
        {ekDateTime, "dd.mm.yyyy hh:nn:ss", 0, "2021-06-15 10:20:30.1234", "2021-06-15 10:20:30.1234"},
        {ekDateTime, "dd.mm.yyyy hh:nn:ss", 4, "31.02.2021 10:20:30", nullptr},
        {ekDate, "", 0, "2024-01-02", "2024-01-02 00:00:00.0000"},
        {ekDate, "dd/mm/yyyy", 0, "02/01/2024", "2024-01-02 00:00:00.0000"},
        {ekDate, "dd/mm/yyyy", 0, "02/13/2024", nullptr},
        {ekTime, "", 4, "03:04:05.6789", "1899-12-30 03:04:05.6789"},
        {ekTime, "", 4, "23:59", "1899-12-30 23:59:00.0000"},
        {ekTime, "", 4, "25:00:00", nullptr},
        {ekTime, "hh:nn", 0, "7:45", "1899-12-30 07:45:00.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " | " + c.typed);
        TEditProperties p;
        p.Kind = c.kind;
        p.DisplayFormat = QLatin1String(c.format);
        p.FractionDigits = c.digits;
        std::unique_ptr<QWidget> widget(CreateEditor(p));
        auto* edit = qobject_cast<TcxDateEdit*>(widget.get());
        ASSERT_NE(edit, nullptr);
        int changes = 0;
        edit->OnEditValueChanged = [&] { ++changes; };
        // Starts from a valid date, so a refused text is seen to give an error and not the former
        // value.
        edit->SetEditValue(QDate(2000, 5, 6));
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(c.typed));
        // Every key lands where it is typed: no field is stepped or shifted.
        EXPECT_EQ(edit->text(), QLatin1String(c.typed));
        if (!c.taken) {
            EXPECT_TRUE(edit->EditError().startsWith(QStringLiteral("'%1' is not a valid ").arg(c.typed)))
                << edit->EditError().toStdString();
            // A refused text has no value: reading it throws, so callers should look at EditError
            // first or be ready to catch.
            EXPECT_THROW(edit->EditValue(), EConvertError);
            continue;
        }
        EXPECT_TRUE(edit->EditError().isEmpty()) << edit->EditError().toStdString();
        EXPECT_GT(changes, 0);
        const QVariant v = edit->EditValue();
        EXPECT_EQ(TimeStampOfValue(v).ToString(), QLatin1String(c.taken));
        // A date editor answers with a plain QDate, not a timestamp at midnight.
        if (c.kind == ekDate) {
            EXPECT_EQ(v.metaType().id(), QMetaType::QDate);
        }
    }
}

// The edit shows a field's value as the grid does and answers it unchanged, to the
// 1/10,000 s, while the text is not touched, even where the pattern shows less.
TEST(Editors, DateEditShowsTheFieldsDisplayTextAndKeepsAnUntouchedValue)
{
    TdxMemData data;
    data.AddField(QStringLiteral("TS"), ftDateTime);
    data.AddField(QStringLiteral("D"), ftDate);
    data.AddField(QStringLiteral("T"), ftTime);
    data.Open();
    data.Append();
    TSQLTimeStamp stamp;
    // The fraction .0007 is seven of the 1/10,000 s units, fine enough to expose any loss on the
    // way through the editor.
    ASSERT_TRUE(TSQLTimeStamp::TryParse("2020-01-01 00:00:01.0007", stamp));
    data.FieldByName(QStringLiteral("TS"))->SetAsTimeStamp(stamp);
    data.FieldByName(QStringLiteral("D"))->SetAsTimeStamp(TSQLTimeStamp::FromDate(QDate(2021, 6, 15)));
    TSQLTimeStamp time;
    ASSERT_TRUE(TSQLTimeStamp::TryParse("10:20:30.4567", time));
    data.FieldByName(QStringLiteral("T"))->SetAsTimeStamp(time);
    data.Post();
    // The second round uses a pattern without seconds. A value rebuilt from its text would then
    // lose the 1.0007 seconds.
    for (const char* format : {"", "dd.mm.yyyy hh:nn"}) {
        SCOPED_TRACE(format);
        for (const char* name : {"TS", "D", "T"}) {
            TField* field = data.FieldByName(QLatin1String(name));
            // The pattern suits the date and time field alone; the other two fields go back to
            // their default display.
            field->SetDisplayFormat(field->DataType() == ftDateTime ? QLatin1String(format) : QString());
            const TEditProperties p = EditPropertiesForField(*field);
            std::unique_ptr<QWidget> widget(CreateEditor(p));
            auto* edit = qobject_cast<TcxDateEdit*>(widget.get());
            ASSERT_NE(edit, nullptr) << name;
            const QVariant value = EditValueFromField(*field, p.Kind);
            edit->SetEditValue(value);
            EXPECT_EQ(edit->text(), field->DisplayText()) << name;
            EXPECT_EQ(EditDisplayText(p, value), field->DisplayText()) << name;
            data.Edit();
            // Writes the editor's answer back although nothing was typed, as saving an untouched
            // record would.
            SetFieldFromEditValue(*field, edit->EditValue(), p.Kind);
            data.Post();
        }
    }
    // After both rounds the stored stamp is still whole, while the text checked last shows it as
    // 01.01.2020 00:00.
    EXPECT_EQ(data.FieldByName(QStringLiteral("TS"))->AsTimeStamp(), stamp);
    EXPECT_EQ(data.FieldByName(QStringLiteral("T"))->AsTimeStamp().Time, time.Time);
    EXPECT_EQ(data.FieldByName(QStringLiteral("D"))->AsTimeStamp().ToDate(), QDate(2021, 6, 15));
    EXPECT_EQ(data.FieldByName(QStringLiteral("TS"))->DisplayText(), QStringLiteral("01.01.2020 00:00"));
}

TEST(Editors, GrayedCheckBoxIsNull)
{
    TcxCheckBox box(nullptr, QStringLiteral("chkNull"), QStringLiteral("Null"));
    box.SetEditValue(QVariant());
    EXPECT_EQ(box.checkState(), Qt::Unchecked); // no grayed state: unticked
    EXPECT_EQ(box.EditValue(), QVariant(false));
    // With a third state allowed, null has a look of its own and reads back as null instead of
    // false.
    box.setTristate(true);
    box.SetEditValue(QVariant());
    EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(box.EditValue().isNull());
    // Clicks cycle through ticked, unticked, grayed; read-only ignores mouse and keys.
    box.SetEditValue(false);
    box.show();
    // From unticked the first click grays the box, which reads as null, and the second ticks it.
    QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
    EXPECT_TRUE(box.EditValue().isNull());
    QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
    EXPECT_EQ(box.EditValue(), QVariant(true));
    box.SetEditReadOnly(true);
    QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_EQ(box.EditValue(), QVariant(true));
}

TEST(Editors, ImageComboObjectValuesAndFill)
{
    TcxImageComboBox box;
    auto a = std::make_unique<QObject>();
    auto b = std::make_unique<QObject>();
    int changes = 0;
    // Connected before the fill, so a signal sent during it would be counted.
    QObject::connect(&box, &QComboBox::currentIndexChanged, [&] { ++changes; });
    FillImageComboBox(&box, {QStringLiteral("alpha"), QStringLiteral("none"), QStringLiteral("beta")}, 11, true,
                      {a.get(), nullptr, b.get()});
    EXPECT_EQ(changes, 0); // filled silently
    EXPECT_EQ(box.currentIndex(), 0);
    // The entries have objects here, so the object of the chosen entry is the value; the middle
    // entry has none and reads as null.
    EXPECT_EQ(GetImageComboObject(&box), a.get());
    EXPECT_EQ(box.ImageItem(2).ImageIndex, 11);
    box.SetEditValue(QVariant::fromValue(b.get()));
    EXPECT_EQ(box.currentIndex(), 2);
    box.setCurrentIndex(1);
    EXPECT_EQ(GetImageComboObject(&box), nullptr);
    EXPECT_TRUE(box.EditValue().isNull());
    // A refill keeps a still valid index; positions are the values without objects.
    FillImageComboBox(&box, {QStringLiteral("x"), QStringLiteral("y")}, 3);
    // Index 1 was current and still exists among two entries, so it stays. An empty list leaves
    // nothing to select, hence -1 below.
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(box.EditValue(), QVariant(1));
    FillImageComboBox(&box, {}, 3);
    EXPECT_EQ(box.currentIndex(), -1);
}

TEST(Editors, FactoryKindsByFieldAndBinding)
{
    TdxMemData data;
    data.AddField(QStringLiteral("N"), ftInteger);
    data.AddField(QStringLiteral("F"), ftFloat);
    data.AddField(QStringLiteral("S"), ftString, 12);
    data.AddField(QStringLiteral("B"), ftBoolean);
    data.AddField(QStringLiteral("M"), ftMemo);
    data.AddField(QStringLiteral("T"), ftTimeStamp);
    data.Open();
    data.Append();
    // The new record gets values for N and S alone. B stays null, which the grayed check box below
    // depends on.
    data.FieldByName(QStringLiteral("N"))->SetAsInteger(7);
    data.FieldByName(QStringLiteral("S"))->SetAsWideString(QStringLiteral("abc"));
    data.Post();
    TDataSource source;
    source.SetDataSet(&data);

    struct Case {
        const char* field;
        const char* className;
    } cases[] = {{"N", "harlock::TcxSpinEdit"}, {"F", "harlock::TcxSpinEdit"}, {"S", "harlock::TcxTextEdit"},
                 {"B", "harlock::TcxCheckBox"}, {"M", "harlock::TcxMemo"},     {"T", "harlock::TcxDateEdit"}};
    for (const Case& c : cases) {
        const TEditProperties p = EditPropertiesForField(*data.FieldByName(QString::fromLatin1(c.field)));
        std::unique_ptr<QWidget> editor(CreateEditor(p));
        // Qt's class name includes the namespace, so the expected names do as well.
        EXPECT_STREQ(editor->metaObject()->className(), c.className) << c.field;
    }
    // The field's declared size becomes the editor's length limit.
    EXPECT_EQ(EditPropertiesForField(*data.FieldByName(QStringLiteral("S"))).MaxLength, 12);

    std::unique_ptr<QWidget> spin(CreateEditor(EditPropertiesForField(*data.FieldByName(QStringLiteral("N")))));
    std::unique_ptr<QWidget> text(CreateEditor(EditPropertiesForField(*data.FieldByName(QStringLiteral("S")))));
    std::unique_ptr<QWidget> check(CreateEditor(EditPropertiesForField(*data.FieldByName(QStringLiteral("B")))));
    auto* spinLink = new TDBEditLink(spin.get(), &source, QStringLiteral("N"));
    new TDBEditLink(text.get(), &source, QStringLiteral("S"));
    new TDBEditLink(check.get(), &source, QStringLiteral("B"));
    EXPECT_EQ(EditValueOf(spin.get())->EditValue(), QVariant(7LL));
    EXPECT_EQ(EditValueOf(text.get())->EditValue(), QVariant(QStringLiteral("abc")));
    EXPECT_TRUE(EditValueOf(check.get())->EditValue().isNull()); // a NULL Boolean is grayed

    // The step reaches the field at once, without a Post: 7 becomes 8. Cancel then discards it,
    // and the link brings the editor back to 7.
    QTest::keyClick(spin.get(), Qt::Key_Up);
    EXPECT_EQ(data.FieldByName(QStringLiteral("N"))->AsInteger(), 8);
    data.Cancel();
    EXPECT_EQ(EditValueOf(spin.get())->EditValue(), QVariant(7LL)); // back with the record

    // A field changed by code shows in its editor.
    data.Edit();
    data.FieldByName(QStringLiteral("S"))->SetAsWideString(QStringLiteral("xyz"));
    EXPECT_EQ(EditValueOf(text.get())->EditValue(), QVariant(QStringLiteral("xyz")));
    data.Post();
    // This time the field is read-only and not the dataset; a refresh of the link passes that on
    // to the editor.
    data.FieldByName(QStringLiteral("N"))->SetReadOnly(true);
    spinLink->Refresh();
    EXPECT_TRUE(static_cast<TcxSpinEdit*>(spin.get())->isReadOnly());
}

// A field's text editor limits characters, not UTF-16 units: a value of the field's full
// length with surrogate pairs is shown whole, typing stops at the limit, and a paste that
// does not fit is refused whole instead of cut.
TEST(Editors, ATextEditorLimitsCharactersAndNeverCuts)
{
    // This character takes two UTF-16 units, so five of them are ten units but count as five
    // characters.
    const QString smile = QString::fromUcs4(U"\U0001F600");
    TdxMemData data;
    data.AddField(QStringLiteral("S"), ftWideString, 5);
    data.Open();
    std::unique_ptr<QWidget> widget(CreateEditor(EditPropertiesForField(*data.FieldByName("S"))));
    auto* edit = qobject_cast<TcxTextEdit*>(widget.get());
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->MaxCharacters(), 5);
    struct Case {
        const char* name;
        QString start;
        QString inserted; // at the end
        QString expected;
    };
    // With a limit of 5, "ab" plus six letters would make 8 characters, so nothing is inserted.
    // Four smiles plus two would make 6 and are refused as a whole, never leaving half a pair; one
    // more makes exactly 5 and fits.
    const std::vector<Case> cases = {
        {"pairs shown whole", smile.repeated(5), QString(), smile.repeated(5)},
        {"an insert that fits", QStringLiteral("ab"), QStringLiteral("cde"), QStringLiteral("abcde")},
        {"a paste past the limit is refused whole", QStringLiteral("ab"), QStringLiteral("cdefgh"),
         QStringLiteral("ab")},
        {"a pair past the limit", smile.repeated(4), smile.repeated(2), smile.repeated(4)},
        {"a pair within the limit", smile.repeated(4), smile, smile.repeated(5)},
    };
    for (const Case& c : cases) {
        edit->SetEditValue(c.start);
        // The cursor goes to the end without selecting, so the insert appends and does not
        // replace.
        edit->end(false);
        if (!c.inserted.isEmpty())
            edit->insert(c.inserted);
        EXPECT_EQ(edit->text(), c.expected) << c.name;
    }
    edit->SetEditValue(QStringLiteral("abcd"));
    edit->end(false);
    // Each typed key is an insert of its own: x becomes the fifth character, then y and z are
    // refused one by one.
    QTest::keyClicks(edit, QStringLiteral("xyz"));
    EXPECT_EQ(edit->text(), QStringLiteral("abcdx"));
}

TEST(Editors, RadioAndCheckGroups)
{
    TcxRadioGroup radio(nullptr, QStringLiteral("rgIndexType"), QStringLiteral("Index"));
    radio.SetItems({QStringLiteral("Ascending"), QStringLiteral("Descending"), QStringLiteral("Computed")});
    radio.SetColumns(2);
    // No choice is index -1, and setting a null value returns the group to it.
    EXPECT_EQ(radio.ItemIndex(), -1);
    radio.SetItemIndex(1);
    EXPECT_EQ(radio.EditValue(), QVariant(1));
    radio.SetEditValue(QVariant());
    EXPECT_EQ(radio.ItemIndex(), -1);

    TcxCheckGroup checks;
    checks.SetItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    checks.SetChecked(0, true);
    checks.SetChecked(2, true);
    // The value lists the indexes of the ticked boxes. Setting it replaces the whole set, so the
    // list {1} also unticks 0 and 2.
    EXPECT_EQ(checks.EditValue(), QVariant(QVariantList{0, 2}));
    checks.SetEditValue(QVariantList{1});
    EXPECT_FALSE(checks.Checked(0));
    EXPECT_TRUE(checks.Checked(1));
}
