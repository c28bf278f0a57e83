#pragma once

// Scratch databases of the test server connected in an explorer window; what a test reads
// back goes through a separate attachment.

#include "tests/explorer/LiveHostsSupport.h"

namespace harlock::test {

class LiveExplorerScratch : public LiveHostsTest {
protected:
    // Another registration of a database's file.
    TIFDatabase* Register(TIFDatabase* like, const char* alias)
    {
        const FbTestEnv& env = FbTestEnv::get();
        TIFDatabase* db = AddDatabase(alias, env.host.toUtf8().constData(), "", like->GetName().constData());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        Created << db;
        return db;
    }
    void Connect(TIFDatabase* db)
    {
        if (!Explorer)
            MakeExplorer();
        ASSERT_TRUE(Explorer->ConnectDatabase(db, false, true))
            << AllErrors().join('\n').toStdString();
    }
    static QStringList Children(TcxTreeListNode* node)
    {
        QStringList list;
        for (int i = 0; node && i < node->Count(); ++i)
            list << node->Items(i)->Texts(0);
        return list;
    }
    // The rows of a query on the database's file, every value as text.
    QList<QStringList> Rows(TIFDatabase* db, const QString& sql)
    {
        IscTestDb reader;
        QList<QStringList> rows;
        if (!reader.attach(FbTestEnv::get().remote(QString::fromUtf8(db->GetName()))) ||
            !reader.query(sql, &rows))
            ADD_FAILURE() << reader.error().toStdString();
        reader.detach();
        return rows;
    }
};

} // namespace harlock::test
