#pragma once

// Typing a column into a New Table grid as a user does: the name into the empty last row,
// then Return (or Tab), which moves on to the row's Data Type cell.

#include "objeditors/NewTableF.h"
#include "widgets/treelist/TreeList.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace harlock::test {

inline void TypeNewTableRow(TfrmBaseCreateTable* frame, const QString& name,
                            Qt::Key next = Qt::Key_Return)
{
    TcxTreeList* grid = frame->tlField;
    TcxTreeListNode* row = grid->Items(grid->Count() - 1);
    grid->setFocus();
    grid->setCurrentItem(row, frame->tlFieldName->ItemIndex());
    QTest::keyClicks(grid, name.left(1));
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "no editor for the typed name";
    editor->setText(name);
    QTest::keyClick(editor, next);
    QCoreApplication::processEvents();
    ASSERT_EQ(grid->currentColumn(), frame->tlFieldType->ItemIndex())
        << "the key did not reach the Data Type cell";
    ASSERT_EQ(grid->currentItem(), row) << "the key left the row";
}

} // namespace harlock::test
