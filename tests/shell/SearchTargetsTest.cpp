/*
 * Runs the search engine on a code editor and on an item view tree. Each widget is wrapped in a
 * search target and the engine is built on that target, so the widget is declared first and
 * destroyed last. Callbacks stand in for the dialogs: they fill Info and return true, and must be
 * set before Find or Replace. The results are read from the widget and from the texts passed to
 * OnInformation.
 */
#include "shell/SearchTargets.h"

#include <QStandardItemModel>
#include <QTreeView>

#include <Qsci/qsciscintilla.h>

#include <gtest/gtest.h>

namespace harlock {
namespace {

TEST(ScintillaSearch, FindAndReplaceAllInAnEditorWithMultiByteText)
{
    QsciScintilla editor;
    editor.setText(QString::fromUtf8("-- größe\nselect größe from t where größe > 0"));
    TScintillaSearchMemo memo(&editor);
    TSearchingEngine engine(&memo);
    engine.OnFindDialog = [](TSearchingEngine* e) {
        e->Info->FindText = QString::fromUtf8("größe");
        e->Info->Options = TSearchInfo::soWholeWords;
        e->Info->EntireScope = 1;
        e->Info->Action = 0;
        e->Info->Backward = 0;
        e->Info->SelectedOnly = 0;
        return true;
    };
    engine.Find();
    EXPECT_EQ(editor.selectedText(), QString::fromUtf8("größe"));
    // The match starts after the three characters of "-- ".
    EXPECT_EQ(memo.SelStart(), 3);

    engine.OnReplaceDialog = [](TSearchingEngine* e, const QString&, bool) {
        e->Info->FindText = QString::fromUtf8("größe");
        // In UTF-8 the found word takes 7 bytes and this one 5, so each replacement moves the text
        // after it by two bytes.
        e->Info->ReplaceText = QStringLiteral("SIZE_");
        e->Info->Options = 0;
        e->Info->EntireScope = 1;
        e->Info->Action = TSearchInfo::ActionAll;
        e->Info->Backward = 0;
        e->Info->SelectedOnly = 0;
        return true;
    };
    QStringList info;
    engine.OnInformation = [&](const QString& t) { info << t; };
    // Drops the selection left by Find and puts the caret at the start.
    editor.SendScintilla(QsciScintilla::SCI_SETSEL, 0L, 0L);
    engine.Replace();
    EXPECT_EQ(editor.text(), QStringLiteral("-- SIZE_\nselect SIZE_ from t where SIZE_ > 0"));
    EXPECT_EQ(info, QStringList{QStringLiteral("Replacements have been done: 3")});
    // A single undo must bring back all three words, so the replacements have to form one undo
    // step.
    editor.undo();
    EXPECT_EQ(editor.text(), QString::fromUtf8("-- größe\nselect größe from t where größe > 0"));
}

TEST(ItemViewSearch, FindsInCollapsedBranchesAndExpandsToTheMatch)
{
    QStandardItemModel model;
    auto* tables = new QStandardItem(QStringLiteral("Tables"));
    // Kept to look up its index after the search; the model owns the item.
    auto* customers = new QStandardItem(QStringLiteral("CUSTOMERS"));
    customers->appendRow(new QStandardItem(QStringLiteral("CUST_ID")));
    tables->appendRow(customers);
    tables->appendRow(new QStandardItem(QStringLiteral("ORDERS")));
    model.appendRow(tables);
    model.appendRow(new QStandardItem(QStringLiteral("Views")));
    QTreeView view;
    view.setModel(&model);
    // The match lies two levels down, so Find has to open the branches itself.
    view.collapseAll();

    TItemViewSearchTree tree(&view);
    TSearchingEngine engine(&tree);
    engine.OnFindDialog = [](TSearchingEngine* e) {
        // Lower case finds CUST_ID because Options is 0 and case is not compared.
        e->Info->FindText = QStringLiteral("cust_id");
        e->Info->Options = 0;
        e->Info->EntireScope = 1;
        e->Info->Backward = 0;
        e->Info->SelectedOnly = 0;
        return true;
    };
    engine.Find();
    EXPECT_EQ(view.currentIndex().data().toString(), QStringLiteral("CUST_ID"));
    EXPECT_TRUE(view.isExpanded(model.indexFromItem(customers)));
    QStringList info;
    engine.OnInformation = [&](const QString& t) { info << t; };
    // Goes on from the only match, so nothing is left to find and the message is expected.
    engine.FindNext();
    EXPECT_EQ(info, QStringList{QStringLiteral("Object not found!")});
}

} // namespace
} // namespace harlock
