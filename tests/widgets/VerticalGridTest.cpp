/*
 * Checks a grid of named rows in two uses: bound to the fields of a data set's current record, and
 * unbound with the value kept in the row. In the bound case rows get a field name first, the data
 * source is attached afterwards, and posted changes then reach the rows by themselves. In the
 * unbound case the value travels through an in-place editor and comes back with an edit event.
 * Captions are in column 0 and values in column 1.
 */
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/db/MemData.h"
#include "widgets/editors/Editors.h"
#include "widgets/vgrid/VerticalGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

using namespace harlock;

TEST(VerticalGrid, CategoryRowsRightAlignedValuesAndBoundRefresh)
{
    TdxMemData data;
    data.AddField(QStringLiteral("MON$PAGE_SIZE"), ftInteger);
    data.AddField(QStringLiteral("MON$FORCED_WRITES"), ftBoolean);
    data.AddField(QStringLiteral("MON$CREATION_DATE"), ftDate);
    data.Open();
    data.Append();
    data.FieldByName(QStringLiteral("MON$PAGE_SIZE"))->SetAsInteger(8192);
    data.FieldByName(QStringLiteral("MON$FORCED_WRITES"))->SetAsBoolean(true);
    // The creation date is left unset in this record, so its row must show a null value until the
    // later edit fills it in.
    data.Post();
    // The data set and its source are declared ahead of the grid and so outlive it, which the grid
    // needs because it is given only the address of the source.
    TDataSource source;
    source.SetDataSet(&data);

    TcxVerticalGrid grid(nullptr, QStringLiteral("vgInfo"));
    grid.SetHeaderWidth(150);
    grid.SetValueAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TcxVerticalGridRow* general = grid.AddCategory(QStringLiteral("catGeneral"), QStringLiteral("General"));
    TEditProperties spin;
    spin.Kind = ekSpin;
    TcxVerticalGridRow* pageSize = grid.AddEditorRow(QStringLiteral("rPageSize"), QStringLiteral("Page size"), general, spin);
    pageSize->FieldName = QStringLiteral("MON$PAGE_SIZE");
    TEditProperties check;
    check.Kind = ekCheckBox;
    TcxVerticalGridRow* forced = grid.AddEditorRow(QStringLiteral("rForced"), QStringLiteral("Forced writes"), general, check);
    forced->FieldName = QStringLiteral("MON$FORCED_WRITES");
    TcxVerticalGridRow* dates = grid.AddCategory(QStringLiteral("catDates"), QStringLiteral("Dates"));
    TEditProperties date;
    date.Kind = ekDate;
    TcxVerticalGridRow* created = grid.AddEditorRow(QStringLiteral("rCreated"), QStringLiteral("Created"), dates, date);
    created->FieldName = QStringLiteral("MON$CREATION_DATE");
    TcxVerticalGridRow* missing = grid.AddEditorRow(QStringLiteral("rGone"), QStringLiteral("Gone"), dates);
    // A field name the data set does not have is no error: the row stays in the grid and its value
    // is null.
    missing->FieldName = QStringLiteral("MON$NO_SUCH_FIELD");
    grid.SetDataSource(&source);
    grid.resize(360, 200);
    grid.show();

    EXPECT_TRUE(general->IsCategory());
    EXPECT_TRUE(general->isFirstColumnSpanned());
    EXPECT_TRUE(general->data(0, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(general->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(grid.HeaderWidth(), 150);
    EXPECT_EQ(pageSize->data(1, Qt::DisplayRole).toString(), QStringLiteral("8192"));
    EXPECT_EQ(pageSize->data(1, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(forced->Value(), QVariant(true));
    EXPECT_TRUE(created->Value().isNull());
    EXPECT_TRUE(missing->Value().isNull());
    // Rows are found by name without regard to case, as the row was added as rPageSize.
    EXPECT_EQ(grid.RowByName(QStringLiteral("RPAGESIZE")), pageSize);

    // Data changes refresh the bound rows; bound rows open no editor.
    data.Edit();
    data.FieldByName(QStringLiteral("MON$PAGE_SIZE"))->SetAsInteger(16384);
    // Date values count days from 30 December 1899. 1 January 2026 is day 46023, and 360 days
    // later, day 46383, is 27 December 2026.
    data.FieldByName(QStringLiteral("MON$CREATION_DATE"))->SetAsDateTime(46383);
    data.Post();
    EXPECT_EQ(pageSize->Value(), QVariant(16384LL));
    EXPECT_EQ(created->Value().toDate(), QDate(2026, 12, 27));
    // The row has a spin editor set up, so the missing editor is due to the binding and not to the
    // editor kind.
    grid.editItem(pageSize, 1);
    EXPECT_EQ(grid.viewport()->findChild<TcxSpinEdit*>(), nullptr);

    // Collapsing a category hides its rows; hidden rows by kind (Tag) stay out.
    dates->SetExpanded(false);
    // The row itself was not hidden; it has no rectangle because its parent is collapsed.
    EXPECT_FALSE(grid.visualItemRect(created).isValid());
    forced->Tag = 2;
    forced->SetVisible(false);
    EXPECT_FALSE(grid.visualItemRect(forced).isValid());
}

TEST(VerticalGrid, UnboundSpinRowsBoundedAndEdited)
{
    TcxVerticalGrid grid;
    TEditProperties dim;
    dim.Kind = ekSpin;
    dim.MinValue = 1;
    dim.MaxValue = 5;
    dim.ImmediatePost = true;
    TcxVerticalGridRow* dim1 = grid.AddEditorRow(QStringLiteral("Dim1"), QStringLiteral("Dim1"), nullptr, dim);
    // Starts at the upper bound so that one key press can test the limit. It is set before the
    // handler is attached, so it cannot count as an edit.
    dim1->SetValue(5);
    QVariant oldValue;
    int edits = 0;
    grid.OnEdited = [&](TcxVerticalGrid*, TcxVerticalGridRow* row, const QVariant& old) {
        EXPECT_EQ(row, dim1);
        oldValue = old;
        ++edits;
    };
    grid.show();
    grid.editItem(dim1, 1);
    auto* spin = grid.viewport()->findChild<TcxSpinEdit*>();
    ASSERT_NE(spin, nullptr);
    QTest::keyClick(spin, Qt::Key_Up); // bounded: stays 5
    EXPECT_EQ(edits, 0);
    // With ImmediatePost the step from 5 to 4 reaches the row while the editor is still open, with
    // no Return needed.
    QTest::keyClick(spin, Qt::Key_Down);
    EXPECT_EQ(edits, 1); // immediate post
    EXPECT_EQ(dim1->Value(), QVariant(4LL));
    EXPECT_EQ(oldValue, QVariant(5));
    grid.SetReadOnly(true);
    QTest::keyClick(spin, Qt::Key_Escape);
    QApplication::processEvents();
    // Qt deletes closed editors later, and processEvents called outside a running event loop
    // leaves those deletions waiting. Sending them here removes the old editor, so the search
    // below cannot find it. The spin pointer must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    grid.editItem(dim1, 1);
    EXPECT_EQ(grid.viewport()->findChildren<TcxSpinEdit*>().size(), 0);
}
