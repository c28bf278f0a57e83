#pragma once

// How an external tool starts: its program with an argument list, never through a shell.

#include <QString>
#include <QStringList>

namespace harlock {

struct TExternalToolLaunch {
    QString Program;
    QStringList Arguments;
    QString WorkDir;
};

// The parameters split into arguments at blanks outside double quotes (a quoted part keeps
// its blanks, a doubled quote inside quotes is one quote). Nothing else is interpreted:
// ';', '|', '$(...)', '`' and '%' stay literal text of their argument.
QStringList ExternalToolArguments(const QString& params);
TExternalToolLaunch ExternalToolLaunchOf(const QString& program, const QString& params, const QString& workDir);

} // namespace harlock
