#pragma once

// The Firebird SQL editor's path from Execute to the first painted rows of its results
// grid, as the run benchmarks measure it.

#include "bench/common/BenchModel.h"
#include "bench/common/BenchTiming.h"
#include "dataview/run/IBDataFm.h"
#include "dataview/run/ThreadedDataFm.h"
#include "dataview/sqleditor/IBSQLEditorF.h"
#include "foundation/util/Classes.h"
#include "settings/IBOptions.h"
#include "sqleditor/BaseEditFm.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace harlock::bench {

// Settings, the Firebird grid, the SQL editor's creators and the connected model of the bench
// database; none (with a message) when it cannot connect.
inline std::unique_ptr<TIFDatabase> StartEditorModel(const char* database)
{
    CreateAppSettings();
    SetDataFrameFactory([](QWidget* owner, TManagerDatabase*) -> TBaseDataFrame* { return new TIBDataFrame(owner); });
    InstallIBSQLEditorCreators();
    std::unique_ptr<TIFDatabase> model(CreateMetaObject<TIFDatabase>(nullptr));
    registerModel(*model, QString::fromLocal8Bit(database));
    if (!model->Connect()) {
        std::fprintf(stderr, "cannot connect %s\n", database);
        return nullptr;
    }
    return model;
}

// Execute in the editor until the grid shows its first screen of rows, painted; stall gets
// the longest gap of the event loop meanwhile. The transaction is rolled back afterwards.
inline double EditorFirstRows(TIFDatabase& model, const QString& sql, int64_t rows, double* stall = nullptr)
{
    auto* editor = CreateForm<TfmIBSQLEditor>();
    editor->SetSkipConnectCheck(true);
    editor->resize(1200, 800);
    editor->SetDatabase(&model);
    editor->show();
    editor->frmEdit->SetText(sql + QStringLiteral(";"));
    QCoreApplication::processEvents();
    const int screenRows = int(std::min<int64_t>(25, rows));
    QElapsedTimer t;
    TStallMeter stalls;
    t.start();
    stalls.Start();
    editor->RunQuery(false);
    stalls.Mark();
    waitFor([&] {
        TThreadedDataFrame* frame = editor->DataFrame();
        return frame && !frame->IsRunning() && frame->RootView() && frame->RootView()->RecordCount() >= screenRows;
    });
    editor->repaint();
    const double elapsed = ms(t);
    const double longest = stalls.Stop();
    if (stall)
        *stall = longest;
    TIBAppSettings* settings = GetAppSettings();
    settings->GetTools()->DisableTransactConfirm = true;
    settings->GetTools()->TransactDefaultAction = TBaseToolOptions::tcRollback;
    editor->AskEndTransaction();
    delete editor;
    return elapsed;
}

} // namespace harlock::bench
