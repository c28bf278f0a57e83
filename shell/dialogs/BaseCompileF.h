#pragma once

// What the compile dialog and the editors share: the compile dialog's empty base, the
// version-control hook told around a compilation, and the SQL reference help pages.

#include "shell/dialogs/DialogF.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace harlock {

class TMetaDatabase;

// The base of the compile dialog; adds nothing to the dialog base.
class TfmBaseCompile : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmBaseCompile(QWidget* parent = nullptr);
    ~TfmBaseCompile() override;
};

// The version-control hook of one compilation; the base does nothing and is never active.
class TVCCompile {
public:
    virtual ~TVCCompile() = default;

    // Right after the hook is made for a database.
    virtual void BeginCompile() {}
    // After a compilation that was not cancelled and executed statements.
    virtual void CommitStatements(const QString& statements, const QString& comment) {}
    // When the dialog is freed after a successful compilation.
    virtual void EndCompile() {}
    virtual bool IsActive() const { return false; }
    virtual int32_t GetOption() const { return 0; }

    // Set by the compile dialog before it hands over the executed statements.
    uint8_t StatementsSent = 0;
};

// Where a version-control provider makes its own hook; nothing installs one by default.
using TVCCompileFactory =
    std::function<TVCCompile*(TMetaDatabase* database, QObject* transaction, QObject* dialog)>;
void SetVersionControlHookFactory(TVCCompileFactory factory);

// The provider's hook when one is installed and a database is given, else a plain
// TVCCompile. The caller owns the result.
TVCCompile* CreateVersionControlHook(TMetaDatabase* database, QObject* transaction, QObject* dialog);

// The topics of the SQL reference, indexed 0..22; empty text outside the table.
constexpr int SqlHelpTopicCount = 23;
QString GetSqlHelpTopic(int index);
// The page of a topic: the "ibsql" folder of the help pages, the topic and ".html".
QString SqlHelpPagePath(int index);
// Opens the topic's page; a missing folder or page does nothing (false).
bool ShowSqlHelpTopic(int index);

} // namespace harlock
