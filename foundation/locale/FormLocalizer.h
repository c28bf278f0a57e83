#pragma once

#include "foundation/locale/LanguageSource.h"

#include <QFlags>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace harlock {

// Ordered "key=value" entries with case-insensitive key look-up.
class THashedStringList {
public:
    THashedStringList() = default;
    explicit THashedStringList(const QStringList& entries) { SetEntries(entries); }

    QStringList Entries() const;
    void SetEntries(const QStringList& entries);
    int Count() const { return int(FKeys.size()); }
    const QString& Key(int index) const { return FKeys.at(index); }
    const QString& Value(int index) const { return FValues.at(index); }
    int IndexOf(const QString& key) const;
    bool Contains(const QString& key) const { return IndexOf(key) >= 0; }
    QString ValueOf(const QString& key) const;
    // Replaces the value of an existing key, else appends.
    void Set(const QString& key, const QString& value);
    void RemoveAt(int index);
    void Clear();

private:
    void Reindex();
    QStringList FKeys;
    QStringList FValues;
    QHash<QString, int> FIndex;
};

// Comma text of string lists: items with blanks, control characters, commas or quotes
// are quoted; reading splits at commas and, outside quotes, at blanks.
QString ListToCommaTextW(const QStringList& items);
QStringList CommaTextToListW(const QString& text);
// Items written as comma text or in the language-file encoding, made plain comma text.
QString NormalizeCommaList(const QString& text);

// List-valued texts of objects that publish them through an API rather than a property
// (combo box items, tab captions, tree nodes); a GUI layer registers them per class.
struct TLocalizerListAccess {
    std::function<QStringList(QObject* object)> Read;
    std::function<void(QObject* object, const QStringList& items)> Write;
};
void RegisterLocalizerListProperty(const char* className, const QString& propertyPath,
                                   TLocalizerListAccess access);

// Marks an object (a frame) as owning the named objects below it for the property keys.
void SetLocalizationOwner(QObject* object, bool owner = true);

enum TQSaveOption { soSaveEmpty = 0x1, soIgnoreDependencyIfEmpty = 0x2, soIncludeFrames = 0x4 };
Q_DECLARE_FLAGS(TQSaveOptions, TQSaveOption)

// Puts the texts of the active language into the text properties of its owner and of the
// objects the owner owns, and writes them back into a language file. The owner owns the
// named objects below it, down to (not into) objects that are owners themselves. Property
// keys use the design's names: "Caption" is the window title, group box or menu title or
// the text of other objects; "Hint" is the tool tip; "Text" the text.
class TQFormLocalizer : public TQCustomLocalizer {
    Q_OBJECT
public:
    using TQPropProcessingEvent =
        std::function<void(QObject* sender, QObject* object, const QString& propertyPath,
                           QString& value, bool& allow)>;
    using TQPropProcessedEvent = std::function<void(
        QObject* sender, QObject* object, const QString& propertyPath, const QString& value)>;
    using TQPropBeforeLocalize = std::function<void(QObject* sender, QString& section)>;

    // Raises EQLocalError without an owner or when the owner already has one.
    explicit TQFormLocalizer(QObject* owner);
    ~TQFormLocalizer() override;

    void Localize() override;
    virtual void LocalizeSection(const QString& section);
    void SaveTexts() override;
    virtual void SaveSection(const QString& section);
    void DoLanguageChanging(int index, bool& allow) override;
    void DoLanguageChanged() override;
    void UpdateAllLanguages(QObject* component) override;

    void StoreOriginals();
    void CollectOriginals(const QStringList& propertyPaths);
    void RestoreOriginals();

    QStringList PropNames() const { return FPropNames; }
    void SetPropNames(const QStringList& names);
    QStringList Originals() const { return FOriginals.Entries(); }
    void SetOriginals(const QStringList& entries) { FOriginals.SetEntries(entries); }
    QStringList Dependencies() const { return FDependencies.Entries(); }
    void SetDependencies(const QStringList& entries);
    QStringList Excluded() const { return FExcluded; }
    void SetExcluded(const QStringList& paths);

    void Assign(const TQFormLocalizer& other);

    static QString GetComponentPath(QObject* component, QObject* root);
    static QString GetPropertyPath(QObject* component, QObject* root, const QString& propertyPath);

    TQSaveOptions SaveOptions;
    TQPropProcessingEvent OnPropertyLocalizing;
    TQPropProcessingEvent OnPropertySaving;
    TQPropProcessedEvent OnPropertyLocalized;
    TQPropProcessedEvent OnPropertySaved;
    TQPropBeforeLocalize OnBeforeLocalize;

protected:
    virtual void DoPropertyLocalizing(QObject* object, const QString& path, bool& allow,
                                      QString& value);
    virtual void DoPropertyLocalized(QObject* object, const QString& path, const QString& value);
    virtual void DoPropertySaving(QObject* object, const QString& path, bool& allow,
                                  QString& value);
    virtual void DoPropertySaved(QObject* object, const QString& path, const QString& value);

private:
    QObject* Owner() const { return parent(); }
    bool IsExcluded(const QString& path) const;
    bool FindTarget(const QString& key, QObject*& target, QString& propertyPath) const;
    void ApplyPropertyText(QObject* target, const QString& path, const QStringList& names,
                           const QString& text);
    void WritePropertyText(QObject* object, const QString& path, const QString& text);
    QString ReadPropertyText(QObject* object, const QString& path) const;
    void RestoreOriginals(const QStringList& names, bool remove);
    void WalkOwnerTree(QObject* component, QObject* root, const QStringList& names,
                       const QString& section, THashedStringList* target);
    void SaveComponent(QObject* component, const QStringList& names, const QString& section,
                       THashedStringList* target);
    void ApplyBiDiMode(int mode);

    QStringList FPropNames;
    THashedStringList FOriginals;
    THashedStringList FDependencies;
    QStringList FExcluded;
};

// The flag operators live beside their flags, where argument-dependent lookup finds them.
Q_DECLARE_OPERATORS_FOR_FLAGS(TQSaveOptions)

} // namespace harlock
