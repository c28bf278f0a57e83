#pragma once

#include "widgets/core/WindowState.h"

#include "foundation/util/Exception.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;

namespace harlock {

class TRegistry;

// A window's placement as stored.
struct TFormPlacement {
    QRect NormalBounds;
    int State = wsNormal;
    bool Valid = false;
};

// Bounds moved, and shrunk where they are larger, to lie inside area (a placement stored
// on a larger screen or resolution).
QRect FitIntoArea(const QRect& bounds, const QRect& area);
// Bounds moved, never resized, into area: past the right or bottom edge back to it, then
// past the left or top edge, so a rectangle larger than area keeps its top left there.
QRect MoveIntoArea(const QRect& bounds, const QRect& area);

// Keeps a form's placement, stored properties ("bbDBInspector.Down", "paResults.Height")
// and named values ("WinState", "MDI", "DBExplorerWidth", ...) in the registry store under
// <IniFileName>\<IniSection>. The placement is kept as the values "Left", "Top", "Width",
// "Height" and "State" of that section, next to the named values.
class TFormStorage : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TFormStorage")
    Q_PROPERTY(bool Active MEMBER FActive)
    Q_PROPERTY(QString IniFileName MEMBER FIniFileName)
    Q_PROPERTY(QString IniSection MEMBER FIniSection)
    Q_PROPERTY(int Version MEMBER FVersion)
    Q_PROPERTY(QStringList StoredProps MEMBER FStoredProps)
    Q_PROPERTY(int Tag MEMBER FTag)

public:
    // form: the window whose placement and properties are kept (the parent when null).
    explicit TFormStorage(QObject* parent = nullptr, QWidget* form = nullptr);

    // Registry path of the form's key (below HKEY_CURRENT_USER) and its section.
    QString IniFileName() const { return FIniFileName; }
    void SetIniFileName(const QString& value) { FIniFileName = value; }
    QString IniSection() const { return FIniSection; }
    void SetIniSection(const QString& value) { FIniSection = value; }
    bool Active() const { return FActive; }
    void SetActive(bool value) { FActive = value; }
    int Version() const { return FVersion; }
    void SetVersion(int value) { FVersion = value; }
    // The store file (the user's store when empty).
    void SetRegistryFile(const QString& fileName) { FRegistryFile = fileName; }
    QString RegistryFile() const { return FRegistryFile; }

    // "object.property" paths below the form, stored as their text.
    QStringList StoredProps() const { return FStoredProps; }
    void SetStoredProps(const QStringList& value) { FStoredProps = value; }
    // Named values with defaults; read back by RestoreFormPlacement into StoredValue.
    void AddStoredValue(const QString& name, const QVariant& defaultValue);
    QVariant StoredValue(const QString& name) const;
    void SetStoredValue(const QString& name, const QVariant& value);

    // Integer and text values of the section, direct.
    int ReadInteger(const QString& name, int defaultValue);
    void WriteInteger(const QString& name, int value);
    QString ReadString(const QString& name, const QString& defaultValue);
    void WriteString(const QString& name, const QString& value);
    bool ValueExists(const QString& name);

    TFormPlacement ReadPlacement();
    void WritePlacement(const TFormPlacement& placement);
    // The form's placement now (normal bounds even when maximized).
    TFormPlacement CurrentPlacement() const;
    void ApplyPlacement(const TFormPlacement& placement);

    // Saves placement, stored properties and values in one registry update.
    void SaveFormPlacement();
    // Restores them; the placement only when restorePlacement. Errors are swallowed and give
    // the defaults, as a window with an unreadable layout opens at its default bounds.
    void RestoreFormPlacement(bool restorePlacement = true);

    std::function<void(TFormStorage* sender)> OnRestorePlacement;
    std::function<void(TFormStorage* sender)> OnSavePlacement;

private:
    QString sectionPath() const;
    QVariant readValue(const QString& name, const QVariant& defaultValue);
    std::unique_ptr<TRegistry> openRegistry() const;
    QObject* findPathObject(const QString& path, QByteArray* property) const;

    QPointer<QWidget> FForm;
    QString FIniFileName;
    QString FIniSection;
    QString FRegistryFile;
    QStringList FStoredProps;
    QList<std::pair<QString, QVariant>> FDefaults;
    QVariantMap FValues;
    bool FActive = true;
    int FVersion = 0;
    int FTag = 0;
};

// Whether a child window may take its stored placement: not when the stored "MDI" value
// is absent or not 0/1, differs from the current style, a rename runs, or an MDI child is
// not in normal state. Otherwise the window gets its default bounds.
bool StoredPlacementUsable(int storedMdi, bool mdiStyle, bool renaming, bool windowNormal);

} // namespace harlock
