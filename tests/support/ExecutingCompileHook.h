#pragma once

// The compile dialog's stand-in for live tests.

#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "sqlparse/script/IFCompileStatements.h"

#include <QList>
#include <QStringList>

namespace harlock::test {

// The compile dialog's stand-in: each sequence's statements are kept in run and executed on
// the target; a failing statement adds its message to errors and refuses the run.
inline void InstallExecutingCompileHook(QList<QStringList>& run, QStringList& errors)
{
    CompileExecutorHook() = [&run, &errors](QObject*, TIFCompileSequence* sequence, QObject* target,
                                            bool, int32_t, int32_t, bool) {
        QStringList statements;
        for (int64_t i = 0; i < sequence->Count(); ++i)
            statements << sequence->GetStatement(i)->GetSQLText();
        run << statements;
        auto* database = qobject_cast<TIFDatabase*>(target);
        if (!database)
            return false;
        try {
            for (const QString& sql : statements)
                database->ExecuteSQL(sql);
        } catch (const std::exception& e) {
            errors << QString::fromUtf8(e.what());
            return false;
        }
        return true;
    };
}

} // namespace harlock::test
