#pragma once

// The Save Settings wizard: writes the chosen settings, templates, form placements, recent
// lists and database registrations into one registry-export file. The choices are taken
// on the main thread when the run starts; the worker only reads the registry and writes
// the file.

#include "shell/wizards/ThreadedWizardF.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;

namespace harlock {

class TExtraDualList;
class TMetaDatabase;
class TProgressFrame;
class TRegistry;
class TRegistrySerializer;
class TcxFilenameEdit;

// One entry of the selected list as the worker needs it.
struct TOptionsExportDatabase {
    QString Text;
    // False when no registered database has the entry's text.
    bool Found = false;
    QString Alias;
    int32_t Index = -1;
    // The index of the database's host among the registered hosts (-1: none).
    int32_t HostIndex = -1;
};

// What one run writes.
struct TOptionsExportChoice {
    QString FileName;
    bool RegInfo = false;
    bool FavoriteObjects = false;
    bool Tabs = false;
    bool Environment = false;
    bool Editor = false;
    bool Visual = false;
    bool KeyTemplates = false;
    bool ObjTemplates = false;
    bool ExtTools = false;
    bool Forms = false;
    bool MRUs = false;
    bool FavoriteQueries = false;
    int32_t Steps = 0;
    // The repository's own databases key goes along (all or more than are left selected).
    bool WriteDatabasesKey = false;
    QList<TOptionsExportDatabase> Databases;
    QString ProductBranch;
    QString SettingsKey;
    QString ObjTemplatesKey;
    QString RepositoryKey;
    QString FavoritesKey;
};

class TfmOptionsExport;

class TOptionsExportThread : public TWizardThread {
    Q_OBJECT
public:
    TOptionsExportThread(TfmOptionsExport* wizard, TProgressFrame* frame,
                         TOptionsExportChoice choice);
    ~TOptionsExportThread() override;

    // The serializer's value filter of the template keys: a "Value" string is written as
    // its text in the macro form, backslashes doubled.
    static void FilterTemplateValue(TRegistry* registry, const QString& valueName, bool& handled,
                                    QString& text, uint32_t type);
    // Writes what belongs to one selected database (nothing in the base; nullptr when no
    // registered database matches the entry).
    virtual void ExportDatabase(const TOptionsExportDatabase* database, int position);
    virtual void PrepareRun() {}

    const TOptionsExportChoice& Choice() const { return FChoice; }

protected:
    void run() override;
    TRegistrySerializer& Serializer() { return *FSerializer; }
    void WriteKey(const QString& key, bool recursive, bool filter = false);

private:
    void Execute();
    void RunSection(bool enabled, const QString& statusKey, const QString& status,
                    const std::function<void()>& write);
    void ExportRegInfo();
    void ExportFavoriteQueries();

    TProgressFrame* FFrame;
    TOptionsExportChoice FChoice;
    std::unique_ptr<TRegistrySerializer> FSerializer;
};

class TfmOptionsExport : public TfmThreadedWizard {
    Q_OBJECT
public:
    explicit TfmOptionsExport(QWidget* parent = nullptr);
    ~TfmOptionsExport() override;

    void AfterConstruction() override;

    void LoadTemplate(const QString& fileName) override;
    void SaveTemplate(const QString& fileName) override;
    int GetImageIndex() const override { return 157; }
    QString GetWindowText() const override;
    bool CanGoNext() const override;
    TWizardThread* CreateThread() override;

    virtual QString GetFilePrefix() const { return {}; }
    virtual QString GetObjTemplatesKey() const;
    // The favourite queries' key of the server object (empty: none are written).
    virtual QString GetFavoritesKey() const { return {}; }
    // Fills in what the worker needs of a registered database.
    virtual void DescribeDatabase(TMetaDatabase* database, TOptionsExportDatabase& entry) const;
    virtual TOptionsExportThread* CreateExportThread(TOptionsExportChoice choice);

    // The choices of the wizard's controls now (settings and registrations not saved).
    TOptionsExportChoice TakeChoice() const;
    // The registered databases as the lists show them: "alias [file]", sorted by alias
    // when the explorer options ask for it.
    static QStringList DatabaseEntries(QList<TMetaDatabase*>* databases = nullptr);

    int32_t StepCount = 0;
    QString TemplateFileName;

    QLabel* laFileName = nullptr;
    TcxFilenameEdit* edFileName = nullptr;
    QWidget* tsSettings = nullptr;
    QGroupBox* gbExportOptions = nullptr;
    QCheckBox* chDBRegInfo = nullptr;
    QCheckBox* chFavoriteObjects = nullptr;
    QCheckBox* cbTabs = nullptr;
    QCheckBox* chEnvOptions = nullptr;
    QCheckBox* chEditorOptions = nullptr;
    QCheckBox* chVisualOptions = nullptr;
    QCheckBox* chKeyTemplates = nullptr;
    QCheckBox* chObjTemplates = nullptr;
    QCheckBox* chExtTools = nullptr;
    QCheckBox* chForms = nullptr;
    QCheckBox* chMRU = nullptr;
    QCheckBox* chFavoriteQueries = nullptr;
    QWidget* tsDatabases = nullptr;
    TExtraDualList* dlDatabases = nullptr;
    QLabel* laReadyIntro = nullptr;
    TProgressFrame* ProgressFrame = nullptr;

    void UpdateButtons() override;

protected:
    void aNextExecute() override;
    void PageChanged() override;

private:
    void FormCreate();
    void Loaded();
    void chDBRegInfoPropertiesChange();
    void chPropertiesChange(QCheckBox* sender, bool checked);
    QList<QCheckBox*> SectionOptions() const;
    // The check boxes in the order of the template's "Options" idents.
    QList<QCheckBox*> TemplateOptions() const;
    bool FHasDatabases = false;
};

// Brings an open Save Settings wizard to the front, or makes one through the class
// factory; the wizard shows as a free window. Returns the wizard (nullptr when no
// creator is installed).
QWidget* ShowSettingsExportWizard();

} // namespace harlock
