/*
 * Serves the SQL editor from the metadata collections: whether a word is a link, which words to
 * highlight or offer for completion, how to spell an inserted name, and a few tests on statement
 * text. The current database and repository come from a hook when one is set, else from the global
 * data module. Link answers are cached for each database, and CollectionRefreshed drops them once
 * one of its collections has been read again. Completion fills a list of plain texts and a list of
 * the same texts with an image prefix, and the two must stay the same length.
 */
#include "servers/BaseServer.h"

#include "foundation/util/CommonClasses.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaNamedItems.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/core/MetaRepository.h"
#include "metamodel/core/RefreshableCollection.h"
#include "settings/IBOptions.h"
#include "shell/GlobalDm.h"
#include "sqlparse/script/IBParser.h"

#include <algorithm>

namespace harlock {

namespace {

} // namespace

TEditorQuickCode* EditorQuickCodeSettings()
{
    // Each step may be missing; callers take null as "no prefix style and no case change".
    TIBAppSettings* settings = GetAppSettings();
    TBasePreferences* preferences = settings ? settings->GetPreferences() : nullptr;
    TEditorProperties* editor = preferences ? preferences->GetEditor2() : nullptr;
    return editor ? editor->GetQuickCode() : nullptr;
}

TMetaDatabase* EditorCurrentDatabase()
{
    // A hook that is set decides alone: when it returns null, the global module is not asked.
    if (EditorDatabaseHook())
        return EditorDatabaseHook()();
    TdmGlobal* global = dmGlobal();
    return global ? global->GetCurrentDatabase() : nullptr;
}

TMetaRepository* EditorRepository()
{
    if (EditorRepositoryHook())
        return EditorRepositoryHook()();
    TdmGlobal* global = dmGlobal();
    return global ? global->Repository() : nullptr;
}

std::function<TMetaDatabase*()>& EditorDatabaseHook()
{
    // A local static is made on the first call, so the hook can be assigned at any time, even
    // while other static objects are being set up.
    static std::function<TMetaDatabase*()> hook;
    return hook;
}

std::function<TMetaRepository*()>& EditorRepositoryHook()
{
    static std::function<TMetaRepository*()> hook;
    return hook;
}

namespace {

// Switches a collection's automatic refresh off for a lookup and back on,
// also on an exception.
class TRefreshPause {
public:
    explicit TRefreshPause(TMetaItemsCollection* collection)
        : FCollection(qobject_cast<TRefreshableMetaCollection*>(collection))
    {
        if (FCollection) {
            // The earlier state is restored, not simply "on", so a pause inside another, or on a
            // collection already suspended, leaves it suspended.
            FWas = FCollection->RefreshSuspended();
            FCollection->SetRefreshSuspended(true);
        }
    }
    ~TRefreshPause()
    {
        if (FCollection)
            FCollection->SetRefreshSuspended(FWas);
    }
    TRefreshPause(const TRefreshPause&) = delete;
    TRefreshPause& operator=(const TRefreshPause&) = delete;

private:
    // Not owned; the collection has to outlive the pause.
    TRefreshableMetaCollection* FCollection;
    bool FWas = false;
};

bool StartsWithTrimmed(const QString& line, const char* marker)
{
    // Skips the leading blanks without copying the line; a line of blanks only matches no marker.
    qsizetype i = 0;
    while (i < line.size() && line[i].isSpace())
        ++i;
    return QStringView(line).mid(i).startsWith(QLatin1String(marker));
}

} // namespace

QString GetCompletionImagePrefix(int32_t number)
{
    QString prefix = QStringLiteral("\\i") + QString::number(number) + QStringLiteral("\\t\\");
    if (TEditorQuickCode* quickCode = EditorQuickCodeSettings()) {
        const TEditorColorCollection& attributes = quickCode->AttrCollection;
        for (int32_t i = 0; i < attributes.Count(); ++i)
            if (attributes.GetItem(i)->Tag == number) {
                prefix += QStringLiteral("\\S") + QString::number(i + 1) + QStringLiteral("\\");
                break;
            }
    }
    return prefix;
}

std::function<void(TMetaDatabase* database)>& EditorLinksChangedHook()
{
    static std::function<void(TMetaDatabase*)> hook;
    return hook;
}

bool TBaseServer::IsLinkTarget(TMetaDatabase* database, const QString& token) const
{
    bool answer = false;
    // Known words return before the lock is taken; the others are checked one at a time.
    if (FLinkCache.Lookup(database, token, answer))
        return answer;
    std::lock_guard<std::mutex> guard(FLinkLock);
    try {
        answer = CheckLinkTarget(database, token);
    } catch (...) {
        // A failed check counts as "no link" and is stored like any other answer, so the word is
        // not tried again until CollectionRefreshed clears the database's answers.
        answer = false;
    }
    FLinkCache.AddName(database, token, answer);
    return answer;
}

bool TBaseServer::CheckLinkTarget(TMetaDatabase* database, const QString& word) const
{
    if (!database || !database->GetConnected())
        return false;
    QSet<int32_t> kinds;
    GetLinkKinds(kinds);
    const QByteArray whole = word.toUtf8();
    QByteArray owner, name = whole;
    QStringList prefixes;
    const bool qualified = HasQualifiedTables(database);
    if (qualified) {
        // Without a dot the owner stays empty and name is the whole word; the search below then
        // tries the prefixes in place of an owner.
        const int32_t dot = whole.indexOf('.');
        if (dot >= 0)
            database->SplitQualifiedName(whole, QByteArrayLiteral("."), name, owner);
        AddObjectPrefix(&prefixes, database);
    }
    const int32_t count = GetNodeKindCountOf(database);
    for (int32_t index = 0; index < count; ++index) {
        const int32_t kind = GetNodeKindOf(database, index);
        if (kind == nkConstraint)
            continue;
        const int32_t group = ObjectKindGroup(kind);
        // An empty set of kinds means no restriction; the limit of 255 applies only when the set
        // has members.
        if (!kinds.isEmpty() && (group > 255 || !kinds.contains(group)))
            continue;
        TMetaItemsCollection* collection = GetCollection(group, database, false);
        if (!collection)
            continue;
        TMetaNamedItem* found = nullptr;
        {
            // A lookup must not set off a reload of the collection. The inner block ends the pause
            // before the item's visibility is asked.
            TRefreshPause pause(collection);
            if (!qualified || !collection->UsesNameSpaces()) {
                // The whole word goes first, so an object whose own name holds a dot is found
                // under it; only then is the part left after splitting tried.
                found = collection->FindByName(whole, -1);
                if (!found && whole.contains('.')) {
                    QByteArray bare, space;
                    database->SplitQualifiedName(whole, QByteArrayLiteral("."), bare, space);
                    found = collection->FindByName(bare, -1);
                }
            } else if (!owner.isEmpty()) {
                found = collection->FindByName(owner + '.' + name, -1);
            } else {
                // The first prefix that gives an object wins: for the word T and the prefix P, the
                // name looked up is P.T.
                for (const QString& prefix : prefixes) {
                    found = collection->FindByName(prefix.toUtf8() + '.' + name, -1);
                    if (found)
                        break;
                }
            }
        }
        // A hidden object does not end the search; a later kind may still hold a visible one of
        // the same name.
        if (found && IsItemVisible(qobject_cast<TMetaItem*>(found)))
            return true;
    }
    return IsOtherLinkTarget(database, word);
}

void TBaseServer::CollectionRefreshed(QObject* collection, bool refreshed) const
{
    // A refresh that read nothing new leaves the cached answers valid.
    if (!refreshed || !collection)
        return;
    TManagerDatabase* database = nullptr;
    if (auto* items = qobject_cast<TMetaItemsCollection*>(collection))
        database = qobject_cast<TManagerDatabase*>(items->GetDatabase());
    // Collections that name no manager database themselves are traced through their QObject
    // parents up to the first one.
    for (QObject* owner = collection->parent(); !database && owner; owner = owner->parent())
        database = qobject_cast<TManagerDatabase*>(owner);
    if (!database)
        return;
    if (database == EditorCurrentDatabase() && EditorLinksChangedHook())
        EditorLinksChangedHook()(database);
    // Done for every database, while the hook above is called only for the one the editor is
    // showing.
    FLinkCache.RemoveItem(database);
}

void TBaseServer::FillAnalyzerWords(QStringList& words, TMetaItemsCollection* collection,
                                    TMetaDatabase* database) const
{
    if (!collection)
        return;
    QStringList prefixes;
    AddObjectPrefix(&prefixes, database);
    for (int32_t i = 0; i < collection->Count(); ++i) {
        auto* item = qobject_cast<TMetaNamedItem*>(collection->GetItem(i));
        if (!item || !IsItemVisible(qobject_cast<TMetaItem*>(item)) ||
            item->GetName().trimmed().isEmpty())
            continue;
        words.append(QString::fromUtf8(item->GetQualifiedName(false, false)));
        // An object in one of the prefix namespaces can be written without its owner, so its bare
        // name is added once too. With the prefix P, an object T in P adds both forms and one in Q
        // only the qualified form.
        if (collection->UsesNameSpaces() &&
            prefixes.contains(QString::fromUtf8(item->NameSpace()))) {
            const QString bare = QString::fromUtf8(item->GetName());
            if (!words.contains(bare))
                words.append(bare);
        }
    }
    // Remembers the collection's full count, including the items skipped above, so it can be
    // compared with a later Count().
    RememberCollectionCount(collection, database);
}

void TBaseServer::RememberCollectionCount(TMetaItemsCollection* collection,
                                          TMetaDatabase* database) const
{
    std::lock_guard<std::mutex> guard(FCountsLock);
    // Counts are kept for one database at a time; the first count for another one empties the
    // table.
    if (database != FCountsDatabase) {
        FCollectionCounts.clear();
        FCountsDatabase = database;
    }
    // The key is the class name, so collections of one class share an entry and the last one
    // counted stays.
    FCollectionCounts[QString::fromLatin1(collection->metaObject()->className())] =
        collection->Count();
}

int32_t TBaseServer::RememberedCollectionCount(const QString& className,
                                               TMetaDatabase* database) const
{
    std::lock_guard<std::mutex> guard(FCountsLock);
    // -1 says that nothing was remembered, which differs from 0, the count of an empty collection.
    if (database != FCountsDatabase)
        return -1;
    return FCollectionCounts.value(className, -1);
}

void TBaseServer::AddObjectPrefix(QStringList* list, TMetaDatabase* database) const
{
    if (!list || !database)
        return;
    QString prefix;
    GetObjectPrefix(database, prefix);
    list->append(prefix);
}

void TBaseServer::FillObjectCompletion(ISQLEditFrame* editor, int32_t kind, QStringList* list,
                                       QStringList* images, bool clear) const
{
    Q_UNUSED(editor);
    // Cleared before any test, so an early return below leaves empty lists and not old entries.
    if (clear) {
        if (list)
            list->clear();
        if (images)
            images->clear();
    }
    // Adds to both lists in step, so an index means the same entry in each; either list may be
    // null.
    auto add = [&](const QString& text) {
        if (list)
            list->append(text);
        if (images)
            images->append(GetCompletionImagePrefix(kind) + text);
    };
    TMetaDatabase* database = EditorCurrentDatabase();
    // Objects need a database; keywords and functions come from the repository alone and work
    // without a connection.
    if (database && IsObjectOrGroupKind(kind)) {
        const int32_t group = ObjectKindGroup(kind);
        if (!GetEditableKinds(0).contains(group))
            return;
        TMetaItemsCollection* collection = GetCollection(group, database, false);
        if (!collection)
            return;
        QStringList prefixes;
        const bool filter = HasQualifiedTables(database) && collection->UsesNameSpaces();
        if (filter)
            AddObjectPrefix(&prefixes, database);
        QStringList names;
        for (int32_t i = 0; i < collection->Count(); ++i) {
            auto* item = qobject_cast<TMetaNamedItem*>(collection->GetItem(i));
            if (!item)
                continue;
            // Only bare names are offered, so objects outside the prefix namespaces, which would
            // need their owner written, are left out.
            if (filter && !prefixes.contains(QString::fromUtf8(item->NameSpace())))
                continue;
            names.append(QString::fromUtf8(item->GetName()));
        }
        // The loop below drops a name equal to the one before it, which works only on sorted
        // names: B, A, A becomes A, A, B and then A, B.
        names.sort();
        QString previous;
        for (int32_t i = 0; i < names.size(); ++i) {
            if (i > 0 && names[i] == previous)
                continue;
            previous = names[i];
            add(names[i]);
        }
        return;
    }
    TMetaRepository* repository = EditorRepository();
    if (!repository)
        return;
    if (kind == nkSQLKeywords)
        for (const QString& word : repository->KeyWords())
            add(word);
    else if (kind == nkSQLFunctions)
        for (const QString& word : repository->Functions())
            add(word);
}

void TBaseServer::FillCompletionList(const QList<TCompletionItem>& items, QStringList* list,
                                     QStringList* images) const
{
    for (const TCompletionItem& item : items) {
        if (list)
            list->append(item.Text);
        // An item whose kind is 0 gets number 128 in its prefix.
        if (images)
            images->append(GetCompletionImagePrefix(item.ObjectKind ? item.ObjectKind : 128) +
                           item.Text);
    }
}

void TBaseServer::FillKeywordCompletion(const QStringList& words, QStringList* list,
                                        QStringList* images) const
{
    for (const QString& word : words) {
        if (list)
            list->append(word);
        if (images)
            images->append(GetCompletionImagePrefix(313) + word);
    }
}

void TBaseServer::UpdateEditorCompletion(const TEditorCompletionContext& context,
                                         QStringList& display, QStringList& insert) const
{
    if (!HandlesCompletionGroup(0) && !HandlesCompletionGroup(1) && !HandlesCompletionGroup(2))
        return;
    QStringList plain, images;
    // Sorted together by the plain text, put at the head of both lists.
    auto merge = [&] {
        // Sorting positions moves each plain text and its image text together.
        QList<qsizetype> order(plain.size());
        for (qsizetype i = 0; i < order.size(); ++i)
            order[i] = i;
        // The comparison ignores case, and the stable sort keeps names that differ only in case in
        // the order they were filled.
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            return plain[a].compare(plain[b], Qt::CaseInsensitive) < 0;
        });
        QStringList headDisplay, headInsert;
        for (qsizetype i : order) {
            // Falls back to the plain text where no image text was filled, so both lists grow by
            // the same number of entries.
            headDisplay.append(images.value(i, plain[i]));
            headInsert.append(plain[i]);
        }
        display = headDisplay + display;
        insert = headInsert + insert;
        // Emptied for the next group, which would otherwise add this one a second time.
        plain.clear();
        images.clear();
    };
    // Each group goes in front of the earlier ones, so the calls run in reverse of the order
    // shown: aliases end up first, then variables, then the extra entries, then what the caller
    // passed in.
    if (HandlesCompletionGroup(2)) {
        FillExtraCompletion(context.Frame, &plain, &images);
        merge();
    }
    QList<TCompletionItem> variables;
    CollectBlockVariables(context.Rules, variables, false);
    if (!variables.isEmpty() && context.SeekVariables && HandlesCompletionGroup(0)) {
        FillCompletionList(variables, &plain, &images);
        merge();
    }
    if (!context.Aliases.isEmpty() && context.ResolveAliases && HandlesCompletionGroup(1)) {
        FillKeywordCompletion(context.Aliases, &plain, &images);
        merge();
    }
}

QString TBaseServer::QuoteForEditor(int32_t kind, const QString& name) const
{
    QString result;
    QuoteForEditorIn(EditorCurrentDatabase(), name, kind, result);
    return result;
}

void TBaseServer::QuoteForEditorIn(TMetaDatabase* database, const QString& word, int32_t kind,
                                   QString& result) const
{
    result = word;
    // The case is changed before quoting, so QuoteObjectName judges the spelling that is really
    // inserted.
    if (TEditorQuickCode* quickCode = EditorQuickCodeSettings())
        if (TEditorColorAttribute* attribute = quickCode->FindAttrByTag(kind)) {
            if (attribute->ChangeCase == TSyntaxFormat::ccUpper)
                result = result.toUpper();
            else if (attribute->ChangeCase == TSyntaxFormat::ccLower)
                result = result.toLower();
        }
    // Quoted, a keyword or function name would be read as an identifier.
    if (kind != nkSQLKeywords && kind != nkSQLFunctions)
        result = QuoteObjectName(result, database);
}

int32_t TBaseServer::SkipLeadingComments(const QStringList& lines, int32_t start) const
{
    // Results never go past the last line; a start at or beyond it, or an empty list, returns
    // start unchanged.
    const int32_t last = int32_t(lines.size()) - 1;
    int32_t current = start;
    for (;;) {
        if (current >= last)
            return current;
        int32_t i = current;
        while (i < last && lines[i].trimmed().isEmpty())
            ++i;
        while (i < last && StartsWithTrimmed(lines[i], "--"))
            ++i;
        if (StartsWithTrimmed(lines[i], "/*")) {
            while (i < last && !lines[i].contains(QLatin1String("*/")))
                ++i;
            // A block comment that is never closed, or closes only on the last line, leaves no
            // line after it to move to.
            if (i >= last)
                return last;
            ++i;
        }
        if (i == current)
            return current;
        current = i;
    }
}

void TBaseServer::AppendTerminator(const QString& text, QString& result) const
{
    result = text;
    qsizetype n = result.size();
    while (n > 0 && result[n - 1].isSpace())
        --n;
    result.truncate(n);
    QString terminator;
    GetStatementTerminator(terminator);
    // Blank text gets no terminator, and text already ending with it, in either case, gets no
    // second one.
    if (result.isEmpty() || terminator.isEmpty() ||
        result.endsWith(terminator, Qt::CaseInsensitive))
        return;
    const QChar first = terminator[0];
    // A terminator that starts with a letter would run into the last word, so it goes on a line of
    // its own: "select 1" becomes "select 1;" with ";", but with "GO" the GO follows a line break.
    if ((first >= QLatin1Char('A') && first <= QLatin1Char('Z')) ||
        (first >= QLatin1Char('a') && first <= QLatin1Char('z')))
        result += QStringLiteral("\r\n");
    result += terminator;
}

bool TBaseServer::IsSelectStatement(TMetaDatabase* database, const QString& text) const
{
    Q_UNUSED(database);
    if (text.trimmed().isEmpty())
        return false;
    TIBParser parser;
    parser.ParseText(text, nullptr);
    if (parser.GetStatementCount() == 0)
        return false;
    // The first statement alone decides; it is used only while the local parser lives.
    TBaseStatement* statement = parser.GetStatement(0);
    return statement && statement->IsExecuteStatement();
}

bool TBaseServer::CanCorrectWordAt(ISQLNamedRules* rules, int64_t position) const
{
    if (!rules)
        return true;
    const int32_t index = rules->TokenIndexAt(position);
    // Tested before the cast below, which would turn -1 into a huge index and make at() throw.
    if (index < 0)
        return true;
    // Correction is allowed everywhere except inside a token of type 2, also where there are no
    // rules or no token.
    return rules->NamedTokens().at(size_t(index)).TypeNumber != 2;
}

} // namespace harlock
