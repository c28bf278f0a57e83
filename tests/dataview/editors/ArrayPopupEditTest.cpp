// The array popup: its rows and captions, the element shown for the indices a
// second after the last change, edits, Fill All, the OK button with nulls not
// allowed, the read-only popup, and the data frame writing an accepted array
// into the record.
#include "dataview/editors/ArrayPopupEdit.h"
#include "tests/dataview/MemDataFrame.h"

#include "platform/db/Fields.h"
#include "tests/support/Eventually.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace harlock {
namespace {

TVariantArray Array2x2(const QVariantList& values)
{
    TVariantArray a;
    a.Bounds = {{1, 2}, {0, 1}};
    a.Values = values;
    return a;
}

struct TPopup {
    explicit TPopup(const TVariantArray& a, TFieldType type = ftInteger)
    {
        Props.Dimensions().SetElementType(type);
        Props.Dimensions().SetValues(QVariant::fromValue(a));
        Props.OnSave = [this](TcxArrayPopupEdit*) { ++Saves; };
    }
    void Open() { Edit.Popup(QPoint(10, 10)); }
    TcxVerticalGridRow* Row(const char* name) { return Edit.Grid()->RowByName(QLatin1String(name)); }
    // What the grid's delegate does when the user commits a row's editor.
    void UserSets(const char* row, const QVariant& value) { Row(row)->setData(1, Qt::EditRole, value); }
    TcxArrayPopupEditProperties Props;
    TcxArrayPopupEdit Edit{&Props};
    int Saves = 0;
};

TEST(ArrayPopup, RowsCaptionsAndTheElementOfTheIndices)
{
    TPopup p(Array2x2({10, 11, 20, 21}));
    p.Open();
    ASSERT_NE(p.Row("Dim1"), nullptr);
    ASSERT_NE(p.Row("Dim2"), nullptr);
    ASSERT_NE(p.Row("Val"), nullptr);
    EXPECT_EQ(p.Row("Dim1")->Caption(), QStringLiteral("Dimension 1 index [1:2]"));
    EXPECT_EQ(p.Row("Dim2")->Caption(), QStringLiteral("Dimension 2 index [0:1]"));
    EXPECT_EQ(p.Row("Val")->Caption(), QStringLiteral("Value"));
    EXPECT_EQ(p.Row("Dim1")->Value(), QVariant(1));
    EXPECT_EQ(p.Row("Val")->Value().toLongLong(), 10);
    // The element follows the indices a second after the last change.
    p.UserSets("Dim1", 2);
    p.UserSets("Dim2", 1);
    EXPECT_TRUE(p.Edit.Grid()->Timer()->isActive());
    EXPECT_EQ(p.Row("Val")->Value().toLongLong(), 10);
    EXPECT_EQ(p.Edit.Grid()->Timer()->interval(), 1000);
    ASSERT_EVENTUALLY(!p.Edit.Grid()->Timer()->isActive(), 3000);
    EXPECT_EQ(p.Row("Val")->Value().toLongLong(), 21);
    // An edit goes into the element at the indices and enables OK.
    EXPECT_FALSE(p.Edit.OkButton()->isEnabled());
    p.UserSets("Val", qlonglong(-5));
    EXPECT_TRUE(p.Edit.OkButton()->isEnabled());
    EXPECT_EQ(p.Props.Dimensions().GetValue({2, 1}).toLongLong(), -5);
    p.Edit.OkButton()->click();
    EXPECT_EQ(p.Saves, 1);
    EXPECT_EQ(p.Edit.ModalResult(), TcxArrayPopupEdit::mrOk);
    EXPECT_FALSE(p.Edit.isVisible());
}

TEST(ArrayPopup, FillAllCancelAndTheOkButtonWithoutNulls)
{
    TPopup p(Array2x2({1, QVariant(), 3, 4}));
    p.Props.AllowNulls = false;
    p.Open();
    p.UserSets("Val", qlonglong(9));
    EXPECT_TRUE(p.Edit.OkButton()->isEnabled());
    p.Edit.FillAllButton()->click();
    EXPECT_EQ(p.Props.Dimensions().GetValues().value<TVariantArray>().Values.size(), 4);
    for (const QVariant& v : p.Props.Dimensions().GetValues().value<TVariantArray>().Values)
        EXPECT_EQ(v.toLongLong(), 9);
    // Cancel keeps nothing.
    p.Edit.CancelButton()->click();
    EXPECT_EQ(p.Saves, 0);

    // An empty element: an index change leaves OK as it was, a typed value enables it.
    TPopup q(Array2x2({1, QVariant(), 3, 4}));
    q.Props.AllowNulls = false;
    q.Open();
    q.Edit.Grid()->SetModified(true);
    q.UserSets("Dim2", 1);
    q.Edit.Grid()->DoLoadArrayValue();
    EXPECT_FALSE(q.Edit.OkButton()->isEnabled());
    EXPECT_FALSE(q.Edit.Grid()->HasElementData());
    const QVariant typed(qlonglong(2));
    EXPECT_TRUE(q.Edit.Grid()->HasElementData(&typed));
    q.UserSets("Val", typed);
    EXPECT_TRUE(q.Edit.OkButton()->isEnabled());
}

TEST(ArrayPopup, AReadOnlyPopupOnlyCloses)
{
    TPopup p(Array2x2({1, 2, 3, 4}));
    p.Props.ReadOnly = true;
    p.Open();
    EXPECT_EQ(p.Edit.CancelButton()->text(), QStringLiteral("&Close"));
    EXPECT_TRUE(p.Edit.OkButton() == nullptr || !p.Edit.OkButton()->isVisible());
    EXPECT_TRUE(p.Edit.FillAllButton() == nullptr || !p.Edit.FillAllButton()->isVisible());
    EXPECT_TRUE(p.Row("Val")->Properties.ReadOnly);
}

TEST(ArrayPopup, ElementsKeepTheirExactValuesThroughTheEditors)
{
    // BIGINT past a double's 53 bits, NUMERIC digits, texts.
    const struct {
        TFieldType Type;
        QVariant Edited;
        QVariant Stored;
    } cases[] = {
        {ftLargeint, qlonglong(9007199254740993LL), QStringLiteral("9007199254740993")},
        {ftBCD, QVariant::fromValue(TDecimal::FromString(QStringLiteral("12345678901234.5678"))),
         QStringLiteral("12345678901234.5678")},
        {ftString, QStringLiteral("abc"), QStringLiteral("abc")},
        {ftString, QString(), QString(QLatin1String(""))},
    };
    for (const auto& c : cases) {
        const QVariant stored = ArrayElementFromEditValue(c.Edited, c.Type);
        EXPECT_EQ(stored.toString(), c.Stored.toString()) << c.Type;
        const QVariant back = ArrayElementToEditValue(stored, c.Type);
        if (c.Type == ftBCD)
            EXPECT_EQ(back.value<TDecimal>().ToString(), c.Stored.toString());
        else if (c.Type == ftLargeint)
            EXPECT_EQ(back.toLongLong(), 9007199254740993LL);
        else
            EXPECT_EQ(back.toString(), c.Stored.toString());
    }
    // A signed integer element may be negative.
    const TEditProperties p = ArrayElementEditProperties(ftInteger, 0, false);
    EXPECT_LT(p.MinValue, 0);
    EXPECT_EQ(p.MaxValue, 2147483647);
}

// The frame: a double click on an array cell opens the popup; OK writes the
// array into the record and posts it.
TEST(ArrayPopup, TheFrameWritesAnAcceptedArrayIntoTheRecord)
{
    struct TFrame : TMemDataFrame {
        using TMemDataFrame::CanEditField;
        void DoOpenDataSet(TDataSet* ds) override
        {
            if (ds != &Data)
                return TMemDataFrame::DoOpenDataSet(ds);
            Data.Close();
            Data.ClearFields();
            Data.AddField(QStringLiteral("ID"), ftInteger);
            TField* a = Data.AddField(QStringLiteral("A"), ftBytes);
            a->SetIsArray(true);
            a->SetArrayDesc(QVariantList{1u | (2u << 16), 0u | (1u << 16)});
            a->SetArrayElement(ftInteger, 4, 0);
            Data.Open();
            Data.AppendRecord({QVariant(), 1, QVariant::fromValue(Array2x2({1, 2, 3, 4}))});
            Data.AppendRecord({QVariant(), 2, QVariant()});
        }
    } frame;
    frame.resize(640, 480);
    frame.show();
    frame.OpenQuery();
    TGridView* view = frame.RootView();
    frame.Grid()->SetFocusedView(view);
    TGridColumn* column = view->ColumnByFieldName(QStringLiteral("A"));
    ASSERT_NE(column, nullptr);
    EXPECT_TRUE(column->Properties().ReadOnly);
    EXPECT_FALSE(column->AllowFiltering());
    view->SetFocusedColumn(column);
    for (const int record : {0, 1}) {
        SCOPED_TRACE(record);
        view->SetFocusedRecordIndex(record);
        ASSERT_TRUE(view->OnCellDblClick);
        view->OnCellDblClick(*view, record, column);
        TcxArrayPopupEdit* popup = frame.ArrayPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isVisible());
        TcxVerticalGridRow* val = popup->Grid()->RowByName(QStringLiteral("Val"));
        // A NULL array opens with zeros.
        EXPECT_EQ(val->Value().toLongLong(), record == 0 ? 1 : 0);
        val->setData(1, Qt::EditRole, qlonglong(100 + record));
        popup->OkButton()->click();
        EXPECT_EQ(frame.Data.State(), dsBrowse);
        frame.Data.GotoRow(record);
        const TVariantArray a = frame.Data.FieldByName(QStringLiteral("A"))->Value().value<TVariantArray>();
        ASSERT_EQ(a.Values.size(), 4);
        EXPECT_EQ(a.Values[0].toLongLong(), 100 + record);
        EXPECT_EQ(a.Values[3].toLongLong(), record == 0 ? 4 : 0);
    }
    // The array cell is not a BLOB: no BLOB page for it.
    EXPECT_FALSE(frame.CanEditField(frame.Data.FieldByName(QStringLiteral("A"))));
    EXPECT_TRUE(frame.Errors.isEmpty()) << frame.Errors.join(QLatin1Char('|')).toStdString();
}

} // namespace
} // namespace harlock
