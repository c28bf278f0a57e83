#pragma once

#include "foundation/util/SysErrors.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

namespace harlock {

class EQLocalError : public Exception {
public:
    using Exception::Exception;
};

inline const QString kMessageStringsSection = QStringLiteral("Message Strings");
inline const QString kGeneralSettingsSection = QStringLiteral("General Settings");

// Values of language files: quoted segments and #nn character codes.
QString EncodeLanguageText(const QString& text);
QString DecodeLanguageText(const QString& value);

// Font character-set names of "FontCharSet": unknown names read as 1 (DEFAULT_CHARSET),
// unknown codes write as "DEFAULT_CHARSET".
int FontCharSetFromName(const QString& name);
QString FontCharSetToName(int code);

// An INI file held in memory: sections and keys compare without case, the first
// occurrence counts, lines without "=" stay where they are. The file is 8-bit text in
// the system code page (UTF-8 when it starts with a UTF-8 byte-order mark).
class TQLocalIniFile {
public:
    // Reads the file when it exists.
    explicit TQLocalIniFile(const QString& fileName);
    virtual ~TQLocalIniFile();

    const QString& FileName() const { return FFileName; }
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;
    virtual QString ReadString(const QString& section, const QString& key,
                               const QString& defaultValue) const;
    virtual void WriteString(const QString& section, const QString& key, const QString& value);
    // Entries "key=value" of the section, in file order.
    virtual void ReadSection(const QString& section, QStringList& entries) const;
    virtual void EraseSection(const QString& section);
    // Removes every section (in memory only).
    void Clear();
    // Writes the whole file; raises EQLocalError when it cannot be created.
    void UpdateFile() const;

    QString ToText() const;
    void SetText(const QString& text);

protected:
    const QString* FindValue(const QString& section, const QString& key) const;

private:
    struct Line {
        QString Key;
        QString Value;
        bool HasValue = false;
    };
    struct Section {
        QString Name;
        QList<Line> Lines;
        QHash<QString, qsizetype> Index; // lower-case key -> first line
    };
    Section* FindSection(const QString& name);
    const Section* FindSection(const QString& name) const;

    QString FFileName;
    QList<Section> FSections;
    QHash<QString, qsizetype> FSectionIndex; // lower-case name -> first section
};

// The file of the active language: values decoded on read, encoded on write, and the
// whole file written at every change.
class TQLanguageFile : public TQLocalIniFile {
public:
    using TQLocalIniFile::TQLocalIniFile;
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const override;
    void WriteString(const QString& section, const QString& key, const QString& value) override;
    void ReadSection(const QString& section, QStringList& entries) const override;
    void EraseSection(const QString& section) override;
};

class TQCustomLanguageSource;

// Receives the language changes of its source (the form localizer derives from it).
class TQCustomLocalizer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString About READ About WRITE SetAbout STORED false)
    Q_PROPERTY(bool ClearBeforeSave MEMBER ClearBeforeSave)
    Q_PROPERTY(QString _Version READ About WRITE SetAbout STORED false)
public:
    using TQLangChangingEvent = std::function<void(QObject* sender, int index, bool& allow)>;
    using TNotifyEvent = std::function<void(QObject* sender)>;

    explicit TQCustomLocalizer(QObject* owner = nullptr);
    ~TQCustomLocalizer() override;

    TQCustomLanguageSource* Source() const { return FSource; }
    virtual void SetSource(TQCustomLanguageSource* source);

    virtual void Localize() = 0;
    virtual void SaveTexts() {}
    virtual void DoLanguageChanging(int index, bool& allow);
    virtual void DoLanguageChanged();
    virtual void UpdateAllLanguages(QObject* component) = 0;

    QString About() const { return {}; }
    void SetAbout(const QString&) {}

    // The file of the source's active language; empty without one.
    QString GetActiveLanguageFile() const;

    bool ClearBeforeSave = false;
    TQLangChangingEvent OnLanguageChanging;
    TNotifyEvent OnLanguageChanged;

protected:
    friend class TQCustomLanguageSource;
    // The source is being destroyed.
    virtual void SourceDestroyed();
    bool FDestroying = false;

private:
    TQCustomLanguageSource* FSource = nullptr;
};

// Settings of the active language, read from its "General Settings" section.
class TQLanguageSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString LanguageName READ LanguageName WRITE SetLanguageName)
    Q_PROPERTY(int BiDiMode READ BiDiMode WRITE SetBiDiMode)
    Q_PROPERTY(int FontCharSet READ FontCharSet WRITE SetFontCharSet)
public:
    // Raises EQLocalError "Language source must be specified!" without a source.
    explicit TQLanguageSettings(TQCustomLanguageSource* source);

    virtual QString LanguageName() const;
    virtual void SetLanguageName(const QString& name);
    virtual int BiDiMode() const;
    virtual void SetBiDiMode(int mode);
    virtual int FontCharSet() const;
    virtual void SetFontCharSet(int charSet);
    void Assign(const TQLanguageSettings& other);

private:
    bool Stored() const;
    // Keeps the value while the settings are stored or the source is read-only, else writes
    // the text under the key; nothing while the source loads.
    void Put(uint8_t& field, int value, const QString& key, const QString& text);
    TQCustomLanguageSource* FSource;
    uint8_t FBiDiMode = 0;
    uint8_t FCharSet = 1;
};

// The list of languages and the active one. Every read and write names its section, so
// lookups from several threads and a language change on the main thread do not interfere.
class TQCustomLanguageSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString About READ About WRITE SetAbout STORED false)
    Q_PROPERTY(int ActiveLanguage READ ActiveLanguage WRITE SetActiveLanguage)
    Q_PROPERTY(QStringList Languages READ Languages WRITE SetLanguages)
    Q_PROPERTY(QString OriginalName MEMBER OriginalName)
    Q_PROPERTY(QString _Version READ About WRITE SetAbout STORED false)
public:
    using TQLangChangingEvent = TQCustomLocalizer::TQLangChangingEvent;
    using TNotifyEvent = TQCustomLocalizer::TNotifyEvent;

    explicit TQCustomLanguageSource(QObject* owner = nullptr);
    ~TQCustomLanguageSource() override;

    int ActiveLanguage() const { return FActiveLanguage; }
    virtual void SetActiveLanguage(int index);
    const QStringList& Languages() const { return FLanguages; }
    // Copies the entries and deactivates the language.
    void SetLanguages(const QStringList& languages);
    TQLanguageSettings* ActiveSettings() const { return FSettings.get(); }

    // The file part of a language entry; empty for -1. Raises EQLocalError
    // "Index out of bounds (%d)" for other indices outside the list.
    QString GetLanguageValue(int index) const;
    QString GetLanguageFileName(int index) const;

    virtual bool GetReadOnly() const { return true; }
    // The section's text for key (decoded), or the default (decoded).
    virtual QString ReadString(const QString& section, const QString& key,
                               const QString& defaultValue) const;
    virtual void WriteString(const QString& section, const QString& key, const QString& value);
    // Entries "key=decoded text" of the section; empty values are left out.
    virtual void ReadSection(const QString& section, QStringList& entries) const;
    virtual void WriteSection(const QString& section, const QStringList& entries);
    virtual void EraseSection(const QString& section);
    virtual void ClearTexts();

    void AddLocalizer(TQCustomLocalizer* localizer, bool allow);
    void RemoveLocalizer(TQCustomLocalizer* localizer);
    void NotifyLocalizers();
    QList<TQCustomLocalizer*> Localizers() const { return FLocalizers; }

    // Loading from stored properties: the active index is applied at EndLoading.
    void BeginLoading();
    void EndLoading();
    bool IsLoading() const { return FLoading; }

    void Assign(const TQCustomLanguageSource& other);

    QString About() const { return {}; }
    void SetAbout(const QString&) {}

    QString OriginalName = QStringLiteral("Original");
    TNotifyEvent OnLanguageChanged;
    TQLangChangingEvent OnLanguageChanging;
    // Optional rewrite of a language's file name.
    std::function<QString(const QString& fileName)> OnGetLanguageFileName;

protected:
    virtual void DoLanguageChanging(int index, bool& allow);
    virtual void DoLanguageChanged();
    virtual void ActivateLanguage() {}
    virtual void DeactivateLanguage() {}
    void CheckWritable() const;

    // Guards the open file against lookups from other threads.
    mutable QReadWriteLock FLock{QReadWriteLock::Recursive};

private:
    int FActiveLanguage = -1;
    int FLoadingIndex = -1;
    bool FLoading = false;
    bool FReady = false;
    QList<TQCustomLocalizer*> FLocalizers;
    QStringList FLanguages;
    std::unique_ptr<TQLanguageSettings> FSettings;
};

class TQFileLanguageSource : public TQCustomLanguageSource {
    Q_OBJECT
    Q_PROPERTY(QString DefaultFileExt MEMBER DefaultFileExt)
public:
    using TQCustomLanguageSource::TQCustomLanguageSource;
    QString DefaultFileExt = QStringLiteral("lng");
};

class TQLanguageSource : public TQFileLanguageSource {
    Q_OBJECT
    Q_PROPERTY(bool SortSections MEMBER SortSections)
public:
    using TQFileLanguageSource::TQFileLanguageSource;
    ~TQLanguageSource() override;

    bool GetReadOnly() const override { return false; }
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const override;
    void WriteString(const QString& section, const QString& key, const QString& value) override;
    void ReadSection(const QString& section, QStringList& entries) const override;
    void WriteSection(const QString& section, const QStringList& entries) override;
    void EraseSection(const QString& section) override;
    void ClearTexts() override;
    void Assign(const TQLanguageSource& other);

    bool SortSections = false;

protected:
    void ActivateLanguage() override;
    void DeactivateLanguage() override;

private:
    std::unique_ptr<TQLanguageFile> FFile;
};

// Text lookup. The installed procedure answers (identifier, default, section) -> result;
// without one every lookup gives its default.
using TLocalizeProc = std::function<void(const QString& identifier, const QString& defaultText,
                                         const QString& section, QString& result)>;
void SetLocalizeProc(TLocalizeProc proc);
// A lookup procedure that reads from a language source while it exists.
TLocalizeProc LanguageSourceLookup(TQCustomLanguageSource* source);

QString LocalizeMessage(const QString& identifier, const QString& defaultText);
QString LocalizeString(const QString& identifier, const QString& defaultText);
// LocalizeMessage of an identifier literal and its UTF-8 default text: the one short form
// the windows and frames use.
QString Loc(const char* identifier, const char* defaultText);
QString LocalizeSetting(const QString& identifier, const QString& defaultText);
// The looked-up format filled with args; the unformatted text when they do not fit it.
QString LocalizeFormat(const QString& identifier, const QString& defaultFormat,
                       const QVariantList& args);

} // namespace harlock
