/*
 * Looks up a program file's icon and fills a tool button with its program, folder, parameters and
 * shortcut.
 */
#include "shell/ExtToolButton.h"

#include <QFileIconProvider>
#include <QFileInfo>

namespace harlock {

bool GetFileIcon(const QString& fileName, QIcon& icon)
{
    const QFileInfo info(fileName.left(260));
    if (fileName.isEmpty() || !info.exists())
        return false;
    const QIcon found = QFileIconProvider().icon(info);
    // A file without an icon still returns true and leaves the caller's icon unchanged.
    if (!found.isNull())
        icon = found;
    return true;
}

TetdxBarButton::TetdxBarButton(TBarManager* manager, const QString& name) : TBarButton(manager, name) {}

void TetdxBarButton::SetTool(const QString& title, const QString& programFile, const QString& workDir,
                             const QString& params, int shortCut)
{
    FProgramFile = programFile;
    FWorkDir = workDir;
    FParams = params;
    SetCaption(title);
    SetHint(programFile);
    SetShortCut(shortCut);
    QIcon icon;
    // A missing program clears the glyph, so no icon of an earlier tool remains.
    SetGlyph(GetFileIcon(programFile, icon) ? icon : QIcon());
    SetEnabled(!programFile.isEmpty());
}

} // namespace harlock
