#pragma once

#include "exportkit/Halvane4.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace harlock {

// "open" or "print" of a result file, installed by the program (the desktop's
// handler, the print spooler). Called on the main thread; failures stay unreported.
using THalvaneShellHook = std::function<void(const QString& verb, const QString& fileName)>;
void SetHalvaneShellHook(THalvaneShellHook hook);
// Puts text on the clipboard (an empty text clears it). Called on the main thread.
using THalvaneClipboardHook = std::function<void(const QString& text)>;
void SetHalvaneClipboardHook(THalvaneClipboardHook hook);

// The file name with "_", the date and "_", the time before its extension, in the
// short date and time formats without their separators.
QString StampFileNameWithDate(const QString& fileName, const QDateTime& now);
QString StampFileNameWithDate(const QString& fileName);

// The files of one run, written into a hidden folder beside the target (the same file
// system) and moved over their final names only when the run ends complete: a stopped or
// failed run leaves an existing file as it was and no partial one under the target's name.
class TExportStaging {
public:
    // Makes the folder; EHalvaneError with the system's reason when it cannot.
    explicit TExportStaging(const QString& target);
    // Removes the folder and whatever is still in it.
    ~TExportStaging();
    TExportStaging(const TExportStaging&) = delete;
    TExportStaging& operator=(const TExportStaging&) = delete;

    // The target's name inside the folder; side files named after it land beside it.
    QString StagedName() const { return FStagedName; }
    QString Target() const { return FTarget; }
    QString Folder() const { return FFolder; }
    // Moves every file of the folder beside the target, the target itself last; each
    // move replaces an existing file in one step.
    void Commit();

private:
    QString FTarget;
    QString FFolder;
    QString FStagedName;
};

// Exports into a file: creates the folder, runs the export into a staged file beside the
// target and moves it over the target when the run ends complete, then opens or prints it.
class THalvane4Text : public THalvane4 {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(bool ShowFile READ ShowFile WRITE SetShowFile)
    Q_PROPERTY(bool PrintFile READ PrintFile WRITE SetPrintFile)

public:
    explicit THalvane4Text(QObject* owner = nullptr);

    QString FileName() const { return FFileName; }
    void SetFileName(const QString& value) { FFileName = value; }
    bool ShowFile() const { return FShowFile; }
    void SetShowFile(bool value) { FShowFile = value; }
    bool PrintFile() const { return FPrintFile; }
    void SetPrintFile(bool value) { FPrintFile = value; }
    bool AppendDateTimeToFileName() const { return FAppendDateTimeToFileName; }
    void SetAppendDateTimeToFileName(bool value) { FAppendDateTimeToFileName = value; }
    QString LastFileName() const { return FLastFileName; }
    // Whether the last run's file was saved (false after a stop, a failure or a refusal).
    bool LastRunSaved() const { return FLastRunSaved; }
    // The name the run's file gets when it ends complete (FileName outside a run).
    QString TargetFileName() const { return FTargetFileName.isEmpty() ? FFileName : FTargetFileName; }

    void Execute() override;
    void SaveTemplate(TQIniFile& iniFile) override;
    void LoadTemplate(TQIniFile& iniFile) override;

protected:
    void ShowResult() override;
    virtual void RestoreFileName();
    virtual void StampFileName();
    // Runs run with the file name stamped for this run and staged (TExportStaging): while
    // it runs FileName is the staged name. A run that ends neither aborted nor by an
    // exception is moved to the target and starts the result timer; however the run ends,
    // cleanup runs first, then the staged files go and the name comes back.
    void RunStamped(const std::function<void()>& run, const std::function<void()>& cleanup = {});
    // RunStamped of RunExport, refused with message while required gives an empty setting
    // (read after the name is stamped).
    void RunRequiring(const std::function<QString()>& required, const QString& message,
                      const std::function<void()>& cleanup);
    // EHalvaneError "Access denied" when fileName exists and is read-only.
    static void RefuseReadOnlyTarget(const QString& fileName);
    // The folder of fileName (the program's folder for a bare name), created when missing.
    static void EnsureFileFolder(const QString& fileName);
    virtual QString GetShowFileName() { return FLastFileName; }
    virtual QString GetPrintFileName() { return FLastFileName; }

private:
    // The plain settings of the text exports in the GENERAL section of a template.
    static const TTemplateValue<THalvane4Text> kTemplateValues[];
    // The export into the file, its folder made first.
    void WriteFile();

    QString FFileName;
    QString FSavedFileName;
    QString FLastFileName;
    QString FTargetFileName;
    bool FLastRunSaved = false;
    bool FShowFile = false;
    bool FPrintFile = false;
    bool FAppendDateTimeToFileName = false;
};

// Adds the header and footer lines.
class THalvane4AdvancedText : public THalvane4Text {
    Q_OBJECT
    Q_PROPERTY(QStringList Header READ Header WRITE SetHeader)
    Q_PROPERTY(QStringList Footer READ Footer WRITE SetFooter)

public:
    using THalvane4Text::THalvane4Text;
    void SaveTemplate(TQIniFile& iniFile) override;
    void LoadTemplate(TQIniFile& iniFile) override;
};

// Adds captions and value formats.
class THalvane4FormatText : public THalvane4AdvancedText {
    Q_OBJECT
    Q_PROPERTY(bool AllowCaptions READ AllowCaptions WRITE SetAllowCaptions)
    Q_PROPERTY(QStringList Captions READ Captions WRITE SetCaptions)
    Q_PROPERTY(harlock::THalvaneFormats* Formats READ Formats WRITE SetFormats)
    Q_PROPERTY(QStringList UserFormats READ UserFormats WRITE SetUserFormats)

public:
    THalvaneColumnSettings ColumnSettings() const override;
    using THalvane4AdvancedText::THalvane4AdvancedText;
    void SaveTemplate(TQIniFile& iniFile) override;
    void LoadTemplate(TQIniFile& iniFile) override;
};

// Adds value formats without separators (the SQL script).
class THalvane4FormatTextSQL : public THalvane4AdvancedText {
    Q_OBJECT
    Q_PROPERTY(harlock::THalvaneFormats* Formats READ Formats WRITE SetFormats)
    Q_PROPERTY(QStringList UserFormats READ UserFormats WRITE SetUserFormats)

public:
    THalvaneColumnSettings ColumnSettings() const override;
    using THalvane4AdvancedText::THalvane4AdvancedText;
    void SaveTemplate(TQIniFile& iniFile) override;
    void LoadTemplate(TQIniFile& iniFile) override;
};

// Exports into memory and puts the text on the clipboard; the formats built on it
// write UTF-16.
class THalvane4Memory : public THalvane4 {
    Q_OBJECT

public:
    using THalvane4::THalvane4;
    void Execute() override;
    // The text of the last run.
    QString LastText() const { return FLastText; }

private:
    QString FLastText;
};

// Template sections of the line lists: "line0", "line1", ... keys.
void WriteTemplateLines(TQIniFile& iniFile, const QString& section, const QStringList& lines);
QStringList ReadTemplateLines(TQIniFile& iniFile, const QString& section);

// The masks and texts of a template's "FORMATS" section.
struct THalvaneTemplateFormats {
    QString Integer;
    QString Float;
    QString Date;
    QString Time;
    QString DateTime;
    QString Currency;
    QString BooleanTrue;
    QString BooleanFalse;
    QString NullString;
};
// The one reader of the section's masks and texts: a key the file does not hold keeps
// its value in current.
THalvaneTemplateFormats ReadTemplateFormats(TQIniFile& iniFile, const THalvaneTemplateFormats& current);

} // namespace harlock
