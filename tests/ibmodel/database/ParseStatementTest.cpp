/*
 * Checks what ParseStatement returns and reports on an offline database for empty, valid and
 * faulty text, reusing one error record and one output string so that leftovers of an earlier call
 * would show.
 */
#include "ibmodel/IBMeta.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

// PSQL texts are checked locally with the database's server kind and dialect.
TEST(ParseStatement, EmptyGoodAndFaultyTexts)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetOffline(true);
    db->SetServerIdentity(skFirebird, 3.0);

    // Starts with stale contents: empty text has to reset the error to no message and position -1,
    // yet leave the output alone.
    TPrecompilerError error{QStringLiteral("old"), 5, 5};
    QString output = QStringLiteral("untouched");
    EXPECT_FALSE(db->ParseStatement(QString(), error, output));
    EXPECT_TRUE(error.ErrorText.isEmpty());
    EXPECT_EQ(error.Line, -1);
    EXPECT_EQ(error.Column, -1);
    EXPECT_EQ(output, QStringLiteral("untouched"));

    const QString good = QStringLiteral(
        "create procedure P (A integer) returns (B integer) as\n"
        "declare variable X integer;\n"
        "begin\n  X = A + 1;\n  B = X;\n  suspend;\nend");
    EXPECT_TRUE(db->ParseStatement(good, error, output)) << error.ErrorText.toStdString();
    EXPECT_EQ(output, good);
    EXPECT_TRUE(error.ErrorText.isEmpty());

    const QString faulty = QStringLiteral(
        "create procedure P (A integer) returns (B integer) as\n"
        "begin\n  B = A + ;\nend");
    output.clear();
    EXPECT_FALSE(db->ParseStatement(faulty, error, output));
    EXPECT_FALSE(error.ErrorText.isEmpty());
    // Lines count from 1: the semicolon that follows "A +" is on the third line.
    EXPECT_EQ(error.Line, 3);
    EXPECT_GT(error.Column, 0);
    EXPECT_TRUE(output.isEmpty());
}
