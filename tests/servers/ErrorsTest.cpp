/*
 * Checks how connection and metadata failures become the caption and details of an error box,
 * first with hand-filled error records and then with real failed connections to a Firebird server.
 * The tests read the boxes back from Errors, a list the fixture shares with the code that reports
 * them. That list grows within a test, so entries are cleared before a new count starts.
 */
#include "tests/servers/ServersTestSupport.h"

#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBHooks.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/TolvServerIdent.h"
#include "platform/db/DBTypes.h"
#include "platform/fib/FibErrors.h"
#include "servers/IFErrors.h"
#include "tests/support/FbTestEnv.h"

#include <QThread>

using namespace harlock;
using namespace harlock::test;

namespace {

// Shared by the hand-filled record, the report from a worker thread and the real connection, so
// all three must produce exactly this wording.
const QString kUnreachable =
    "Cannot connect to the host: the server is unreachable. Please check if the server is online.";

struct ErrorReports : ServersTest {
    void SetUp() override
    {
        ServersTest::SetUp();
        InstallIFModelHooks();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the hooks go before the base fixture that was set up ahead of
        // them.
        RemoveIFModelHooks();
        ServersTest::TearDown();
    }
    // A registered database of the test server at path, connected with password.
    std::unique_ptr<TIFDatabase> Database(const QString& host, const QString& path,
                                          const QString& password)
    {
        const FbTestEnv& env = FbTestEnv::get();
        std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
        // Setting these fields does not connect. Callers call Connect() themselves, which lets a
        // case change the library name first.
        db->SetAlias("probe");
        db->SetHost(host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(password.toUtf8());
        return db;
    }
};

} // namespace

TEST_F(ErrorReports, CaptionsAndLastErrorBlocks)
{
    struct Case {
        TConnectionError error;
        const char* caption;
        const char* details;
    };
    // The base record for the cases that differ only in ErrorCode. The copies keep SQLCode -902,
    // so a different caption can only come from the error code or the flag passed along with it.
    TConnectionError unreachable;
    unreachable.Message = "Unable to complete network request";
    unreachable.SQLCode = -902;
    unreachable.ErrorCode = 335544721;
    TConnectionError missingFile = unreachable;
    missingFile.Message = "I/O error";
    missingFile.ErrorCode = 335544344;
    // With ApiError set, the details become a fixed text and the message "cannot load" does not
    // appear in them.
    TConnectionError library;
    library.ApiError = 1;
    library.Message = "cannot load";
    // Both codes are zero, so the details have no code lines, yet the line break after the message
    // stays: "odd failure\r\n".
    TConnectionError bare;
    bare.Message = "odd failure";
    bare.SQLCode = 0;
    bare.ErrorCode = 0;
    TConnectionError ssh;
    ssh.Message = "no tunnel";
    ssh.SSHFailure = true;

    QString caption, details;
    // caption and details are output arguments that each call overwrites, so every check must come
    // before the next call.
    BuildConnectionError(unreachable, "srv", "libfbclient.so", false, caption, details);
    EXPECT_EQ(caption, kUnreachable);
    EXPECT_EQ(details, "Unable to complete network request\r\nSQL Code: -902\r\nIB Error Number: "
                       "335544721");
    BuildConnectionError(missingFile, "srv", {}, false, caption, details);
    EXPECT_EQ(caption, "Database file was not found on the host. Please check the database name "
                       "in the Database Registration Info dialog.");
    BuildConnectionError(library, "srv", "/opt/none/libfbclient.so", false, caption, details);
    EXPECT_TRUE(caption.startsWith("The following client library you've selected wasn't found in "
                                   "your system.\r\n/opt/none/libfbclient.so\r\n"));
    EXPECT_EQ(details, "Client file is not found");
    BuildConnectionError(bare, "srv", {}, false, caption, details);
    EXPECT_EQ(caption, "odd failure");
    EXPECT_EQ(details, "odd failure\r\n");
    BuildConnectionError(ssh, "srv", {}, false, caption, details);
    EXPECT_EQ(caption, "SSH tunnel cannot be established.");
    // The same code 335544472 has two captions. With the flag true, as here, it names the host and
    // the security database; a real refused login in RealConnectionFailures gives "Cannot
    // establish connection to the server."
    TConnectionError refused = unreachable;
    refused.ErrorCode = 335544472;
    BuildConnectionError(refused, "srv", {}, true, caption, details);
    EXPECT_EQ(caption, "You can't connect to the host 'srv' because the security database isn't "
                       "defined.");
    EXPECT_EQ(GetConnectErrorText(3), "Cannot connect to the database. Database file is invalid.");
    // A code without a text of its own gives an empty string, not an error.
    EXPECT_EQ(GetConnectErrorText(6), "");
}

TEST_F(ErrorReports, StripMessagePrefix)
{
    // Each row holds message, prefix and expected rest. "fmEditor.qrData:" goes together with both
    // line breaks after it, while "fmEditorX" merely starts with the same letters and stays whole.
    // An empty prefix still cuts a leading "qrData:" line but leaves a message without one alone.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"fmEditor.qrData:\r\n\r\nunsuccessful metadata update", "fmEditor",
         "unsuccessful metadata update"},
        {"fmEditorX", "fmEditor", "fmEditorX"},
        {"Other text", "fmEditor", "Other text"},
        {"qrData:\r\nlock conflict", "", "lock conflict"},
        {"lock conflict on no wait transaction", "", "lock conflict on no wait transaction"},
    };
    for (const auto& [message, prefix, result] : cases)
        EXPECT_EQ(StripMessagePrefix(message, prefix), result) << message;
}

TEST_F(ErrorReports, DatabaseErrorBoxAndMetaErrorHandling)
{
    // EAbort is the silent exception: it must not open a box.
    ShowDatabaseError(EAbort());
    EXPECT_TRUE(Errors.empty());
    // The prefix "fmX" matches the start of "fmX.q:", so the details begin with "bad thing". The
    // caption comes from the separate "Table unknown" argument.
    ShowDatabaseError(EFIBError("fmX.q:\r\nbad thing", -204, 335544569, "Table unknown", "bad thing"),
                      "fmX");
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].Caption, "Table unknown");
    EXPECT_EQ(Errors[0].Details, "bad thing\r\nSQL Code: -204\r\nIB Error Number: 335544569");

    Errors.clear();
    // A QPointer turns null when its object is deleted, so isNull() shows whether HandleMetaError
    // deleted the object. A lost connection keeps it, even though the first flag is true here.
    QPointer<QObject> lost = new QObject;
    Server.HandleMetaError(EConnectionLost(QStringLiteral("gone")), lost, true, false);
    EXPECT_FALSE(lost.isNull());
    // The object survived the previous call and is used again. ENoItem deletes it although both
    // flags are false.
    QPointer<QObject> missing = lost;
    Server.HandleMetaError(ENoItem(QStringLiteral("none")), missing, false, false);
    EXPECT_TRUE(missing.isNull());
    QPointer<QObject> kept = new QObject;
    Server.HandleMetaError(ETransactionRollback(QStringLiteral("rolled back")), kept, false, false);
    EXPECT_FALSE(kept.isNull());
    // Lost connection, missing item and rollback have all passed without a box; the plain
    // exception below is the first to add one.
    EXPECT_TRUE(Errors.empty());
    Server.HandleMetaError(Exception(QStringLiteral("plain")), kept, false, false);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].Caption, "plain");
    // With both flags true the exception is raised again, and the object must already be deleted
    // by the time it reaches the caller.
    EXPECT_THROW(Server.HandleMetaError(Exception(QStringLiteral("again")), kept, true, true),
                 Exception);
    EXPECT_TRUE(kept.isNull());
}

TEST_F(ErrorReports, ReportOffTheMainThreadRaises)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    // Without an error nothing is reported.
    EXPECT_EQ(ReportConnectionError(db.get(), true), "");
    TIFServerIdent ident;
    ident.Host = "srv";
    ident.LastError.Message = "Unable to complete network request";
    ident.LastError.SQLCode = -902;
    ident.LastError.ErrorCode = 335544721;
    QString raised;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // An exception must not leave the function of a QThread, since that would end the program.
        // It is caught here and only its text is handed over.
        try {
            ReportIdentError(ident, true);
        } catch (const Exception& e) {
            raised = e.Message();
        }
    }));
    worker->start();
    // Waiting for the worker keeps the captured references valid and makes it correct to read
    // raised and Errors afterwards without a lock.
    worker->wait();
    EXPECT_EQ(raised, kUnreachable);
    EXPECT_TRUE(Errors.empty());
    // The same call on the main thread does not raise. It adds one box and returns the caption
    // followed by the details under "Last error:".
    const QString text = ReportIdentError(ident, true);
    EXPECT_TRUE(text.startsWith(kUnreachable + "\r\n\r\nLast error:\r\nUnable to complete"));
    ASSERT_EQ(Errors.size(), 1u);
}

TEST_F(ErrorReports, RealConnectionFailures)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    struct Case {
        QString host, path, password;
        QString caption;
        int errorCode;
    };
    const QString existing = env.newDatabasePath("never_created");
    // Each row fails at a different stage. The first reaches the server but names a missing file.
    // The second appends "/1", Firebird's notation for a port, so the network request fails before
    // the path matters. The third opens the sample database alias with a wrong password, so the
    // login is refused.
    const Case cases[] = {
        {env.host, "/nonexistent/folder/none.fdb", env.password,
         "Database file was not found on the host. Please check the database name in the "
         "Database Registration Info dialog.",
         335544344},
        {env.host + "/1", existing, env.password, kUnreachable, 335544721},
        {env.host, "employee", env.password + "-wrong", "Cannot establish connection to the server.",
         335544472},
    };
    for (const Case& c : cases) {
        // Each row must produce exactly one box of its own, so those of the row before are
        // dropped.
        Errors.clear();
        auto db = Database(c.host, c.path, c.password);
        EXPECT_FALSE(db->Connect()) << c.caption.toStdString();
        ASSERT_EQ(Errors.size(), 1u) << c.caption.toStdString();
        EXPECT_EQ(db->ConnectionError().ErrorCode, c.errorCode) << c.caption.toStdString();
        EXPECT_EQ(Errors[0].Caption, c.caption) << Errors[0].Details.toStdString();
        EXPECT_TRUE(Errors[0].Details.contains("IB Error Number: " + QString::number(c.errorCode)))
            << Errors[0].Details.toStdString();
    }
    Errors.clear();
    auto db = Database(env.host, existing, env.password);
    // The client library is loaded before any request can go out, so the failure carries no server
    // error number and the details hold only the fixed text.
    db->SetLibraryName("/nonexistent/libfbclient.so");
    EXPECT_FALSE(db->Connect());
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_TRUE(Errors[0].Caption.contains("/nonexistent/libfbclient.so"))
        << Errors[0].Caption.toStdString();
    EXPECT_EQ(Errors[0].Details, "Client file is not found");
}
