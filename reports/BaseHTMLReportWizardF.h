#pragma once

// The HTML Report wizard: the database and the output folder, the object types, the style
// sheet with its preview, the header, footer and DDL size, then the run in a worker with
// progress and Stop; the settings keep in ".rtp" templates.

#include "reports/HTMLReport.h"
#include "shell/wizards/ThreadedWizardF.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSlider;
class QTabWidget;
class QTemporaryDir;
class QTextBrowser;
class QTimer;
class QToolButton;
class QUrl;

namespace harlock {

class TMetaDatabase;
class TProgressFrame;
class TSyntaxMemo;
struct THTMLReportSettings;

class TfmBaseHTMLReportWizard : public TfmThreadedWizard {
    Q_OBJECT
public:
    explicit TfmBaseHTMLReportWizard(QWidget* parent = nullptr);
    ~TfmBaseHTMLReportWizard() override;

    void AfterConstruction() override;
    void InitWizard() override;
    void LoadTemplate(const QString& fileName) override;
    void SaveTemplate(const QString& fileName) override;
    QString GetTemplatesKey() const override;
    int GetImageIndex() const override { return 104; }
    QString GetWindowText() const override;
    void SetDatabase(TMetaDatabase* database) override;
    bool CanGoNext() const override;
    TWizardThread* CreateThread() override;
    void ProcessFinished() override;
    void UpdateButtons() override;
    // Stop also cancels the statement in progress.
    void BeforeStop() override;

    // The thread of a run for these settings (the flavour's worker).
    virtual TWizardThread* CreateReportThread(const THTMLReportSettings& settings) = 0;
    // The databases the list offers: the connected registered ones.
    virtual QList<TMetaDatabase*> ConnectedDatabases() const;
    // The product name and web address of the default footer.
    virtual QString ProductName() const;
    virtual QString ProductWebAddress() const;

    void SetSourceObject(QObject* object) { FSourceObject = object; }
    // The database the wizard starts on (before AfterConstruction); else the tool database.
    void SetStartDatabase(TMetaDatabase* database);
    QString GetDefaultHeader() const;
    QString GetDefaultFooter() const;
    // The default output folder of a database (or of none).
    QString GetDefaultOutputDir(TMetaDatabase* database) const;
    THTMLReportObjectTypes GetReportedObjects() const;
    void SetReportedObjects(const THTMLReportObjectTypes& types);
    // Adds an object type to the list, checked.
    QCheckBox* AddReportedObject(const QString& caption, THTMLReportObjectType type);
    void ClearReportedObjects();
    QList<QCheckBox*> ReportedObjectItems() const { return FItems; }

    // Writes the sample page and the editor's sheet into the wizard's private folder and
    // shows the page.
    void RenderPreview();
    // The style sheet editor's lines and whether they were changed since the start.
    QStringList StyleSheetLines() const;
    bool StyleSheetModified() const { return FCSSModified; }
    // The timer's step of the template list, at once (tests).
    void ApplyChosenTemplate();
    QString PreviewFolder() const;
    int PreviewRenderCount() const { return FRenders; }

    // How the index page is opened after a run (the desktop's browser by default).
    static std::function<void(const QUrl& url)> PageOpener;

    QComboBox* cbSourceDB = nullptr;
    QLineEdit* edPath = nullptr;
    QToolButton* buBrowse = nullptr;
    QWidget* tsOptions = nullptr;
    QGroupBox* cgReportedObjects = nullptr;
    QWidget* tsCSS = nullptr;
    QTabWidget* pcCSSEditor = nullptr;
    QWidget* tsCSSPreview = nullptr;
    QWidget* tsCSSText = nullptr;
    QComboBox* cbCSSTemplate = nullptr;
    QTextBrowser* wbHTMLReport = nullptr;
    TSyntaxMemo* CSSMemo = nullptr;
    QWidget* tsHeaders = nullptr;
    QPlainTextEdit* mmHeader = nullptr;
    QPlainTextEdit* mmFooter = nullptr;
    QSlider* tbDDLFontSize = nullptr;
    QCheckBox* chShowReport = nullptr;
    TProgressFrame* ProgressFrame = nullptr;
    QTimer* tiChangeTemplate = nullptr;
    QString TemplateFileName;

protected:
    void PageChanged() override;
    // A wheel turned over the template list changes the sheet only while the list has the
    // focus.
    bool eventFilter(QObject* watched, QEvent* event) override;
    QWidget* OptionsButtonsRow() const { return FOptionsButtons; }

private:
    void BuildPages();
    void FillDatabases();
    void DatabaseChosen(int index);
    void SetEditorText(const QStringList& lines);
    void EditorChanged();

    QList<TMetaDatabase*> FDatabases;
    QPointer<TMetaDatabase> FStartDatabase;
    QList<QCheckBox*> FItems;
    QWidget* FOptionsButtons = nullptr;
    QObject* FSourceObject = nullptr;
    std::unique_ptr<QTemporaryDir> FPreviewDir;
    bool FTrackCSSChanges = false;
    bool FCSSModified = false;
    bool FFilling = false;
    int FRenders = 0;
};

} // namespace harlock
