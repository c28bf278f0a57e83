#pragma once

// The Report Designer window: a free designer of report files (".fr3") among the
// program's child windows, never more than one. Its menus are the window's "Main Menu"
// bar; unsaved changes are asked about before a new or opened report replaces them and
// before the window closes.

#include "shell/BaseChildF.h"

#include <QString>

#include <memory>

class QMenuBar;

namespace harlock {

class TBarManager;
class TfrxDesigner;
class TfrxReport;

class TdmBaseReportTool : public TfmBaseChild {
    Q_OBJECT
public:
    static constexpr int32_t WindowKind = 173;

    explicit TdmBaseReportTool(QWidget* parent = nullptr);
    ~TdmBaseReportTool() override;

    int32_t GetObjectKind() const override { return WindowKind; }
    bool IsModified() const override;
    void ModifiedChanged(bool modified) override;
    QString GetBarsStoragePath() const override { return {}; }
    TBarManager* GetToolbars() const override { return bm; }
    QString GetStorageSection(int index) const override;
    void UpdateCaption() override;
    bool FormCloseQuery() override;
    // Nothing waits for the first activation: the modified state shows at once.
    bool IsFirstActivationPending() const override { return false; }

    // An empty report with one page, shown in the window.
    void ShowDesigner();

    // ---- the File commands
    void NewReport();
    // The open dialog in the report folder; HasFileName becomes whether a file was picked.
    // A file that cannot be read shows the load error and changes nothing.
    void OpenReport();
    // Loads a report file; false (error shown, nothing changed) when it cannot be read.
    bool LoadReportFile(const QString& fileName);
    // Saves to the file, or asks for one first when the report has none; false when the
    // save was cancelled or failed.
    bool SaveReport();
    bool SaveReportAs();
    void PreviewReport();
    // A report given by a caller: the document's bytes, the file it was read from and the
    // file it is saved to (empty: asked on the first save).
    void DesignReport(const QByteArray& document, const QString& fileName, const QString& saveFileName);

    TfrxReport& Report() const { return *frxRep; }
    TfrxDesigner* Designer() const { return frxDesigner; }
    QMenuBar* DesignerMenu() const { return FMenu; }
    QString FileName() const { return FFileName; }
    bool HasFileName() const { return FHasFileName; }
    bool FileChosen() const { return FFileChosen; }
    bool LastModified() const { return FLastModified; }

private:
    // Asks about unsaved changes; false when the user cancelled (or a save failed).
    bool CheckSaved();
    bool SaveTo(const QString& fileName);
    void ShowError(const QString& text, const QString& details);

    std::unique_ptr<TfrxReport> frxRep;
    TfrxDesigner* frxDesigner = nullptr;
    TBarManager* bm = nullptr;
    QMenuBar* FMenu = nullptr;
    QString FFileName;
    bool FHasFileName = false;
    bool FFileChosen = false;
    bool FDesignerCanClose = true;
    bool FLastModified = false;
};

// The window of InterBase and Firebird databases.
class TdmIBReportTool : public TdmBaseReportTool {
    Q_OBJECT
public:
    using TdmBaseReportTool::TdmBaseReportTool;
};

// The open designer window brought to the front, or a new one made by the installed
// creator and shown; nullptr without a creator.
TdmBaseReportTool* ShowReportDesigner();

} // namespace harlock
