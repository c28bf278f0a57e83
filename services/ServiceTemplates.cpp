/*
 * Writes and checks INI template files, moves booleans between them and check boxes, and turns a
 * typed name into a file name. A template is built in memory, header first, then the comment, then
 * the wizard's keys; secret keys are taken out just before the file is updated. A reader is
 * expected to call CheckServiceTemplate first, since the read helpers accept whatever they find.
 */
#include "services/ServiceTemplates.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/IniFiles.h"
#include "foundation/util/Exception.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>

namespace harlock {

// The list is in upper case and whole names are compared: "sshPassword" matches, "Password2" does
// not. A new secret key has to be added here.
bool IsSecretTemplateKey(const QByteArray& ident)
{
    static const QByteArrayList secrets{"PASSWORD", "SSHPASSWORD", "JOURNALPASS", "DUMPPASS"};
    return secrets.contains(ident.toUpper());
}

namespace {

// Drops any secret a wizard might hand over.
class TTemplateWriter {
public:
    explicit TTemplateWriter(TMemIniFile& ini) : FIni(ini) {}
    void Clean(const QByteArrayList& sections)
    {
        for (const QByteArray& section : sections)
            for (const QByteArray& ident : FIni.ReadSection(section))
                if (IsSecretTemplateKey(ident))
                    FIni.DeleteKey(section, ident);
    }

private:
    TMemIniFile& FIni;
};

} // namespace

void WriteServiceTemplate(const QString& fileName, const QByteArray& product,
                          const QStringList& comment,
                          const std::function<void(TMemIniFile& ini)>& writeKeys)
{
    TMemIniFile ini(fileName);
    // The constructor loads a file that already exists; emptying the text keeps its old keys out
    // of the new template.
    ini.SetText({});
    ini.WriteString("#General#", "Product", product);
    ini.WriteString("#General#", "Version", "1");
    // Numbers run from 0 without gaps, because the reader stops at the first number it does not
    // find.
    for (int i = 0; i < comment.size(); ++i)
        ini.WriteString("#Comment#", "Line" + QByteArray::number(i), comment.at(i).toUtf8());
    if (writeKeys)
        writeKeys(ini);
    // This has to follow writeKeys, whose keys it filters too, and precede UpdateFile.
    TTemplateWriter(ini).Clean(ini.ReadSections());
    ini.UpdateFile();
}

void CheckServiceTemplate(const QString& fileName, const QByteArray& product)
{
    if (!QFileInfo(fileName).isFile())
        throw Exception(LocalizeString(QStringLiteral("sTemplateNotExist"),
                                       QStringLiteral("Template file %s does not exist!"))
                            .replace(QStringLiteral("%s"), fileName));
    TMemIniFile ini(fileName);
    // Case and outer blanks do not matter in "Product"; an absent key reads as empty and is
    // refused like a foreign one.
    if (!ini.SectionExists("#General#") ||
        ini.ReadString("#General#", "Product", {}).trimmed().compare(product, Qt::CaseInsensitive) != 0)
        throw Exception(LocalizeString(QStringLiteral("sTemplateNotCorrect"),
                                       QStringLiteral("Template file %s is invalid!"))
                            .replace(QStringLiteral("%s"), fileName));
}

QString SafeFolderName(const QString& name)
{
    QString result = name;
    // Slashes are replaced too, so the result stays one folder: "A/B: C" becomes "A_B_ C".
    for (QChar& c : result)
        if (QStringLiteral("\"*/:<>?[\\]|").contains(c))
            c = QLatin1Char('_');
    return result;
}

// With extension "tpl", folder "/docs" and product "Tool", "nightly" gives
// "/docs/Tool/nightly.tpl" and "/tmp/nightly" gives "/tmp/nightly.tpl". A path ending in a slash
// has no file name and is refused.
QString TemplateDialogFileName(const QString& typed, const QString& extension,
                               const QString& documentsFolder, const QString& productName,
                               QString* warning)
{
    QString name = typed.trimmed();
    const QString dotted = QLatin1Char('.') + extension;
    const QFileInfo info(name);
    if (name.isEmpty() || name.compare(dotted, Qt::CaseInsensitive) == 0 ||
        info.fileName().isEmpty() || info.fileName().compare(dotted, Qt::CaseInsensitive) == 0) {
        if (warning)
            *warning = LocalizeString(QStringLiteral("sEmptyFileName"), QStringLiteral("Empty file name"));
        return {};
    }
    // A dot anywhere in the file name counts as an extension, so "v1.2" stays as typed.
    if (!info.fileName().contains(QLatin1Char('.')))
        name += dotted;
    if (!name.contains(QLatin1Char('/')))
        name = QDir(documentsFolder).filePath(SafeFolderName(productName) + QLatin1Char('/') + name);
    return name;
}

bool ReadTemplateBool(TMemIniFile& ini, const QByteArray& section, const QByteArray& ident,
                      bool defaultValue)
{
    // A blank value counts as absent. Apart from "0" and "false" in either case, other text is
    // true, so "yes" and "2" both are.
    const QByteArray value = ini.ReadString(section, ident, {}).trimmed().toLower();
    if (value.isEmpty())
        return defaultValue;
    return !(value == "0" || value == "false");
}

void WriteTemplateBoxes(TMemIniFile& ini, const QByteArray& section,
                        const std::vector<TTemplateBox>& boxes)
{
    for (const TTemplateBox& b : boxes)
        ini.WriteString(section, b.Ident, TemplateBool(b.Box->isChecked()));
}

void ReadTemplateBoxes(TMemIniFile& ini, const QByteArray& section,
                       const std::vector<TTemplateBox>& boxes)
{
    for (const TTemplateBox& b : boxes)
        b.Box->setChecked(ReadTemplateBool(ini, section, b.Ident, b.Box->isChecked()));
}

} // namespace harlock
