#pragma once

// The bar button that carries an external tool on the main window's bars and in its
// "External Tools" menu.

#include "widgets/bars/BarManager.h"

#include <QIcon>
#include <QString>

namespace harlock {

// True when the file exists; the icon then takes the icon the platform gives its kind.
bool GetFileIcon(const QString& fileName, QIcon& icon);

class TetdxBarButton : public TBarButton {
    Q_OBJECT
public:
    TetdxBarButton(TBarManager* manager, const QString& name);

    QString ProgramFile() const { return FProgramFile; }
    QString WorkDir() const { return FWorkDir; }
    QString Params() const { return FParams; }
    // The tool's texts; the hint becomes the program's path and the glyph its icon.
    void SetTool(const QString& title, const QString& programFile, const QString& workDir, const QString& params,
                 int shortCut);

private:
    QString FProgramFile;
    QString FWorkDir;
    QString FParams;
};

} // namespace harlock
