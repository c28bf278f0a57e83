#pragma once

// Service templates: INI files with a "#General#" header naming the service ("Product",
// "Version"), the comment lines in "#Comment#" and the wizard's own keys. Passwords are
// never written.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;

namespace harlock {

class TMemIniFile;

// The template identifiers of the services.
inline constexpr const char* kBackupTemplateProduct = "IBBackupDatabaseService";
inline constexpr const char* kRestoreTemplateProduct = "IBRestoreDatabaseService";

// Keys that never reach a template file.
bool IsSecretTemplateKey(const QByteArray& ident);

// Writes a template: the header, the comment, then what writeKeys adds; the file is
// replaced as a whole only once the new text is written (raises on failure).
void WriteServiceTemplate(const QString& fileName, const QByteArray& product,
                          const QStringList& comment,
                          const std::function<void(TMemIniFile& ini)>& writeKeys);

// Raises "Template file %1 does not exist!" for a missing file and "Template file %1 is
// invalid!" for one without "#General#" or with another service's "Product". A missing
// "Version" is accepted.
void CheckServiceTemplate(const QString& fileName, const QByteArray& product);

// A folder name with '"' and each of * / : < > ? [ \ ] | replaced by '_'.
QString SafeFolderName(const QString& name);

// The file a typed name of the save-template dialog stands for: the default extension
// added to a name without one, a bare name placed in documents/<product folder>.
// Empty (with warning set to "Empty file name") when nothing but the extension is left.
QString TemplateDialogFileName(const QString& typed, const QString& extension,
                               const QString& documentsFolder, const QString& productName,
                               QString* warning = nullptr);

// Boolean values as templates hold them.
inline QByteArray TemplateBool(bool value) { return value ? "1" : "0"; }
bool ReadTemplateBool(TMemIniFile& ini, const QByteArray& section, const QByteArray& ident,
                      bool defaultValue);

// A check box a template keeps under its key.
struct TTemplateBox {
    QCheckBox* Box;
    const char* Ident;
};

// Writes each box's state under its key, in order.
void WriteTemplateBoxes(TMemIniFile& ini, const QByteArray& section,
                        const std::vector<TTemplateBox>& boxes);
// Sets each box from its key; a box whose key is missing keeps its state.
void ReadTemplateBoxes(TMemIniFile& ini, const QByteArray& section,
                       const std::vector<TTemplateBox>& boxes);

} // namespace harlock
