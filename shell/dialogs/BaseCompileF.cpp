/*
 * Holds a small compile dialog base and two services: creating version control hooks and finding
 * SQL help pages. Hooks come from a replaceable factory with a plain TVCCompile as fallback. For
 * help, an index is turned into a topic name, then a file path, and the page is opened if it
 * exists.
 */
#include "shell/dialogs/BaseCompileF.h"

#include "shell/TolvBaseF.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace harlock {

namespace {

// A function-local static is built on first use, so a factory can be registered even during static
// initialisation.
TVCCompileFactory& hookFactory()
{
    static TVCCompileFactory factory;
    return factory;
}

// The position is the topic index callers pass, so entries must not be moved: 15 gives SELECT.
const char* const sqlHelpTopics[SqlHelpTopicCount] = {
    "CREATE_TABLE", "CREATE_PROCEDURE", "CREATE_VIEW", "CREATE_DOMAIN", "CREATE_ROLE", "CREATE_TRIGGER",
    "CREATE_INDEX", "", "", "", "", "", "", "", "reference", "SELECT", "", "CREATE_EXCEPTION",
    "CREATE_GENERATOR", "DECLARE_EXTERNAL_FUNCTION", "DECLARE_FILTER", "CREATE_JOURNAL", "CREATE_DDLTRIGGER"};

} // namespace

TfmBaseCompile::TfmBaseCompile(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmBaseCompile"));
}

TfmBaseCompile::~TfmBaseCompile() = default;

void SetVersionControlHookFactory(TVCCompileFactory factory)
{
    hookFactory() = std::move(factory);
}

// Does not return null: without a database or factory, or when the factory declines with null, the
// caller gets a plain hook.
TVCCompile* CreateVersionControlHook(TMetaDatabase* database, QObject* transaction, QObject* dialog)
{
    if (database && hookFactory())
        if (TVCCompile* hook = hookFactory()(database, transaction, dialog))
            return hook;
    return new TVCCompile;
}

QString GetSqlHelpTopic(int index)
{
    if (index < 0 || index >= SqlHelpTopicCount)
        return {};
    return QString::fromLatin1(sqlHelpTopics[index]);
}

QString SqlHelpPagePath(int index)
{
    return HelpFolder() + QStringLiteral("ibsql/") + GetSqlHelpTopic(index) + QStringLiteral(".html");
}

bool ShowSqlHelpTopic(int index)
{
    const QString page = SqlHelpPagePath(index);
    // Checked first, so a missing page is reported as false and nothing is opened.
    if (!QFileInfo(page).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

} // namespace harlock
