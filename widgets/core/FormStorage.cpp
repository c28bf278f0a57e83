/*
 * Saves and restores a window's bounds, selected object properties and named values under one
 * registry key. SaveFormPlacement lets its handler update the named values, then writes everything
 * inside one TRegistryUpdate; RestoreFormPlacement reads the values, then the properties, then the
 * placement, and calls its handler last. Named values live in FValues under lower-case names,
 * while FDefaults keeps their registered spelling and default. The type of a default or of a
 * property's current value decides how stored data is converted, so stored values and defaults
 * have to agree in type.
 */
#include "widgets/core/FormStorage.h"

#include "platform/Registry.h"

#include <QWidget>

namespace harlock {

namespace {

// Gives a path one leading backslash if it has none and strips trailing ones: "Software/App/"
// becomes "\Software\App". An empty path becomes a single backslash.
QString cleanPath(QString path)
{
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    if (!path.startsWith(QLatin1Char('\\')))
        path.prepend(QLatin1Char('\\'));
    return path;
}

void writeVariant(TRegistry& reg, const QString& name, const QVariant& value)
{
    // The type of the value picks the registry type; a type without its own case, such as a
    // string, is stored as text.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        reg.WriteBool(name, value.toBool());
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        reg.WriteInteger(name, value.toInt());
        break;
    case QMetaType::Double:
        reg.WriteFloat(name, value.toDouble());
        break;
    default:
        reg.WriteString(name, value.toString());
        break;
    }
}

QVariant readVariant(TRegistry& reg, const QString& name, const QVariant& defaultValue)
{
    if (!reg.ValueExists(name))
        return defaultValue;
    // The default's type, not the stored one, picks the conversion, so callers must pass a default
    // of the type they want back.
    switch (defaultValue.metaType().id()) {
    case QMetaType::Bool:
        return reg.ReadBool(name);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        // A number may also be stored as text: "12" reads as 12, and text that is no number reads
        // as 0.
        return reg.GetRegType(name) == REG_DWORD ? QVariant(reg.ReadInteger(name))
                                                 : QVariant(reg.ReadWideString(name).toInt());
    case QMetaType::Double:
        return reg.ReadFloat(name);
    default:
        return reg.GetRegType(name) == REG_DWORD ? QVariant(QString::number(reg.ReadInteger(name)))
                                                 : QVariant(reg.ReadWideString(name));
    }
}

void writePlacementValues(TRegistry& reg, const TFormPlacement& placement)
{
    reg.WriteInteger("Left", placement.NormalBounds.left());
    reg.WriteInteger("Top", placement.NormalBounds.top());
    reg.WriteInteger("Width", placement.NormalBounds.width());
    reg.WriteInteger("Height", placement.NormalBounds.height());
    reg.WriteInteger("State", placement.State);
}

// The window frame of a form: its MDI sub-window when it has one.
QWidget* frameOf(QWidget* form)
{
    // An MDI child is moved, sized and maximized through its sub-window, so the geometry and state
    // have to come from there. The form must not be null.
    QWidget* parent = form->parentWidget();
    return parent && parent->inherits("QMdiSubWindow") ? parent : form;
}

} // namespace

TFormStorage::TFormStorage(QObject* parent, QWidget* form) : QObject(parent), FForm(form)
{
    // If the parent is not a widget either, FForm stays null and the placement steps are skipped.
    if (!FForm)
        FForm = qobject_cast<QWidget*>(parent);
}

QString TFormStorage::sectionPath() const
{
    QString path = cleanPath(FIniFileName);
    if (!FIniSection.isEmpty())
        path += QLatin1Char('\\') + FIniSection;
    return path;
}

std::unique_ptr<TRegistry> TFormStorage::openRegistry() const
{
    // Each call gives a new object owned by the caller, so no open key is shared between
    // operations.
    return FRegistryFile.isEmpty() ? std::make_unique<TRegistry>() : std::make_unique<TRegistry>(FRegistryFile);
}

void TFormStorage::AddStoredValue(const QString& name, const QVariant& defaultValue)
{
    // Names match without regard to case, so "MDI" and "mdi" are one entry; registering it again
    // replaces the default and leaves the current value alone.
    for (auto& d : FDefaults)
        if (d.first.compare(name, Qt::CaseInsensitive) == 0) {
            d.second = defaultValue;
            return;
        }
    FDefaults.append({name, defaultValue});
    FValues.insert(name.toLower(), defaultValue);
}

QVariant TFormStorage::StoredValue(const QString& name) const
{
    return FValues.value(name.toLower());
}

void TFormStorage::SetStoredValue(const QString& name, const QVariant& value)
{
    // A name never passed to AddStoredValue can be set and read back here, but SaveFormPlacement
    // goes through FDefaults and will not write it.
    FValues.insert(name.toLower(), value);
}

QVariant TFormStorage::readValue(const QString& name, const QVariant& defaultValue)
{
    // A store that cannot be read counts as a missing value. The write methods have no such catch,
    // so their exceptions reach the caller.
    try {
        auto reg = openRegistry();
        if (!reg->OpenKeyReadOnly(sectionPath()) || !reg->ValueExists(name))
            return defaultValue;
        return readVariant(*reg, name, defaultValue);
    } catch (const Exception&) {
        return defaultValue;
    }
}

int TFormStorage::ReadInteger(const QString& name, int defaultValue)
{
    return readValue(name, defaultValue).toInt();
}

void TFormStorage::WriteInteger(const QString& name, int value)
{
    auto reg = openRegistry();
    if (reg->OpenKey(sectionPath(), true))
        reg->WriteInteger(name, value);
}

QString TFormStorage::ReadString(const QString& name, const QString& defaultValue)
{
    return readValue(name, defaultValue).toString();
}

void TFormStorage::WriteString(const QString& name, const QString& value)
{
    auto reg = openRegistry();
    if (reg->OpenKey(sectionPath(), true))
        reg->WriteString(name, value);
}

bool TFormStorage::ValueExists(const QString& name)
{
    try {
        auto reg = openRegistry();
        return reg->OpenKeyReadOnly(sectionPath()) && reg->ValueExists(name);
    } catch (const Exception&) {
        return false;
    }
}

QRect FitIntoArea(const QRect& bounds, const QRect& area)
{
    if (!area.isValid())
        return bounds;
    QRect r = bounds;
    // Shrinking comes first so that the move can succeed: 2000x500 at (100,100) in a 1280x1024
    // area at the origin becomes 1280x500, and the move then puts it at (0,100).
    r.setWidth(qMin(r.width(), area.width()));
    r.setHeight(qMin(r.height(), area.height()));
    return MoveIntoArea(r, area);
}

QRect MoveIntoArea(const QRect& bounds, const QRect& area)
{
    QRect r = bounds;
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    // The near edges are checked last so that they win: a width of 1500 in an area from 0 to 1279
    // is first moved to left -220, then back to 0.
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

TFormPlacement TFormStorage::ReadPlacement()
{
    TFormPlacement p;
    try {
        auto reg = openRegistry();
        if (!reg->OpenKeyReadOnly(sectionPath()))
            return p;
        // All four numbers must be present as DWORD values; if one is missing or of another type,
        // the result stays invalid instead of mixing stored and default bounds.
        for (const char* name : {"Left", "Top", "Width", "Height"})
            if (reg->GetRegType(QString::fromLatin1(name)) != REG_DWORD)
                return p;
        p.NormalBounds = QRect(reg->ReadInteger("Left"), reg->ReadInteger("Top"), reg->ReadInteger("Width"),
                               reg->ReadInteger("Height"));
        if (reg->GetRegType("State") == REG_DWORD) {
            const int state = reg->ReadInteger("State");
            // A state outside 0 to 2, such as 7, is read as wsNormal and does not spoil the
            // bounds.
            p.State = state >= 0 && state <= 2 ? state : wsNormal;
        }
        p.Valid = p.NormalBounds.width() > 0 && p.NormalBounds.height() > 0;
    } catch (const Exception&) {
        // The bounds may already be filled when an error comes, so callers have to test Valid
        // before using them.
        p.Valid = false;
    }
    return p;
}

void TFormStorage::WritePlacement(const TFormPlacement& placement)
{
    auto reg = openRegistry();
    TRegistryUpdate update(*reg);
    if (!reg->OpenKey(sectionPath(), true))
        return;
    writePlacementValues(*reg, placement);
    // Commit comes after the last value; the early return above leaves without it.
    update.Commit();
}

TFormPlacement TFormStorage::CurrentPlacement() const
{
    TFormPlacement p;
    if (!FForm)
        return p;
    const QWidget* frame = frameOf(FForm);
    p.NormalBounds = frame->isMaximized() || frame->isMinimized() ? frame->normalGeometry() : frame->geometry();
    // Qt may have no normal geometry to give for a window, in which case the present geometry is
    // used.
    if (!p.NormalBounds.isValid())
        p.NormalBounds = frame->geometry();
    // A Qt window can be minimized and maximized at once; minimized is tested first and wins.
    p.State = frame->isMinimized() ? wsMinimized : frame->isMaximized() ? wsMaximized : wsNormal;
    p.Valid = true;
    return p;
}

void TFormStorage::ApplyPlacement(const TFormPlacement& placement)
{
    if (!FForm || !placement.Valid)
        return;
    QWidget* frame = frameOf(FForm);
    // The window goes back to normal before the bounds are set, so that they become its normal
    // bounds, the ones it returns to when a later maximized state ends.
    frame->setWindowState(Qt::WindowNoState);
    frame->setGeometry(placement.NormalBounds);
    if (placement.State == wsMaximized)
        frame->setWindowState(Qt::WindowMaximized);
    else if (placement.State == wsMinimized)
        frame->setWindowState(Qt::WindowMinimized);
}

QObject* TFormStorage::findPathObject(const QString& path, QByteArray* property) const
{
    // The last dot splits the path: "paResults.Height" names property Height of object paResults.
    // A path with no dot, or with nothing before it, finds no object.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (!FForm || dot <= 0)
        return nullptr;
    *property = path.mid(dot + 1).toLatin1();
    const QString objectName = path.left(dot);
    if (objectName.compare(FForm->objectName(), Qt::CaseInsensitive) == 0)
        return FForm;
    // The form itself was tried first; among children sharing a name, the first in Qt's list is
    // taken.
    const QList<QObject*> all = FForm->findChildren<QObject*>();
    for (QObject* o : all)
        if (o->objectName().compare(objectName, Qt::CaseInsensitive) == 0)
            return o;
    return nullptr;
}

void TFormStorage::SaveFormPlacement()
{
    if (!FActive)
        return;
    // Runs before anything is written, so values the handler sets with SetStoredValue are part of
    // this save.
    if (OnSavePlacement)
        OnSavePlacement(this);
    auto reg = openRegistry();
    TRegistryUpdate update(*reg);
    if (!reg->OpenKey(sectionPath(), true))
        return;
    if (FForm)
        writePlacementValues(*reg, CurrentPlacement());
    // Version 0 means no version check, so no number is stored for it.
    if (FVersion)
        reg->WriteInteger("FormVersion", FVersion);
    for (const QString& path : FStoredProps) {
        QByteArray property;
        QObject* o = findPathObject(path, &property);
        if (!o)
            continue;
        QVariant v = o->property(property.constData());
        // Qt property names are case-sensitive and QWidget's own are "height" and "width", so a
        // path ending in "Height" or "Width" finds no property and the size is read directly.
        if (!v.isValid() && property.compare("Height", Qt::CaseInsensitive) == 0 && o->isWidgetType())
            v = static_cast<QWidget*>(o)->height();
        if (!v.isValid() && property.compare("Width", Qt::CaseInsensitive) == 0 && o->isWidgetType())
            v = static_cast<QWidget*>(o)->width();
        if (v.isValid())
            writeVariant(*reg, path, v);
    }
    for (const auto& d : FDefaults)
        writeVariant(*reg, d.first, FValues.value(d.first.toLower(), d.second));
    update.Commit();
}

void TFormStorage::RestoreFormPlacement(bool restorePlacement)
{
    if (!FActive)
        return;
    try {
        auto reg = openRegistry();
        const bool present = reg->OpenKeyReadOnly(sectionPath());
        // A layout of another form version is not taken.
        const bool sameVersion =
            !present || !FVersion || (reg->GetRegType("FormVersion") == REG_DWORD && reg->ReadInteger("FormVersion") == FVersion);
        // Every registered name gets a value here: the stored one, or its default when the key is
        // missing or belongs to another version.
        for (const auto& d : FDefaults)
            FValues.insert(d.first.toLower(), present && sameVersion ? readVariant(*reg, d.first, d.second) : d.second);
        if (present && sameVersion) {
            for (const QString& path : FStoredProps) {
                QByteArray property;
                QObject* o = findPathObject(path, &property);
                if (!o || !reg->ValueExists(path))
                    continue;
                // The current value supplies the type for the conversion, so a bool property is
                // read back as a bool.
                QVariant current = o->property(property.constData());
                if (!current.isValid() && o->isWidgetType() &&
                    (property.compare("Height", Qt::CaseInsensitive) == 0 || property.compare("Width", Qt::CaseInsensitive) == 0)) {
                    auto* w = static_cast<QWidget*>(o);
                    // The zero makes readVariant return an integer. The resize below changes one
                    // dimension and keeps the other.
                    const int v = readVariant(*reg, path, QVariant(0)).toInt();
                    if (property.compare("Height", Qt::CaseInsensitive) == 0)
                        w->resize(w->width(), v);
                    else
                        w->resize(v, w->height());
                    continue;
                }
                o->setProperty(property.constData(), readVariant(*reg, path, current));
            }
            if (restorePlacement && FForm)
                ApplyPlacement(ReadPlacement());
        }
    } catch (const Exception&) {
        // An error may come halfway through the values, so all of them are set back to their
        // defaults rather than left partly restored.
        for (const auto& d : FDefaults)
            FValues.insert(d.first.toLower(), d.second);
    }
    // Also runs when no key was found or reading failed, so the handler can count on StoredValue
    // for the registered names.
    if (OnRestorePlacement)
        OnRestorePlacement(this);
}

bool StoredPlacementUsable(int storedMdi, bool mdiStyle, bool renaming, bool windowNormal)
{
    // The window state matters for MDI children alone: a maximized free window with a stored 0 and
    // no rename running may still use its placement.
    if (mdiStyle && !windowNormal)
        return false;
    if (storedMdi != 0 && storedMdi != 1)
        return false;
    if (storedMdi != (mdiStyle ? 1 : 0))
        return false;
    return !renaming;
}

} // namespace harlock
