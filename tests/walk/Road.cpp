#include "tests/walk/Road.h"

#include "explorer/DBExplorerF.h"
#include "platform/DeferredDeleteHold.h"
#include "script/BaseSQLScriptF.h"
#include "shell/TolvBaseF.h"
#include "shell/Main.h"
#include "shell/StartUp.h"
#include "tests/support/FbTestEnv.h"
#include "tests/walk/ModalAnswer.h"
#include "widgets/navbar/NavBar.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>
#include <QTreeWidget>

#include <zlib.h>

#include <gtest/gtest.h>

namespace harlock::walk {

namespace {

TRoad* GRoad = nullptr;

const char* const kEmployeeScript = "/usr/share/doc/firebird3.0-common-doc/examples/employee.sql.gz";

QString Plain(QString text)
{
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QStringLiteral("...")))
        text.chop(3);
    return text.trimmed();
}

QByteArray ReadGzip(const QString& path)
{
    QByteArray data;
    gzFile file = gzopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return data;
    char buffer[65536];
    int read = 0;
    while ((read = gzread(file, buffer, sizeof buffer)) > 0)
        data.append(buffer, read);
    gzclose(file);
    return data;
}

// Runs a client tool with the login from the environment; its output on failure.
QString RunTool(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return program + QStringLiteral(" did not start: ") + process.errorString();
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        return program + QStringLiteral(" did not finish");
    }
    const QString output = QString::fromLocal8Bit(process.readAll());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + output;
    return {};
}

} // namespace

struct TStrayModalWatch::TState {
    QTimer Timer;
    QPointer<QWidget> Modal;
    qint64 Since = 0;
};

TStrayModalWatch::TStrayModalWatch(int boundMs) : F(std::make_unique<TState>())
{
    F->Timer.setInterval(100);
    QObject::connect(&F->Timer, &QTimer::timeout, [this, boundMs] {
        QWidget* modal = QApplication::activeModalWidget();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // An armed answer gives up on its own, after its own bound.
        if (modal != F->Modal || TModalAnswer::ArmedCount() > 0) {
            F->Modal = modal;
            F->Since = now;
            return;
        }
        if (!modal || now - F->Since < boundMs)
            return;
        ADD_FAILURE() << "a modal window nobody answered stayed open for " << boundMs << " ms:\n"
                      << DescribeTopLevels().toStdString();
        Road().ShotWindow(modal);
        F->Modal = nullptr;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    F->Timer.start();
}

TStrayModalWatch::~TStrayModalWatch() = default;

TRoad& Road() { return *GRoad; }

namespace {

const char* const kShownOrder = "walkShownOrder";

// Numbers each widget at its first show; the number goes with the widget.
class TShownOrderWatch : public QObject {
public:
    uint64_t Last = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && !watched->property(kShownOrder).isValid())
            watched->setProperty(kShownOrder, QVariant::fromValue<qulonglong>(++Last));
        return false;
    }
};

TShownOrderWatch* ShownOrderWatch()
{
    static QPointer<TShownOrderWatch> watch;
    if (!watch) {
        watch = new TShownOrderWatch;
        watch->setParent(qApp);
        qApp->installEventFilter(watch);
    }
    return watch;
}

} // namespace

uint64_t ShownMark()
{
    return ShownOrderWatch()->Last;
}

uint64_t ShownOrder(const QWidget* widget)
{
    return widget ? widget->property(kShownOrder).toULongLong() : 0;
}

bool IsClosingForm(const QWidget* widget)
{
    const auto* form = qobject_cast<const TBaseForm*>(widget);
    return form && form->HasVisualState(vsClosing);
}

QWidget* PickedScriptWindow()
{
    for (TfmBaseSQLScript* window : SQLScriptWindows())
        if (!IsClosingForm(window))
            return window->isVisible() ? window : nullptr;
    return nullptr;
}
void SetRoad(TRoad* road) { GRoad = road; }

// Notes and closes the news window whenever it shows.
class TNewsWatch : public QObject {
public:
    explicit TNewsWatch(TRoad* road) : FRoad(road) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            watched->objectName() == QLatin1String("fmVuriRideru")) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->isWindow()) {
                FRoad->NewsWindowsSeen << FRoad->StepStem;
                QTimer::singleShot(0, window, [window] { window->close(); });
            }
        }
        return false;
    }

private:
    TRoad* FRoad;
};

TRoad::TRoad() : FNewsWatch(std::make_unique<TNewsWatch>(this)) {}

TRoad::~TRoad()
{
    StartUp.reset();
    DropEmployee();
}

TfmMain* TRoad::Main() const
{
    return StartUp ? qobject_cast<TfmMain*>(StartUp->MainWindow()) : nullptr;
}

TfmDBExplorer* TRoad::Explorer() const
{
    return Main() ? qobject_cast<TfmDBExplorer*>(Main()->Explorer()) : nullptr;
}

// As the screen shows it a moment later: navigation bars rebuilt where a rebuild waits for
// the next turn of the event loop, and the layouts asked for done before any paint.
void TRoad::SettleForShot(QWidget* window)
{
    for (TNavBar* bar : window->findChildren<TNavBar*>())
        bar->Flush();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void TRoad::Shot()
{
    if (ShotDir.isEmpty() || StepStem.isEmpty())
        return;
    if (QWidget* main = Main(); main && main->isVisible()) {
        SettleForShot(main);
        main->grab().save(ShotDir + QLatin1Char('/') + StepStem + QStringLiteral(".png"));
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal())
            ShotWindow(w);
}

void TRoad::ShotWindow(QWidget* window, const QString& suffix)
{
    if (ShotDir.isEmpty() || StepStem.isEmpty() || !window)
        return;
    QString name = window->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(window->metaObject()->className()).section(QStringLiteral("::"), -1);
    if (!suffix.isEmpty())
        name += QLatin1Char('-') + suffix;
    SettleForShot(window);
    window->grab().save(ShotDir + QLatin1Char('/') + StepStem + QLatin1Char('-') + name + QStringLiteral(".png"));
}

QString TRoad::EmployeeConnection() const { return test::FbTestEnv::get().remote(EmployeePath); }

QString TRoad::BuildEmployee()
{
    const test::FbTestEnv& env = test::FbTestEnv::get();
    EmployeePath = env.newDatabasePath(QStringLiteral("walk-employee"));
    QByteArray script = ReadGzip(QString::fromLatin1(kEmployeeScript));
    const QByteArray create = "create database 'employee.fdb';";
    const qsizetype at = script.indexOf(create);
    if (at < 0)
        return QStringLiteral("%1 has no \"%2\" line (package firebird3.0-examples)")
            .arg(QString::fromLatin1(kEmployeeScript), QString::fromLatin1(create));
    // Created empty first, to switch forced writes off for the load, then filled.
    const QByteArray target = "'" + EmployeeConnection().toUtf8() + "'";
    QString error = RunTool(QStringLiteral("isql-fb"), {QStringLiteral("-q")},
                            "create database " + target + ";\n");
    if (error.isEmpty())
        error = RunTool(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("async"), EmployeeConnection()});
    if (!error.isEmpty())
        return error;
    script.replace(at, create.size(), "connect " + target + ";");
    return RunTool(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail")}, script);
}

void TRoad::DropEmployee()
{
    if (EmployeePath.isEmpty())
        return;
    if (Admin.handle())
        Admin.detach();
    test::IscTestDb drop;
    if (drop.attach(EmployeeConnection()))
        drop.drop();
    EmployeePath.clear();
}

QString TRoad::ServerValue(const QString& sql)
{
    QList<QStringList> rows;
    if (!Admin.query(sql, &rows))
        return QStringLiteral("<error: %1>").arg(Admin.error());
    if (rows.isEmpty() || rows.first().isEmpty())
        return QStringLiteral("<no row>");
    return rows.first().first();
}

bool TRoad::ServerRuns(const QString& fragment)
{
    return Admin.othersRun(fragment);
}

QString TRoad::OtherAttachments()
{
    QList<QStringList> rows;
    const QString sql = QStringLiteral(
        "select a.mon$attachment_id, a.mon$remote_process, a.mon$state, a.mon$timestamp, "
        "(select first 1 cast(substring(s.mon$sql_text from 1 for 120) as varchar(120)) "
        "from mon$statements s where s.mon$attachment_id = a.mon$attachment_id and s.mon$state = 1) "
        "from mon$attachments a where a.mon$system_flag = 0 and a.mon$attachment_id <> current_connection");
    if (!Admin.query(sql, &rows))
        return QStringLiteral("<error: %1>").arg(Admin.error());
    QStringList lines;
    for (const QStringList& row : rows)
        lines << row.join(QStringLiteral(" | "));
    lines << QStringLiteral("deferred deletions held: %1").arg(TDeferredDeleteHold::Holding() ? "yes" : "no");
    return lines.join(QLatin1Char('\n'));
}

bool WaitFor(const std::function<bool()>& condition, int ms, const QString& what)
{
    if (QTest::qWaitFor(condition, ms))
        return true;
    ADD_FAILURE() << "waited " << ms << " ms for " << what.toStdString() << "; on screen:\n"
                  << DescribeTopLevels().toStdString();
    return false;
}

bool Activate(QWidget* window)
{
    QWidget* top = window->window();
    top->raise();
    top->activateWindow();
    QApplication::setActiveWindow(top);
    return WaitFor([top] { return QApplication::activeWindow() == top; }, 60000,
                   QStringLiteral("window %1 to become active").arg(top->objectName()));
}

bool ClickMenu(QWidget* window, const QStringList& path)
{
    QMenuBar* bar = nullptr;
    for (QMenuBar* b : window->findChildren<QMenuBar*>())
        if (b->isVisible())
            bar = b;
    if (!bar) {
        ADD_FAILURE() << "no visible menu bar in " << window->objectName().toStdString();
        return false;
    }
    auto find = [](const QList<QAction*>& actions, const QString& caption) -> QAction* {
        for (QAction* a : actions)
            if (a->isVisible() && !a->isSeparator() && Plain(a->text()) == caption)
                return a;
        return nullptr;
    };
    auto captions = [](const QList<QAction*>& actions) {
        QStringList list;
        for (QAction* a : actions)
            if (a->isVisible() && !a->isSeparator())
                list << Plain(a->text()) + (a->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        return list.join(QStringLiteral(", ")).toStdString();
    };
    Activate(window);
    QAction* top = find(bar->actions(), path.value(0));
    if (!top || !top->menu()) {
        ADD_FAILURE() << "no menu \"" << path.value(0).toStdString() << "\" in the menu bar: " << captions(bar->actions());
        return false;
    }
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    QMenu* menu = top->menu();
    if (!WaitFor([menu] { return menu->isVisible(); }, 60000,
                 QStringLiteral("menu %1 to open").arg(path.value(0))))
        return false;
    for (int i = 1; i < path.size(); ++i) {
        QAction* item = find(menu->actions(), path[i]);
        if (!item || !item->isEnabled()) {
            ADD_FAILURE() << "menu item \"" << path[i].toStdString() << "\" "
                          << (item ? "is disabled" : "is missing") << " in " << path.value(i - 1).toStdString()
                          << ": " << captions(menu->actions());
            menu->close();
            bar->setActiveAction(nullptr);
            return false;
        }
        const QRect place = menu->actionGeometry(item);
        if (item->menu()) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, place.center());
            menu = item->menu();
            if (!WaitFor([menu] { return menu->isVisible(); }, 60000, QStringLiteral("menu %1 to open").arg(path[i])))
                return false;
            continue;
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, place.center());
    }
    return true;
}

QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& caption, QTreeWidgetItem* parent)
{
    if (!parent) {
        const QList<QTreeWidgetItem*> found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.value(0);
    }
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == caption)
            return parent->child(i);
    return nullptr;
}

QStringList ChildCaptions(QTreeWidgetItem* node)
{
    QStringList list;
    for (int i = 0; node && i < node->childCount(); ++i)
        list << node->child(i)->text(0);
    return list;
}

} // namespace harlock::walk
