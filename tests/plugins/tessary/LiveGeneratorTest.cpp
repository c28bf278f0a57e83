// The built module through the program's plug-in manager, with the program wired as it
// starts, on scratch databases read back over attachments of their own.
#include "tests/explorer/LivePluginHostFixture.h"
#include "tests/plugins/tessary/RecordingHost.h"

#include "explorer/plugins/PluginManager.h"
#include "explorer/plugins/PluginsProcs.h"
#include "shell/BaseDBDependF.h"
#include "shell/dialogs/WaitingFm.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/TcpProxy.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/ImageLists.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace harlock;
using namespace harlock::test;

namespace {

// HARLOCK_TESSARY has to expand to a string literal, since QStringLiteral takes nothing else. The
// path goes to dlopen and to RegisterLibrary, and ModuleSpan compares loaded objects with its
// canonical form.
const QString kTessary = QStringLiteral(HARLOCK_TESSARY);

// The visible top-level window of that object name, or nullptr.
QWidget* Window(const char* name)
{
    // Hidden windows are passed over, so a progress dialog that was hidden counts as absent here.
    // Tests that want to read a hidden one look it up with findChild on the form instead.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

// A missing control adds a failure with its name but does not leave the calling function, because
// EXPECT goes on. Callers use the returned pointer at once, so the control has to exist on the
// form they pass.
template <class T> T* Control(QWidget* form, const char* name)
{
    T* control = form->findChild<T*>(QLatin1String(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Calls onShow as a widget shows, within its show().
class TShowHook : public QObject {
public:
    explicit TShowHook(std::function<void(QWidget*)> onShow) : FOnShow(std::move(onShow)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            FOnShow(static_cast<QWidget*>(watched));
        // The event goes on to the widget, so the hook only watches and the window shows as usual.
        return false;
    }

private:
    std::function<void(QWidget*)> FOnShow;
};

// Calls act on each widget that receives an event of that type; act's true drops the event.
class TEventHook : public QObject {
public:
    TEventHook(QEvent::Type type, std::function<bool(QWidget*)> act)
        : FType(type), FAct(std::move(act))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type is compared first and the cast comes after isWidgetType(), so act runs only for
        // a matching event on a real widget. Any other event gives false and is delivered
        // normally.
        return event->type() == FType && watched->isWidgetType() &&
               FAct(static_cast<QWidget*>(watched));
    }

private:
    QEvent::Type FType;
    std::function<bool(QWidget*)> FAct;
};

// Answers the generator's form once it is shown: act runs on it, then the form is closed.
class TFormAnswer {
public:
    // The timer starts in the constructor, so the object has to exist before the call that opens
    // the form. That call blocks in the form's own event loop, which delivers the ticks. The slot
    // captures this, so the object must also stay in place until the call returns.
    explicit TFormAnswer(std::function<void(QWidget*)> act) : FAct(std::move(act))
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            QWidget* form = Window("PluginForm");
            if (!form)
                return;
            // The timer stops before act runs, because act usually clicks Generate and events are
            // handled during that run. A further tick would find the form still visible and answer
            // it a second time.
            FTimer.stop();
            Shown = true;
            FAct(form);
            // The button is clicked only when its caption is "Close", the state it has after a
            // run. A progress window whose button says something else is left alone, so this
            // cannot cancel a run by mistake.
            if (auto* progress = Window("fmProgressDlg"))
                if (auto* button = progress->findChild<QPushButton*>(QStringLiteral("btnCancel"));
                    button && button->text() == QLatin1String("Close"))
                    button->click();
            // Closing the form is what lets the blocked Execute, trigger or plugin_execute call
            // return to the test.
            if (auto* close = form->findChild<QPushButton*>(QStringLiteral("btnClose")))
                close->click();
        });
        FTimer.start(10);
    }
    bool Shown = false;

private:
    std::function<void(QWidget*)> FAct;
    QTimer FTimer;
};

// Returns nullptr both when the form has no lvFields list and when no top-level item carries the
// name in its first column. The loop condition tests the list pointer before each use of it.
QTreeWidgetItem* Column(QWidget* form, const QString& name)
{
    auto* list = form->findChild<QTreeWidget*>(QStringLiteral("lvFields"));
    for (int i = 0; list && i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == name)
            return list->topLevelItem(i);
    return nullptr;
}

// The names come in the order of the list, so a comparison with an expected QStringList checks the
// order as well as the set. A form without the list gives an empty result.
QStringList Columns(QWidget* form)
{
    QStringList names;
    auto* list = form->findChild<QTreeWidget*>(QStringLiteral("lvFields"));
    for (int i = 0; list && i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(0);
    return names;
}

// Selects the column (showing its group) and ticks it.
void TickColumn(QWidget* form, const QString& name)
{
    // A failed ASSERT returns from this helper only; the calling lambda goes on with its next
    // step.
    QTreeWidgetItem* item = Column(form, name);
    ASSERT_NE(item, nullptr) << name.toStdString();
    // The item becomes current before it is ticked, so the setting controls that a caller edits
    // next belong to this column.
    item->treeWidget()->setCurrentItem(item);
    item->setCheckState(0, Qt::Checked);
}

// The characters are found by the code stored as item data, not by the text shown: 65 and 69
// select A to E. A code that is not in the list gives index -1, which clears the combo box. The
// settings changed are those of the column that is current at the time.
void SetChars(QWidget* form, int start, int end)
{
    auto* first = Control<QComboBox>(form, "cbStartChar");
    auto* last = Control<QComboBox>(form, "cbEndChar");
    first->setCurrentIndex(first->findData(start));
    last->setCurrentIndex(last->findData(end));
}

// Whether the module is mapped in this process.
bool ModuleMapped()
{
    // RTLD_NOLOAD gives a handle only if the library is already loaded, so the probe does not load
    // it. A handle obtained this way still adds a reference, and the dlclose below gives it back;
    // without that the probe itself would keep the module mapped.
    void* handle = dlopen(kTessary.toLocal8Bit().constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// The pages the module spans while it is mapped: {start, length}, or {0, 0}.
std::pair<uintptr_t, size_t> ModuleSpan()
{
    struct TFind {
        QString Path;
        uintptr_t Low = 0;
        // High left at 0 after the walk means that no loaded object had the module's path.
        uintptr_t High = 0;
    } find{QFileInfo(kTessary).canonicalFilePath()};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* f = static_cast<TFind*>(data);
            // Both paths are made canonical, so a name that reaches the file through a symbolic
            // link still matches. Returning 0 makes dl_iterate_phdr go on to the next object, and
            // the 1 further down ends the walk.
            if (!info->dlpi_name ||
                QFileInfo(QString::fromLocal8Bit(info->dlpi_name)).canonicalFilePath() != f->Path)
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD)
                    continue;
                // p_vaddr is relative to the load address. An object loaded at 0x70000000 with a
                // segment at 0x1000 of 0x2345 bytes gives low 0x70001000 and high 0x70003345. The
                // span kept runs from the lowest low to the highest high over the PT_LOAD
                // segments.
                const uintptr_t low = info->dlpi_addr + segment.p_vaddr;
                const uintptr_t high = low + segment.p_memsz;
                f->Low = f->Low == 0 ? low : std::min(f->Low, low);
                f->High = std::max(f->High, high);
            }
            return 1;
        },
        &find);
    if (find.High == 0)
        return {0, 0};
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // The start is rounded down and the end up to whole pages. With 4096-byte pages, 0x70001000 to
    // 0x70003345 becomes 0x70001000 to 0x70004000, a length of 0x3000 or three pages.
    const uintptr_t low = find.Low / page * page;
    const uintptr_t high = (find.High + page - 1) / page * page;
    return {low, size_t(high - low)};
}

// Keeps the free pages of a span unreadable, so that nothing is mapped there while it lives.
class TBlockedSpan {
public:
    // The span must start on a page boundary, as ModuleSpan returns it, and must be taken after
    // the module is unloaded, since only free pages can be claimed. An empty span claims nothing.
    explicit TBlockedSpan(std::pair<uintptr_t, size_t> span)
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        for (size_t at = 0; at < span.second; at += page) {
            void* want = reinterpret_cast<void*>(span.first + at);
            // MAP_FIXED_NOREPLACE fails on a page that is in use instead of replacing what is
            // there. Going page by page means one occupied page does not stop the others from
            // being blocked. A kernel that does not know the flag takes the address as a hint and
            // may answer with another place, which is unmapped again below.
            void* got = mmap(want, page, PROT_NONE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
            if (got == want)
                FPages.push_back(got);
            else if (got != MAP_FAILED)
                munmap(got, page);
        }
    }
    ~TBlockedSpan()
    {
        // Only the pages this object obtained are released, so mappings that others hold inside
        // the span stay untouched.
        for (void* p : FPages)
            munmap(p, size_t(sysconf(_SC_PAGESIZE)));
    }
    // A copy would hold the same addresses and unmap them a second time, by when something else
    // could be mapped there.
    TBlockedSpan(const TBlockedSpan&) = delete;
    TBlockedSpan& operator=(const TBlockedSpan&) = delete;
    size_t Pages() const { return FPages.size(); }

private:
    std::vector<void*> FPages;
};

class LiveGenerator : public LivePluginHostFixture {
protected:
    // Some tests of this fixture run without a server, so each test that needs one says so itself
    // with HARLOCK_REQUIRE_FB_SERVER() as its first statement.
    bool AllNeedTheServer() const override { return false; }
    // A scratch database made by the statements, registered and connected; its index.
    int CreateDatabase(const char* alias, const QStringList& statements)
    {
        const int index = LivePluginHostFixture::CreateDatabase(alias, 3, statements);
        // A negative index means that the database was not made; it is passed on without a
        // connection attempt, and callers stop on ASSERT_GE(db, 0). A failed connection is
        // recorded here, but the index is still returned.
        if (index >= 0) {
            EXPECT_EQ(Host.HostConnectDatabase(index), 0);
        }
        return index;
    }
    // One value read on the test's own attachment.
    QString Value(const QString& sql)
    {
        // Reader is separate from the connection the module writes through, so rows that were not
        // committed do not show in the result. A failed query, no rows or a row without columns
        // each add a failure and give an empty string, which toInt() turns into 0.
        QList<QStringList> rows;
        if (!Reader->query(sql, &rows) || rows.isEmpty() || rows[0].isEmpty()) {
            ADD_FAILURE() << Reader->error().toStdString() << " " << sql.toStdString();
            return {};
        }
        return rows[0][0];
    }
    // Registers the module with a picture list; the registration's index.
    int Register(TIBPluginManager& manager)
    {
        // The picture list is set before the registration, and the registration's ImageIndex
        // refers to a picture in that list.
        manager.SetImages(&Images);
        EXPECT_TRUE(manager.RegisterLibrary(kTessary)) << PluginErrors.join('|').toStdString();
        if (manager.Count() > 0)
            manager.AddToMenuTree(manager.Item(manager.Count() - 1));
        // With nothing registered this is -1, which the callers' ASSERT_GE(index, 0) catches.
        return manager.Count() - 1;
    }

    // Generates rows rows into column X of table T of database db, from the form's Generate.
    static void GenerateX(QWidget* form, int db, int rows)
    {
        // The order matters: the database decides which tables are listed, and the table decides
        // which columns can be ticked. Databases are found by the host's index kept as item data,
        // tables by their name.
        auto* databases = Control<QComboBox>(form, "cbDatabases");
        databases->setCurrentIndex(databases->findData(db));
        auto* tables = Control<QComboBox>(form, "cbTables");
        tables->setCurrentIndex(tables->findText(QStringLiteral("T")));
        TickColumn(form, QStringLiteral("X"));
        Control<QSpinBox>(form, "seRecords")->setValue(rows);
        // The click returns when the run is over, whether it finished, failed or was cancelled.
        // Callers therefore read the status, the errors and the time since the cancel directly
        // after this call.
        Control<QPushButton>(form, "btnGenerate")->click();
    }

    // The manager is given a pointer to this list. As a fixture member it outlives the managers,
    // which are locals of the test bodies.
    TImageList Images{nullptr, QSize(16, 16)};
};

TEST_F(LiveGenerator, RegistersWithItsCommandsAndPictureAndUnloadsAfterEachRun)
{
    TIBPluginManager manager;
    const int index = Register(manager);
    ASSERT_GE(index, 0);
    TIBPluginRegistration* r = manager.Item(index);
    EXPECT_EQ(r->PluginName, QByteArray("Data Generator"));
    EXPECT_EQ(r->MenuCaption, QByteArray("&Data Generator"));
    EXPECT_EQ(
        r->Description,
        QStringLiteral(
            "Data Generator plugin allows you to generate and insert test data into tables."));
    EXPECT_TRUE(r->IsCommonTool);
    EXPECT_TRUE(r->PlaceOnToolbar);
    EXPECT_TRUE(r->UnloadAfterExecute);
    EXPECT_FALSE(r->HasOptions);
    ASSERT_GE(r->ImageIndex, 0) << "the module's picture";
    EXPECT_EQ(Images.Pixmap(r->ImageIndex).size(), QSize(16, 16));
    EXPECT_FALSE(ModuleMapped()) << "registering frees the library again";

    QWidget window;
    TBarManager bars(&window);
    auto* dock = new TBarDockControl(&bars, &window, QStringLiteral("dcMain"), dsTop);
    TBar* bar = bars.AddBar(QStringLiteral("Plugins"), QStringLiteral("Plugins"), dock);
    auto* menu = bars.AddItem<TBarSubItem>(QStringLiteral("bbPlugins"));
    auto* options = bars.AddItem<TBarSubItem>(QStringLiteral("bbOptions"));
    // One registered module gives one command, linked both in the Plugins menu and, because
    // PlaceOnToolbar is set, on the bar. HasOptions is false, so the options menu stays empty.
    EXPECT_EQ(manager.BuildMainCommands(&bars, &window, bar, menu, options), 1);
    ASSERT_EQ(menu->ItemLinks().Count(), 1);
    TBarItem* command = menu->ItemLinks()[0].Item;
    EXPECT_EQ(command->Caption(), QStringLiteral("&Data Generator"));
    ASSERT_EQ(bar->ItemLinks().Count(), 1);
    EXPECT_EQ(bar->ItemLinks()[0].Item->Hint(), QStringLiteral("Data Generator"));
    EXPECT_EQ(bar->ItemLinks()[0].Item->ImageIndex(), r->ImageIndex);
    EXPECT_EQ(options->ItemLinks().Count(), 0);

    // The second pass shows that the command still works after its library was unloaded, so the
    // registration has to load it again by itself.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        bool mappedDuringRun = false;
        TFormAnswer answer([&](QWidget* form) {
            mappedDuringRun = ModuleMapped();
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Test Data Generator"));
            EXPECT_TRUE(form->isModal());
            EXPECT_EQ(form->parentWidget(), &window);
        });
        // The trigger blocks until the form is closed, so mappedDuringRun and answer.Shown are
        // final on the next line.
        command->ItemAction()->trigger();
        EXPECT_TRUE(answer.Shown);
        EXPECT_TRUE(mappedDuringRun);
        EXPECT_FALSE(ModuleMapped()) << "unloaded after the call";
        EXPECT_EQ(r->Library, nullptr);
        // A window of a module class that outlived the call would point at code that is no longer
        // mapped, and its next event would crash the program.
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_TRUE(w->objectName() != QLatin1String("PluginForm") &&
                        w->objectName() != QLatin1String("fmProgressDlg"))
                << "a window of the module is left";
    }
    EXPECT_TRUE(PluginErrors.isEmpty()) << PluginErrors.join('|').toStdString();
}

// Runs only as the copy of the test below, a process where nothing but the module has used
// Qt::CheckState's meta type: three runs of the module, each loaded where the one before was
// not, the pages of the one before left unreadable.
TEST(TessaryModuleCopy, Run)
{
    if (qEnvironmentVariableIsEmpty("HARLOCK_TESSARY_RELOAD_CHILD"))
        GTEST_SKIP()
            << "runs only as the copy of TessaryModule.RunsAgainAfterBeingLoadedAtAnotherAddress";
    TRecordingHost& host = TRecordingHost::Instance();
    // The recording host is one shared instance, so it is reset before use and again at the end.
    // Nothing is reset between the three runs, which lets the committed rows add up.
    host.Reset();
    host.Databases = {
        {"shop", "/data/shop.fdb", true, {{"T", {{"X", rftInteger, "INTEGER", 4, 0, 0, {}}}}}}};
    const TPluginHostApi api = host.Api();
    // The blocks live outside the loop, so each span stays unreadable through the runs that follow
    // it. The third run can use neither the first address nor the second.
    std::vector<std::unique_ptr<TBlockedSpan>> blocked;
    std::vector<uintptr_t> starts;
    QStringList states;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        void* handle = dlopen(kTessary.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        auto execute = reinterpret_cast<TPluginExecuteProc>(dlsym(handle, "plugin_execute"));
        ASSERT_NE(execute, nullptr);
        // The span can be read only while the module is mapped; after the dlclose below it would
        // be {0, 0}.
        const std::pair<uintptr_t, size_t> span = ModuleSpan();
        // The form is answered before its first paint: painting a check box registers Qt's
        // own copy of the meta type first.
        bool shown = false;
        TEventHook answer(QEvent::UpdateRequest, [&](QWidget* form) {
            if (shown || form->objectName() != QLatin1String("PluginForm"))
                return false;
            // The flag is set before the work, so a further UpdateRequest that arrives during the
            // click is passed on and does not start a second answer.
            shown = true;
            // The item is ticked without being made current, unlike in TickColumn.
            QTreeWidgetItem* item = Column(form, QStringLiteral("X"));
            EXPECT_NE(item, nullptr);
            if (item)
                item->setCheckState(0, Qt::Checked);
            Control<QSpinBox>(form, "seRecords")->setValue(5);
            Control<QPushButton>(form, "btnGenerate")->click();
            QWidget* progress = Window("fmProgressDlg");
            // A missing window is recorded as text instead of ending the test, so the comparison
            // of states at the end shows which of the runs went wrong.
            states << (progress ? Control<QLabel>(progress, "lbStatus")->text()
                                : QStringLiteral("no progress"));
            if (progress)
                progress->close();
            Control<QPushButton>(form, "btnClose")->click();
            // Dropping the event keeps the form from being painted in answer to it, which is the
            // reason for using this event and not a timer.
            return true;
        });
        qApp->installEventFilter(&answer);
        execute(nullptr, &api);
        qApp->removeEventFilter(&answer);
        dlclose(handle);
        ASSERT_TRUE(shown);
        // A module that stayed loaded would be handed out again by the next dlopen at the same
        // address, and the run would prove nothing about a reload.
        ASSERT_FALSE(ModuleMapped());
        // A length of 0 would mean that the module was not found among the loaded objects, and
        // then no page would be blocked.
        ASSERT_NE(span.second, 0u);
        starts.push_back(span.first);
        // This comes after the dlclose, because the pages have to be free before they can be
        // claimed.
        blocked.push_back(std::make_unique<TBlockedSpan>(span));
    }
    EXPECT_NE(starts[0], starts[1]);
    EXPECT_NE(starts[1], starts[2]);
    EXPECT_EQ(states, (QStringList{"Done", "Done", "Done"}));
    // Three runs of 5 rows each, 3 * 5 = 15, and each of them committed.
    EXPECT_EQ(host.Committed.size(), 15);
    EXPECT_TRUE(host.Errors.isEmpty()) << host.Errors.join('|').toStdString();
    host.Reset();
}

// The module reads its ticks without a meta type of its own: Qt's registry keeps the first
// copy it is given, and a copy in an unloaded module is a dangling pointer that the next
// run's first lookup reads.
TEST(TessaryModule, RunsAgainAfterBeingLoadedAtAnotherAddress)
{
    QProcess copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This variable is what lets TessaryModuleCopy.Run go past its skip. It is set in the copy's
    // environment only, not in this process.
    env.insert(QStringLiteral("HARLOCK_TESSARY_RELOAD_CHILD"), QStringLiteral("1"));
    // With GTEST_OUTPUT inherited, the copy would write its own report to the place meant for this
    // process's report.
    env.remove(QStringLiteral("GTEST_OUTPUT"));
    copy.setProcessEnvironment(env);
    // Both channels go into one text, so the copy's failure messages and any loader errors appear
    // in the messages below.
    copy.setProcessChannelMode(QProcess::MergedChannels);
    copy.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=TessaryModuleCopy.Run")});
    ASSERT_TRUE(copy.waitForFinished(60000));
    const std::string out = copy.readAll().toStdString();
    EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit) << out;
    EXPECT_EQ(copy.exitCode(), 0) << out;
    // The exit code alone is not enough: it is also 0 when the test was skipped or when the filter
    // matched nothing. The OK line appears only if the body ran and passed.
    EXPECT_NE(out.find("[       OK ] TessaryModuleCopy.Run"), std::string::npos) << out;
}

TEST_F(LiveGenerator, AHostBlockOfAnotherVersionShowsNothing)
{
    // The module is loaded directly and not through the manager, because the test has to hand it
    // an altered host block.
    void* handle = dlopen(kTessary.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto execute = reinterpret_cast<TPluginExecuteProc>(dlsym(handle, "plugin_execute"));
    ASSERT_NE(execute, nullptr);
    // The two version cases keep the full size and the size case keeps the current version, so
    // each case has one reason to be refused. In the last one the stated size ends before
    // HostGetCurrentDatabase.
    const struct {
        const char* what;
        uint32_t abi;
        uint32_t size;
    } cases[] = {
        {"version 1", 1, sizeof(TPluginHostApi)},
        {"version 3", 3, sizeof(TPluginHostApi)},
        {"a block shorter than the first release's",
         PLUGIN_ABI_VERSION, uint32_t(offsetof(TPluginHostApi, HostGetCurrentDatabase) - 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPluginHostApi block = Host;
        block.AbiVersion = c.abi;
        block.Size = c.size;
        // Were the form to show, this would close it and keep the test from hanging. A refused
        // block makes execute return without the timer's slot having run, so Shown stays false.
        TFormAnswer answer([](QWidget*) {});
        TPluginCallContext context{};
        context.ObjectName = "";
        execute(&context, &block);
        EXPECT_FALSE(answer.Shown);
    }
    dlclose(handle);
}

// Every column type of a scratch table, 1,000 rows run from the Plugins menu.
TEST_F(LiveGenerator, FillsEveryColumnTypeWithinItsRanges)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const int db = CreateDatabase(
        "tessary_types",
        {QStringLiteral(
            "CREATE TABLE GEN_T (SI SMALLINT, I INTEGER, BI BIGINT, N NUMERIC(9,2), D DOUBLE "
            "PRECISION, "
            "F FLOAT, DT DATE, TM TIME, TS TIMESTAMP, C CHAR(10), V1 VARCHAR(1), "
            "V40 VARCHAR(40) CHARACTER SET UTF8, MEMO BLOB SUB_TYPE TEXT, B BOOLEAN NOT NULL, "
            "TWICE COMPUTED BY (I * 2))")});
    ASSERT_GE(db, 0);
    TIBPluginManager manager;
    const int index = Register(manager);
    ASSERT_GE(index, 0);
    QWidget window;
    TBarManager bars(&window);
    auto* menu = bars.AddItem<TBarSubItem>(QStringLiteral("bbPlugins"));
    manager.BuildMainCommands(&bars, &window, nullptr, menu, nullptr);
    ASSERT_EQ(menu->ItemLinks().Count(), 1);

    // The order is that of the CREATE TABLE statement, with TWICE left out because a computed
    // column takes no inserted value.
    const QStringList stored{"SI", "I",  "BI", "N",  "D",   "F",    "DT",
                             "TM", "TS", "C",  "V1", "V40", "MEMO", "B"};
    QStringList listed;
    QString databaseText;
    TFormAnswer answer([&](QWidget* form) {
        auto* databases = Control<QComboBox>(form, "cbDatabases");
        auto* tables = Control<QComboBox>(form, "cbTables");
        databases->setCurrentIndex(databases->findData(db));
        databaseText = databases->currentText();
        tables->setCurrentIndex(tables->findText(QStringLiteral("GEN_T")));
        listed = Columns(form);
        // All the columns are ticked first with their default settings; the steps after this
        // select single columns again and change only those.
        for (const QString& name : stored)
            TickColumn(form, name);
        for (const char* name : {"C", "V1", "V40"}) {
            // The controls edit the current column, so each name is selected before its settings
            // are touched. Without this the characters of one column would be set three times.
            Column(form, QString::fromLatin1(name))
                ->treeWidget()
                ->setCurrentItem(Column(form, QString::fromLatin1(name)));
            SetChars(form, 65, 69);
            // A minimum length of 0 lets empty values occur in C, which the check for an empty
            // CHAR(10) further down looks for.
            if (qstrcmp(name, "C") == 0)
                Control<QSpinBox>(form, "seMinLength")->setValue(0);
        }
        Column(form, QStringLiteral("TS"))
            ->treeWidget()
            ->setCurrentItem(Column(form, QStringLiteral("TS")));
        // TS gets its time part, with 08:00 and 20:00 as the hours at the ends. The rules below
        // check that no value lies before the first or after the second, and that some value has
        // an hour above 0.
        Control<QCheckBox>(form, "chIncludeTime")->setChecked(true);
        Control<QDateTimeEdit>(form, "deMinDate")
            ->setDateTime(QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC));
        Control<QDateTimeEdit>(form, "deMaxDate")
            ->setDateTime(QDateTime(QDate(2026, 1, 11), QTime(20, 0), Qt::UTC));
        Column(form, QStringLiteral("DT"))
            ->treeWidget()
            ->setCurrentItem(Column(form, QStringLiteral("DT")));
        Control<QDateTimeEdit>(form, "deMinDate")
            ->setDateTime(QDateTime(QDate(2026, 2, 1), QTime(0, 0), Qt::UTC));
        Control<QDateTimeEdit>(form, "deMaxDate")
            ->setDateTime(QDateTime(QDate(2026, 2, 5), QTime(0, 0), Qt::UTC));
        Control<QSpinBox>(form, "seRecords")->setValue(1000);
        Control<QPushButton>(form, "btnGenerate")->click();
        QWidget* progress = Window("fmProgressDlg");
        // A failure here leaves only the lambda. TFormAnswer still closes the form afterwards, so
        // the trigger below returns and the test ends normally.
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(Control<QLabel>(progress, "lbStatus")->text(), QStringLiteral("Done"));
        EXPECT_EQ(Control<QLabel>(progress, "lbGenerated")->text(), QStringLiteral("1000"));
    });
    menu->ItemLinks()[0].Item->ItemAction()->trigger();
    ASSERT_TRUE(answer.Shown);
    EXPECT_EQ(listed, stored) << "the computed column is not listed";
    EXPECT_TRUE(databaseText.startsWith(QStringLiteral("tessary_types [")))
        << databaseText.toStdString();
    EXPECT_TRUE(PluginErrors.isEmpty()) << PluginErrors.join('|').toStdString();

    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM GEN_T")), QStringLiteral("1000"));
    // Each condition selects rows that break the rule, so the count has to be 0. A comparison with
    // NULL is neither true nor false in SQL and would not be counted, which is why several rules
    // name IS NULL as well.
    const struct {
        const char* what;
        const char* sql; // counts the rows that break the rule
    } rules[] = {
        {"SMALLINT in -32768..32767", "SI NOT BETWEEN -32768 AND 32767 OR SI IS NULL"},
        {"NUMERIC(9,2) within its default range",
         "N NOT BETWEEN -21474836 AND 21474836 OR N IS NULL"},
        {"NUMERIC(9,2) whole numbers", "N <> CAST(N AS INTEGER)"},
        {"DOUBLE in [0, 10)", "D < 0 OR D >= 10 OR D IS NULL"},
        {"FLOAT in [0, 10)", "F < 0 OR F >= 10 OR F IS NULL"},
        {"only A to E",
         "C SIMILAR TO '%[^A-E ]%' OR V1 SIMILAR TO '%[^A-E]%' OR V40 SIMILAR TO '%[^A-E]%'"},
        {"VARCHAR(1) holds at most one character", "CHAR_LENGTH(V1) > 1 OR V1 IS NULL"},
        {"CHAR(10) trimmed to 0..10 characters", "CHAR_LENGTH(TRIM(C)) > 10 OR C IS NULL"},
        {"VARCHAR(40) up to 40 characters", "CHAR_LENGTH(V40) > 40 OR V40 IS NULL"},
        {"TIMESTAMP inside the range, the hours of both ends kept",
         "TS < TIMESTAMP '2026-01-01 08:00' OR TS > TIMESTAMP '2026-01-11 20:00'"},
        {"DATE inside the range, both ends included",
         "DT < DATE '2026-02-01' OR DT > DATE '2026-02-05'"},
        {"TIME of the day", "TM IS NULL"},
        {"BIGINT within 32 bits", "BI NOT BETWEEN -2147483648 AND 2147483647"},
    };
    for (const auto& rule : rules)
        EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM GEN_T WHERE ") +
                        QString::fromLatin1(rule.sql)),
                  QStringLiteral("0"))
            << rule.what;
    // The rules above would also hold for a column filled with one constant. These conditions ask
    // for variety: each must match at least one of the 1,000 rows.
    const struct {
        const char* what;
        const char* sql; // at least one row must match
    } seen[] = {
        {"true", "B"},
        {"false", "NOT B"},
        {"a TIMESTAMP with a time", "EXTRACT(HOUR FROM TS) > 0"},
        {"an empty CHAR(10)", "TRIM(C) = ''"},
        {"a negative SMALLINT", "SI < 0"},
        {"a fraction of a DOUBLE", "D <> CAST(D AS INTEGER)"},
    };
    for (const auto& s : seen)
        EXPECT_NE(
            Value(QStringLiteral("SELECT COUNT(*) FROM GEN_T WHERE ") + QString::fromLatin1(s.sql)),
            QStringLiteral("0"))
            << s.what;
}

TEST_F(LiveGenerator, CancelAfter40RowsCommitsTheRowsShownAndASecondGenerateRestarts)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const int db =
        CreateDatabase("tessary_cancel", {QStringLiteral("CREATE TABLE CANCEL_T (ID INTEGER)")});
    ASSERT_GE(db, 0);
    TIBPluginManager manager;
    const int index = Register(manager);
    ASSERT_GE(index, 0);
    QStringList states;
    QString countAfterCancel;
    QString shownAfterCancel;
    TFormAnswer answer([&](QWidget* form) {
        auto* databases = Control<QComboBox>(form, "cbDatabases");
        databases->setCurrentIndex(databases->findData(db));
        TickColumn(form, QStringLiteral("ID"));
        Control<QSpinBox>(form, "seRecords")->setValue(100);
        // Polled at the pending events between the host's blocks of rows: Cancel once 40 rows
        // or more are written.
        QTimer cancel;
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            QWidget* progress = Window("fmProgressDlg");
            if (progress && progress->property("Position").toInt() >= 40) {
                // The timer stops before the click, since the button would otherwise be clicked
                // again on the next tick, when it may already mean Close.
                cancel.stop();
                Control<QPushButton>(progress, "btnCancel")->click();
            }
        });
        cancel.start(0);
        Control<QPushButton>(form, "btnGenerate")->click();
        // This covers a run that ended without reaching 40 rows, so that the poll cannot act on
        // the second Generate below.
        cancel.stop();
        QWidget* progress = Window("fmProgressDlg");
        ASSERT_NE(progress, nullptr);
        states << Control<QLabel>(progress, "lbStatus")->text() + QLatin1Char('/') +
                      Control<QPushButton>(progress, "btnCancel")->text() + QLatin1Char('/') +
                      progress->windowTitle();
        // The count is read while the form is still open, so it shows that the cancel itself
        // committed the rows and not the closing of the form.
        countAfterCancel = Value(QStringLiteral("SELECT COUNT(*) FROM CANCEL_T"));
        shownAfterCancel = Control<QLabel>(progress, "lbGenerated")->text();

        // The second run counts from zero in the window but adds to the same table. If 64 rows
        // were in at the cancel, lbGenerated ends at 25 and the table holds 64 + 25 = 89.
        Control<QSpinBox>(form, "seRecords")->setValue(25);
        Control<QPushButton>(form, "btnGenerate")->click();
        EXPECT_EQ(Window("fmProgressDlg"), progress) << "the open window restarts";
        states << Control<QLabel>(progress, "lbStatus")->text() + QLatin1Char('/') +
                      Control<QLabel>(progress, "lbGenerated")->text();
    });
    EXPECT_TRUE(manager.Execute(nullptr, -1, {}, index));
    ASSERT_TRUE(answer.Shown);
    // The rows the window shows at the cancel are those committed.
    EXPECT_EQ(countAfterCancel, shownAfterCancel);
    EXPECT_GE(countAfterCancel.toInt(), 40);
    EXPECT_LT(countAfterCancel.toInt(), 100);
    EXPECT_EQ(states, (QStringList{"Interrupted!/Close/Generated!", "Done/25"}));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM CANCEL_T")).toInt(), countAfterCancel.toInt() + 25);
    EXPECT_TRUE(PluginErrors.isEmpty()) << PluginErrors.join('|').toStdString();
}

TEST_F(LiveGenerator, FailuresAreShownInTheHostsErrorBox)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TIBPluginManager manager;
    const int index = Register(manager);
    ASSERT_GE(index, 0);
    // No connected database yet: nothing to choose.
    QStringList empty;
    {
        TFormAnswer answer([&](QWidget* form) {
            // With no connected database both combo boxes and the column list are empty, and
            // Generate is disabled, so no run can be started from this state.
            empty << QString::number(Control<QComboBox>(form, "cbDatabases")->count())
                  << QString::number(Control<QComboBox>(form, "cbTables")->count())
                  << QString::number(Columns(form).size());
            EXPECT_FALSE(Control<QPushButton>(form, "btnGenerate")->isEnabled());
        });
        EXPECT_TRUE(manager.Execute(nullptr, -1, {}, index));
        EXPECT_TRUE(answer.Shown);
        EXPECT_EQ(empty, (QStringList{"0", "0", "0"}));
    }

    // The server makes no table of computed columns only; the form's own tests show that one.
    const int db = CreateDatabase(
        "tessary_fail", {QStringLiteral("CREATE TABLE CHECKED_T (X INTEGER CHECK (X < 0))")});
    ASSERT_GE(db, 0);
    // The query leaves out the reader's own attachment and counts the transactions of the others.
    // The count taken before the cases must come back after them, which shows that a failed run
    // ended its transaction.
    const QString otherTransactions = QStringLiteral(
        "SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    const QString before = Value(otherTransactions);
    const struct {
        const char* what;
        const char* table;
        bool tick;
        const char* error;
        // The server's reason on the box's next lines (empty: a box of one line).
        const char* reason;
    } cases[] = {
        {"no column ticked", "CHECKED_T", false, "There are no any fields selected!", ""},
        {"a CHECK failing on row 1", "CHECKED_T", true, "Failed to insert row 1; nothing was committed.",
         "Operation violates CHECK constraint"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PluginErrors.clear();
        QStringList columns;
        QStringList boxesDuringRun;
        TFormAnswer answer([&](QWidget* form) {
            auto* databases = Control<QComboBox>(form, "cbDatabases");
            databases->setCurrentIndex(databases->findData(db));
            auto* tables = Control<QComboBox>(form, "cbTables");
            tables->setCurrentIndex(tables->findText(QString::fromLatin1(c.table)));
            columns = Columns(form);
            if (c.tick) {
                TickColumn(form, QStringLiteral("X"));
                // The range 0 to 10 contains no value that meets CHECK (X < 0), so the very first
                // row fails whatever number is drawn.
                Control<QSpinBox>(form, "seMinInt")->setValue(0);
                Control<QSpinBox>(form, "seMaxInt")->setValue(10);
            }
            Control<QPushButton>(form, "btnGenerate")->click();
            // The boxes are copied while the form is still open. The comparison with PluginErrors
            // after the call then shows that closing the form added no further one.
            boxesDuringRun = PluginErrors;
            EXPECT_TRUE(Control<QPushButton>(form, "btnGenerate")->isEnabled());
            EXPECT_EQ(Window("fmProgressDlg"), nullptr);
        });
        EXPECT_TRUE(manager.Execute(nullptr, -1, {}, index));
        ASSERT_TRUE(answer.Shown);
        ASSERT_EQ(boxesDuringRun.size(), 1);
        // The first line is the failure in the plug-in's words and the lines after it give the
        // server's reason. With no column ticked nothing reaches the server, so the box has
        // exactly one line.
        const QStringList lines = boxesDuringRun.first().split(QLatin1Char('\n'));
        EXPECT_EQ(lines.first(), QString::fromLatin1(c.error));
        if (*c.reason) {
            ASSERT_GE(lines.size(), 2) << boxesDuringRun.first().toStdString();
            const QString reason = lines.mid(1).join(QLatin1Char('\n'));
            EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
            EXPECT_TRUE(boxesDuringRun.first().contains(QLatin1String("CHECKED_T")));
        } else {
            EXPECT_EQ(lines.size(), 1);
        }
        EXPECT_EQ(PluginErrors, boxesDuringRun) << "no other box";
        EXPECT_EQ(columns, QStringList{QStringLiteral("X")});
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM CHECKED_T")), QStringLiteral("0"));
    EXPECT_EQ(Value(otherTransactions), before) << "no transaction is left open";
}

// The server stops answering in the middle of a run: the waiting panel's Cancel ends the run
// within the cancel bound (the attachment dropped), the box names the row and why, and nothing
// is committed.
TEST_F(LiveGenerator, CancelOnASilentServerEndsTheRunWithinItsBound)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TTcpProxy proxy;
    const int db = CreateConnectedThrough(proxy, "tessary_silent");
    ASSERT_GE(db, 0);
    TIBPluginManager manager;
    const int index = Register(manager);
    ASSERT_GE(index, 0);
    // The network goes silent as the progress window shows, before the first row's call (the
    // statement's prepare among them) goes out.
    std::atomic<bool> silenced{false};
    TShowHook hook([&](QWidget* w) {
        if (!silenced && w->objectName() == QLatin1String("fmProgressDlg")) {
            // Forwarding is turned off before the flag is set. The cancel condition below reads
            // "silenced, yet forwarding" as a network that has come back, and the other order
            // would allow that state for a moment. The flag also limits this to the first time the
            // window shows.
            proxy.SetForwarding(false);
            silenced = true;
        }
    });
    qApp->installEventFilter(&hook);
    auto rescue = std::make_unique<TSilenceRescue>(proxy, silenced);
    // The panel's Cancel is clicked when it shows while the server is silent; once the network
    // is back without one, the run is stopped by the progress window (the test then fails).
    bool gaveUp = false;
    // The condition answers whether the waiting panel's Cancel may be clicked now. Before the
    // silence it says no, so an ordinary short wait is not cancelled. gaveUp makes the fallback
    // click on the progress window happen only once.
    TServerWaitCancel cancel([&] {
        if (!silenced || gaveUp)
            return false;
        if (proxy.Forwarding()) {
            gaveUp = true;
            if (QWidget* progress = Window("fmProgressDlg"))
                Control<QPushButton>(progress, "btnCancel")->click();
            return false;
        }
        return true;
    });
    // The value -1 stands for a time that was not taken, which the check for at least 0 below
    // would catch.
    qint64 afterCancel = -1;
    QStringList boxesDuringRun;
    TFormAnswer answer([&](QWidget* form) {
        PluginErrors.clear();
        // A million rows keep the run from ending by itself before the network is silenced and the
        // cancel is clicked.
        GenerateX(form, db, 1000000);
        afterCancel = cancel.SinceClick();
        boxesDuringRun = PluginErrors;
    });
    EXPECT_TRUE(manager.Execute(nullptr, -1, {}, index));
    cancel.Stop();
    qApp->removeEventFilter(&hook);
    // The rescue is held by pointer so that it can be ended here, once the run is over and before
    // the results are checked.
    rescue.reset();
    ASSERT_TRUE(answer.Shown);
    ASSERT_TRUE(silenced);
    ASSERT_TRUE(cancel.Clicked) << "the waiting panel showed with Cancel while the server was silent";
    // The bound and a margin for a loaded machine; without the drop the run never ends.
    EXPECT_GE(afterCancel, 0);
    EXPECT_LT(afterCancel, CancelBoundMs + 3000);
    ASSERT_FALSE(boxesDuringRun.isEmpty());
    EXPECT_TRUE(boxesDuringRun.first().startsWith(QLatin1String("Failed to insert row ")))
        << boxesDuringRun.join(u'|').toStdString();
    EXPECT_GT(boxesDuringRun.first().split(QLatin1Char('\n')).size(), 1) << "with the reason";
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("0"));
}

// The proxy that the commit of the test's host block silences, and the host's own commit.
TTcpProxy* gSilencedAtCommit = nullptr;
void (*gHostCommit)(void*) = nullptr;
// The host block takes a plain function pointer, which can carry no captured state, so the proxy
// and the real commit come from the globals above. Both have to be set before plugin_execute is
// called with this function in its block.
void CommitOnASilentServer(void* transaction)
{
    // The network goes silent before the real commit is called, so the inserts have already gone
    // through and the commit is the call that gets no answer.
    gSilencedAtCommit->SetForwarding(false);
    gHostCommit(transaction);
}

// The server goes silent as the rows are committed: the waiting panel's Cancel ends the commit
// within the cancel bound, and the run ends with the failure and its reason in the error box,
// the progress window gone without "Done", and nothing committed.
TEST_F(LiveGenerator, ACommitCancelledOnASilentServerIsShownAsAFailure)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TTcpProxy proxy;
    const int db = CreateConnectedThrough(proxy, "tessary_commit");
    ASSERT_GE(db, 0);
    void* module = dlopen(kTessary.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto execute = reinterpret_cast<TPluginExecuteProc>(dlsym(module, "plugin_execute"));
    ASSERT_NE(execute, nullptr);
    // The host block as the program hands it, its commit going out on a silent network.
    TPluginHostApi block = Host;
    gSilencedAtCommit = &proxy;
    gHostCommit = Host.HostCommitTransaction;
    block.HostCommitTransaction = CommitOnASilentServer;
    std::atomic<bool> silenced{false};
    auto rescue = std::make_unique<TSilenceRescue>(proxy, silenced);
    TServerWaitCancel cancel([&] {
        // The commit function knows nothing of the silenced flag, so the flag is set here, the
        // first time the condition finds the proxy not forwarding. While the rows are being
        // inserted the condition stays false and no wait is cancelled.
        if (proxy.Forwarding())
            return false;
        silenced = true;
        return true;
    });
    qint64 afterCancel = -1;
    QStringList boxesDuringRun;
    bool progressShown = true;
    QString status;
    TFormAnswer answer([&](QWidget* form) {
        PluginErrors.clear();
        GenerateX(form, db, 100);
        afterCancel = cancel.SinceClick();
        boxesDuringRun = PluginErrors;
        // The dialog is searched among the form's children and not with Window(), because it is
        // expected to be hidden by now. progressShown starts as true, so a dialog that is not
        // found fails the check below and does not pass unnoticed.
        if (auto* progress = form->findChild<QDialog*>(QStringLiteral("fmProgressDlg"))) {
            progressShown = progress->isVisible();
            status = Control<QLabel>(progress, "lbStatus")->text();
        }
    });
    TPluginCallContext context{};
    context.ObjectName = "";
    execute(&context, &block);
    cancel.Stop();
    rescue.reset();
    dlclose(module);
    ASSERT_TRUE(answer.Shown);
    ASSERT_TRUE(cancel.Clicked) << "the waiting panel showed with Cancel while the commit waited";
    EXPECT_GE(afterCancel, 0);
    EXPECT_LT(afterCancel, CancelBoundMs + 3000);
    ASSERT_EQ(boxesDuringRun.size(), 1) << boxesDuringRun.join(u'|').toStdString();
    const QStringList lines = boxesDuringRun.first().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(), QStringLiteral("Failed to commit the generated rows."));
    EXPECT_GT(lines.size(), 1) << "with the reason";
    EXPECT_FALSE(progressShown);
    EXPECT_NE(status.toStdString(), "Done");
    EXPECT_TRUE(TakePluginHostErrors().isEmpty()) << "the plug-in took the reason: no second box";
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("0"));
}

// The waiting panel's Cancel clicked after a block's last row ran, while the host's wait has not
// ended yet: the run stops there (no further block goes out) and nothing is committed.
TEST_F(LiveGenerator, ACancelAfterABlocksLastRowStopsTheRun)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const int db = CreateDatabase("tessary_late_cancel", {QStringLiteral("CREATE TABLE T (X INTEGER)")});
    ASSERT_GE(db, 0);
    TIBPluginManager manager;
    const int index = Register(manager);
    ASSERT_GE(index, 0);
    // The first block's worker waits after its rows until the panel's Cancel was clicked.
    std::mutex lock;
    std::condition_variable clickedSignal;
    bool clicked = false;
    int blocks = 0;
    // The hook counts blocks under the lock, and only the first call waits. wait_for gives up the
    // lock while it waits, so the click handler can take it. The predicate covers a click that
    // comes before the wait starts, and the 60 seconds keep a missing click from hanging the run.
    PluginStatementRanHook = [&] {
        std::unique_lock<std::mutex> held(lock);
        if (blocks++ == 0)
            clickedSignal.wait_for(held, std::chrono::seconds(60), [&] { return clicked; });
    };
    // The hook refers to locals of this test. The guard is declared after them and so runs before
    // they are destroyed, also when an ASSERT leaves the test early.
    const auto unhook = qScopeGuard([] { PluginStatementRanHook = nullptr; });
    TServerWaitCancel cancel({}, [&] {
        // The flag changes under the same lock that the waiting worker checks it with, so the
        // wake-up cannot fall between its check and its wait.
        const std::lock_guard<std::mutex> held(lock);
        clicked = true;
        clickedSignal.notify_all();
    });
    QStringList boxesDuringRun;
    QString status;
    TFormAnswer answer([&](QWidget* form) {
        PluginErrors.clear();
        GenerateX(form, db, 100);
        boxesDuringRun = PluginErrors;
        if (auto* progress = form->findChild<QDialog*>(QStringLiteral("fmProgressDlg")))
            status = Control<QLabel>(progress, "lbStatus")->text();
    });
    EXPECT_TRUE(manager.Execute(nullptr, -1, {}, index));
    cancel.Stop();
    ASSERT_TRUE(answer.Shown);
    ASSERT_TRUE(cancel.Clicked);
    EXPECT_EQ(blocks, 1) << "no block after the cancel";
    // The first block ends with row 32 of the 100, and the run stops there. Unlike the progress
    // window's Cancel, which commits the rows written so far, the waiting panel's Cancel leaves
    // the table empty.
    EXPECT_EQ(boxesDuringRun, QStringList{QStringLiteral("Cancelled after row 32; nothing was committed.")});
    EXPECT_NE(status.toStdString(), "Done");
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("0"));
    EXPECT_EQ(PluginErrors, boxesDuringRun) << "no box after the run";
}

// The progress window's Cancel works while the rows go to the server (its click comes during
// the host's wait for an insert): the run stops, the rows written are committed.
TEST_F(LiveGenerator, TheProgressCancelStopsALiveRun)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const int db = CreateDatabase("tessary_cancel", {QStringLiteral("CREATE TABLE T (X INTEGER)")});
    ASSERT_GE(db, 0);
    TIBPluginManager manager;
    const int index = Register(manager);
    ASSERT_GE(index, 0);
    // A real click on the progress window's Cancel once some rows are in.
    bool clicked = false;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        QWidget* progress = Window("fmProgressDlg");
        // Besides the row count, the guard checks that no click was made yet and that the window
        // is visible. Position may be well past 50 when a tick comes, so the test checks a range
        // of rows and not an exact number.
        if (clicked || !progress || progress->property("Position").toInt() < 50)
            return;
        // The flag is set before the click, because handling the click can let the timer fire
        // again.
        clicked = true;
        auto* cancel = progress->findChild<QPushButton*>(QStringLiteral("btnCancel"));
        // The event goes to the top-level window at the button's centre, mapped to that window's
        // coordinates, so it takes the path of a user's click. A direct click() on the button
        // would work even where input to the window is blocked.
        QTest::mouseClick(cancel->window()->windowHandle(), Qt::LeftButton, {},
                          cancel->mapTo(cancel->window(), cancel->rect().center()));
    });
    probe.start();
    QString status;
    TFormAnswer answer([&](QWidget* form) {
        // 100,000 rows leave the run far from its end when the click comes shortly after row 50; a
        // run that reached its end would show "Done" and fail the status check.
        GenerateX(form, db, 100000);
        if (QWidget* progress = Window("fmProgressDlg"))
            status = Control<QLabel>(progress, "lbStatus")->text();
    });
    EXPECT_TRUE(manager.Execute(nullptr, -1, {}, index));
    // The probe is stopped before the locals it refers to are read and destroyed.
    probe.stop();
    ASSERT_TRUE(answer.Shown);
    ASSERT_TRUE(clicked);
    EXPECT_EQ(status, QStringLiteral("Interrupted!"));
    const int rows = Value(QStringLiteral("SELECT COUNT(*) FROM T")).toInt();
    EXPECT_GE(rows, 50);
    EXPECT_LT(rows, 100000);
    EXPECT_TRUE(PluginErrors.isEmpty()) << PluginErrors.join(u'|').toStdString();
}

} // namespace

