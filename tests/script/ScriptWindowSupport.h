/*
 * Gives script window tests a fixture that opens windows, records what they ask, report and show
 * as errors, and answers their questions from a queue. Open ties the window's callbacks to the
 * fixture's lists, so a test fills Answers before the step that asks. WaitUntil keeps serving
 * events while a test waits, and TearDown deletes the windows while those lists still exist.
 */
#pragma once

// The SQL Script window for the tests: over the program's server kind and settings on a
// private registry store, with its questions answered from a list.

#include "script/IBSQLScriptF.h"
#include "shell/BaseChildF.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "tests/servers/ServersTestSupport.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <deque>
#include <ostream>
#include <functional>

namespace harlock::test {

// The condition is checked before the time, so one that already holds returns true at once. A
// condition that stays false makes this a fixed wait that still serves events.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

class ScriptWindowTest : public ServersTest {
protected:
    void TearDown() override
    {
        for (TfmBaseSQLScript* w : SQLScriptWindows()) {
            w->SetClosingFlag(true);
            delete w;
        }
        ChildWindowHooks().RegisteredDatabases = nullptr;
        ServersTest::TearDown();
    }
    TfmIBSQLScript* Open()
    {
        auto* window = CreateForm<TfmIBSQLScript>();
        window->OnAsk = [this](const QString& text, const QStringList& buttons) {
            Questions << text;
            // Answers are zero-based button indexes, used front first. With none queued the last
            // button is taken: 2 of three.
            if (Answers.empty())
                return int(buttons.size()) - 1;
            const int answer = Answers.front();
            Answers.pop_front();
            return answer;
        };
        window->OnInform = [this](const QString& text, bool&) { Informed << text; };
        window->OnShowError = [this](const QString& text) { Shown << text; };
        window->resize(900, 600);
        window->show();
        QApplication::processEvents();
        return window;
    }
    static bool WaitLoaded(TfmBaseSQLScript* window)
    {
        return WaitUntil([window] { return !window->frmEdit->IsLoading(); });
    }

    QStringList Questions;
    QStringList Informed;
    QStringList Shown;
    std::deque<int> Answers;
};

} // namespace harlock::test

// QString is in the global namespace, so GoogleTest finds this by argument-dependent lookup only
// outside harlock::test.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
