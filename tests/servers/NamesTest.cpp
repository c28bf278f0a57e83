/*
 * Checks the text and kind rules of the servers layer without a live connection: how captions,
 * names, host texts and registry keys are split and built, how kind numbers map to captions and
 * other codes, and how explorer payloads are filled. Calls qualified with TBaseServer bypass
 * virtual dispatch and test the generic rule, while plain calls on Server test the flavour's own.
 * Many kinds are written as bare numbers; 2 is a table and 4 a column.
 */
#include "tests/servers/ServersTestSupport.h"

#include "foundation/util/Classes.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaGenerics.h"
#include "metamodel/core/MetaObjects.h"

using namespace harlock;
using namespace harlock::test;

namespace {

// A flavour that qualifies table names by owner, for the base split rule.
class TQualifyingServer : public TIFServer {
public:
    // Kind 2 is the parent kind of a kind 4 caption, so this makes the base split take the owner
    // out of the table part.
    bool IsQualifiedKind(TMetaDatabase*, int32_t kind, bool) const override { return kind == 2; }
};

struct Names : ServersTest {};

} // namespace

TEST_F(Names, BaseCaptionSplitKeepsOrSplitsTheParentOwner)
{
    struct Case {
        const char* caption;
        const char* name;
        const char* parent;
        const char* parentOwner;
    };
    // Without qualified kinds PUBLIC.ORDERS stays whole as the parent and the owner is empty. A
    // caption with no parent and one that breaks off after "on" both give an empty parent name,
    // yet the parent kind is 2 in each case.
    const Case plain[] = {
        {"ID on PUBLIC.ORDERS", "ID", "PUBLIC.ORDERS", ""},
        {"ID", "ID", "", ""},
        {"ID on ", "ID", "", ""},
    };
    for (const Case& c : plain) {
        const auto parts = Server.TBaseServer::SplitCaption(nullptr, 4, c.caption, false);
        EXPECT_EQ(parts.Name, c.name) << c.caption;
        EXPECT_EQ(parts.ParentName, c.parent) << c.caption;
        EXPECT_EQ(parts.ParentOwnerName, c.parentOwner) << c.caption;
        EXPECT_EQ(parts.ParentKind, 2) << c.caption;
    }
    TQualifyingServer qualifying;
    TServerKindInstaller install(&qualifying, &Factory);
    // The parent is cut at its dot into PUBLIC and ORDERS, and the owner is handed to the column
    // itself too, so OwnerName and ParentOwnerName are equal.
    const auto parts = qualifying.TBaseServer::SplitCaption(nullptr, 4, "ID on PUBLIC.ORDERS", false);
    EXPECT_EQ(parts.Name, "ID");
    EXPECT_EQ(parts.ParentName, "ORDERS");
    EXPECT_EQ(parts.ParentOwnerName, "PUBLIC");
    EXPECT_EQ(parts.OwnerName, "PUBLIC");
    // With the last argument true the parent stays whole, although the kind is a qualified one.
    const auto whole = qualifying.TBaseServer::SplitCaption(nullptr, 4, "ID on PUBLIC.ORDERS", true);
    EXPECT_EQ(whole.ParentName, "PUBLIC.ORDERS");
}

TEST_F(Names, FlavourCaptionSplitAndBuild)
{
    // Kind 27 is split at the dot, with the parent first: PKG.F1 is F1 in PKG, of kind 140. With
    // no dot there is no parent and ParentKind is -1, unlike a lone column in the base rule, which
    // still reports 2.
    auto f1 = Server.SplitCaption(nullptr, 27, "PKG.F1", false);
    EXPECT_EQ(f1.Name, "F1");
    EXPECT_EQ(f1.ParentName, "PKG");
    EXPECT_EQ(f1.ParentKind, 140);
    auto alone = Server.SplitCaption(nullptr, 27, "F1", false);
    EXPECT_EQ(alone.Name, "F1");
    EXPECT_EQ(alone.ParentKind, -1);
    // Blanks around the name and around the parent are dropped.
    auto column = Server.SplitCaption(nullptr, 4, " ID  on  ORDERS ", false);
    EXPECT_EQ(column.Name, "ID");
    EXPECT_EQ(column.ParentName, "ORDERS");
    EXPECT_EQ(column.ParentKind, 2);
    auto check = Server.SplitCaption(nullptr, 62, "CHK on T", false);
    EXPECT_EQ(check.ParentKind, 2);

    EXPECT_EQ(Server.BuildCaption(4, -1, "ID", {}, {}, {}, {}), "ID");
    EXPECT_EQ(Server.BuildCaption(4, -1, "ID", {}, "ORDERS", {}, {}), "ID on ORDERS");
    EXPECT_EQ(Server.BuildCaption(10, -1, "ANNA", "3050", {}, {}, {}), "ANNA");
    // The last argument is the owner of the parent and goes before it, giving S.P. The last but
    // one is the object's own owner and goes before the name, giving S.N.
    EXPECT_EQ(Server.TBaseServer::BuildCaption(4, -1, "N", {}, "P", {}, "S"), "N on S.P");
    EXPECT_EQ(Server.TBaseServer::BuildCaption(2, -1, "N", {}, {}, "S", {}), "S.N");
}

TEST_F(Names, SetNameSplitsOwnerAndParent)
{
    struct Case {
        int32_t kind;
        const char* text;
        const char* owner;
        const char* parent;
        const char* name;
    };
    // Kind 4 has a parent, so two dots count: A.B.C is owner A, parent B and name C. Kind 2 has
    // none, so only the first dot counts and B.C is the name. Text with no dot, or with a dot at
    // the start, stays whole as the name.
    const Case cases[] = {
        {4, "A.B.C", "A", "B", "C"},
        {2, "A.B.C", "A", "", "B.C"},
        {4, "A", "", "", "A"},
        {4, ".A", "", "", ".A"},
        {2, ".A", "", "", ".A"},
    };
    for (const Case& c : cases) {
        auto payload = Server.NewExplorerObject();
        payload->Kind = c.kind;
        payload->SetName(c.text);
        EXPECT_EQ(payload->OwnerName, c.owner) << c.kind << " " << c.text;
        EXPECT_EQ(payload->ParentName, c.parent) << c.kind << " " << c.text;
        EXPECT_EQ(payload->Name, c.name) << c.kind << " " << c.text;
    }
}

TEST_F(Names, UnquoteAndSuffixRoutines)
{
    // Quotes go only when they enclose a whole part, as in "S"."T". An opening quote without a
    // partner, or text after the closing one, returns the input unchanged, even where another part
    // was well formed.
    const std::pair<const char*, const char*> cases[] = {
        {"\"ORDERS\"", "ORDERS"}, {"\"S\".\"T\"", "S.T"}, {"S.\"T\"", "S.T"},
        {"\"A", "\"A"},           {"\"A\"x", "\"A\"x"},   {"S.\"T", "S.\"T"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(UnquoteQualifiedName(in), out) << in;
    QString text = "NAME (remark)";
    // Cuts the suffix off the variable passed in and returns it. It begins at the blank before the
    // bracket, if there is one, and runs to the end of the text, so "X(1) y" gives "(1) y" and not
    // just the bracket.
    EXPECT_EQ(SplitCaptionSuffix(text), " (remark)");
    EXPECT_EQ(text, "NAME");
    QString bracket = "X(1) y";
    EXPECT_EQ(SplitCaptionSuffix(bracket), "(1) y");
    EXPECT_EQ(JoinRegistryPath("A", "B"), "A\\B");
    // The separator is added only where it is missing, so both calls give the same path.
    EXPECT_EQ(JoinRegistryPath("A\\", "B"), "A\\B");
    // An empty path stays empty, as a lone backslash would turn it into a path from the root.
    EXPECT_EQ(AddTrailingBackslash(""), "");
}

TEST_F(Names, HostTexts)
{
    EXPECT_EQ(ExtractHostName("server:3050 (SSH)"), "server");
    EXPECT_EQ(ExtractHostName("server (HTTP)"), "server");
    // A missing port reads as 3050, while a service name such as gds_db comes back as text and not
    // as a number.
    EXPECT_EQ(ExtractHostPort("server"), "3050");
    EXPECT_EQ(ExtractHostPort("server:gds_db (SSH)"), "gds_db");
    // With both remarks present SSH wins, so the result is 1 and not 2.
    EXPECT_EQ(GetHostTunnelKind("server (HTTP) (SSH)"), 1);
    EXPECT_EQ(GetHostTunnelKind("server (HTTP)"), 2);
    EXPECT_EQ(GetHostTunnelKind("server"), 0);

    TIBDBExplorerOptions* options = Settings()->GetDBExplorerOptions();
    options->ShowDefPort = true;
    EXPECT_EQ(FormatHostName("srv", "3050", 0), "srv");
    // ShowDefPort decides whether gds_db is shown: on, it gives srv:gds_db; off, even GDS_DB in
    // capitals is left out. An empty port adds no colon, and the tunnel remark comes last.
    EXPECT_EQ(FormatHostName("srv", "gds_db", 0), "srv:gds_db");
    EXPECT_EQ(FormatHostName("srv", "3051", 1), "srv:3051 (SSH)");
    EXPECT_EQ(FormatHostName("srv", "", 2), "srv (HTTP)");
    options->ShowDefPort = false;
    EXPECT_EQ(FormatHostName("srv", "GDS_DB", 0), "srv");
}

TEST_F(Names, ActionAndKindCaptions)
{
    struct Case {
        int32_t action, kind;
        const char* name;
        const char* caption;
    };
    // The action picks the wording, into which the kind's caption and the quoted name are put.
    // Edge cases: kind -1 is called Object, kind 32 is opened and not edited, an empty name leaves
    // no quotes behind, and action 9 returns the fallback text passed in.
    const Case base[] = {
        {0, 2, "T", "New Table..."},
        {1, 32, "R", "Open Report 'R'..."},
        {1, 2, "T", "Edit Table 'T'..."},
        {1, -1, "X", "Edit Object 'X'..."},
        {2, 2, "", "Drop Table"},
        {3, 2, "T", "Rename Table 'T'..."},
        {4, 2, "T", "Table 'T' Properties..."},
        {5, 2, "T", "Remove Table 'T'..."},
        {6, 2, "T", "Grants for Table 'T'"},
        {6, 64, "D", "'D'"},
        {7, 2, "T", "Duplicate Table 'T'..."},
        {9, 2, "T", "kept"},
    };
    for (const Case& c : base)
        EXPECT_EQ(Server.TBaseServer::GetActionCaption(c.action, c.kind, c.name, "kept"), c.caption)
            << c.action << " " << c.kind;
    // The flavour words its grants differently: kind 64 gets no name at all, while procedures and
    // views are named in lower case and without quotes.
    EXPECT_EQ(Server.GetActionCaption(6, 64, "D"), "Grants...");
    EXPECT_EQ(Server.GetActionCaption(6, 262, "P"), "Grants for procedure P...");
    EXPECT_EQ(Server.GetActionCaption(6, 28, "V"), "Grants for view V...");
    EXPECT_EQ(Server.GetActionCaption(0, 26, "P"), "New Procedure...");

    // Singular and plural are looked up separately, so one can be empty while the other is set, as
    // for 375 in the base. A kind such as 1000 gets the general word Objects, while 19 reads
    // Unknown.
    EXPECT_EQ(Server.TBaseServer::GetKindCaption(375), "");
    EXPECT_EQ(Server.TBaseServer::GetKindPluralCaption(375), "Local Scripts");
    EXPECT_EQ(Server.GetKindPluralCaption(88), "Triggers");
    EXPECT_EQ(Server.GetKindCaption(125), "Index");
    EXPECT_EQ(Server.GetKindPluralCaption(19), "Unknown");
    EXPECT_EQ(Server.GetKindCaption(9), "Object");
    EXPECT_EQ(Server.GetKindCaption(27), "SQL Function");
    EXPECT_EQ(Server.GetKindPluralCaption(1000), "Objects");
    EXPECT_EQ(Server.GetKindPluralCaption(144), "Journal");
    EXPECT_EQ(GetObjectKindPluralCaption(38), "Generators");
}

TEST_F(Names, RegistryKeys)
{
    // The escape character is doubled and a backslash becomes # with its hex code, 5C. An
    // unescaped backslash would add a level to the key; this way the alias x\y#1 stays one level,
    // x#5Cy##1.
    EXPECT_EQ(TBaseServer::EscapeKeyName("a#b\\c"), "a##b#5Cc");
    const QString root = "\\Software\\Tolv\\Fenwold4";
    EXPECT_EQ(Server.GetRegistryRoot(), root);
    EXPECT_EQ(Server.GetSSHKey(), root + "\\SSH");
    EXPECT_EQ(Server.GetPrintDataKey(), root + "\\Forms\\Tools\\PrintData");
    EXPECT_EQ(Server.GetCommonNavBarsKey(), root + "\\Forms\\CommonNavBars");
    EXPECT_EQ(Server.GetPluginsKey(), root + "\\Plugins");
    EXPECT_EQ(Server.GetExportDataKey(), root + "\\Preferences\\ExportData");
    EXPECT_EQ(Server.GetFavoritesKey(), root + "\\Favorites2");
    EXPECT_EQ(Server.GetOldFavoritesKey(), root + "\\Favorites");
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("x\\y#1");
    EXPECT_EQ(Server.GetQueriesKey(db.get(), false),
              root + "\\Forms\\DBForms\\x#5Cy##1\\SQLEditor\\Queries2");
    // The flag true selects the common key under Forms\Tools, so the alias does not appear
    // although a database is passed.
    EXPECT_EQ(Server.GetSQLEditorQueriesKey(db.get(), true),
              root + "\\Forms\\Tools\\SQLEditor\\Queries");
    EXPECT_EQ(Server.GetQueries3Key(db.get(), false),
              root + "\\Forms\\DBForms\\x#5Cy##1\\SQLEditor\\Queries3");
}

TEST_F(Names, GenericClassesHaveTheNodeKindsOfTheirKind)
{
    TIFServer server;
    const TBaseServer& base = server;
    // The kind follows from the Qt meta object alone, so no instance is needed. TMetaItem, which
    // stands for no particular kind, and a null class both give -1.
    const struct {
        const QMetaObject* Class;
        int32_t Kind;
    } cases[] = {
        {&TMetaTable::staticMetaObject, nkTable},
        {&TMetaField::staticMetaObject, nkField},
        {&TMetaIndex::staticMetaObject, nkIndex},
        {&TMetaForeignKey::staticMetaObject, nkForeignKey},
        {&TMetaUDF::staticMetaObject, nkUDF},
        {&TMetaReport::staticMetaObject, nkReport},
        {&TMetaItem::staticMetaObject, -1},
        {nullptr, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base.TBaseServer::GetClassKind(c.Class), c.Kind)
            << (c.Class ? c.Class->className() : "none");
}

TEST_F(Names, KindPredicatesAndConversions)
{
    // A code without an object type raises an exception here, whereas ObjectTypeToNodeKind below
    // returns -1 for a grant.
    EXPECT_THROW(ImageIndexToIFDBObj(36), Exception);
    EXPECT_THROW(KtOTypeToIFDBObj(6), Exception);
    EXPECT_EQ(ImageIndexToIFDBObj(125), ifobIndex);
    EXPECT_EQ(ImageIndexToIFDBObj(367), ifobEmbeddedUser);
    // A statement kind maps both to the node of the single object and to the group it is listed
    // in: 44 gives node 4 in group 1, 146 gives node 32 in group 31.
    EXPECT_EQ(StatementKindToNodeKind(44), 4);
    EXPECT_EQ(StatementKindToObjectGroup(44), 1);
    EXPECT_EQ(StatementKindToNodeKind(143), 15);
    EXPECT_EQ(StatementKindToNodeKind(152), 2);
    EXPECT_EQ(StatementKindToNodeKind(146), 32);
    EXPECT_EQ(StatementKindToObjectGroup(146), 31);
    EXPECT_EQ(StatementKindToNodeKind(179), 217);
    EXPECT_EQ(StatementKindToNodeKind(165), 18);
    EXPECT_EQ(StatementKindToNodeKind(200), 9);
    EXPECT_EQ(StatementKindToNodeKind(112), 140);
    EXPECT_EQ(ObjectTypeToNodeKind(ifobGrant), -1);
    EXPECT_EQ(ObjectTypeToNodeKind(ifobExpressionIndex), 5);
    EXPECT_EQ(NodeKindToDDLObject(396), 24);
    EXPECT_EQ(NodeKindToDDLObject(5), 0);

    EXPECT_EQ(Server.GetHostNodeKind(1), 25);
    EXPECT_EQ(Server.GetHostNodeKind(2), 215);
    EXPECT_EQ(Server.GetHostNodeKind(3), 11);
    EXPECT_TRUE(Server.IsSubObjectKind(88));
    EXPECT_TRUE(Server.IsServerObjectKind(88));
    EXPECT_FALSE(Server.IsServerObjectKind(36));
    EXPECT_TRUE(Server.IsContainerKind(8));
    EXPECT_TRUE(Server.IsContainerKind(133));
    EXPECT_TRUE(Server.IsTopLevelKind(330));
    EXPECT_FALSE(Server.CanEditWithOthers(62));
    EXPECT_FALSE(Server.IsKindRenamable(nullptr, 38));
    EXPECT_EQ(Server.GetDependencyMode(77), 2);
    EXPECT_EQ(Server.MapHostProtocol(2), 4);
    EXPECT_EQ(Server.MapHostProtocol(7), 0);
    EXPECT_TRUE(Server.IsServiceObjectName("ai_wyb$reports_id on wyb$reports"));
    EXPECT_TRUE(Server.IsServiceObjectName("TOLV_FAVORITES_STORAGE_ID_TR on TOLV_FAVORITES_STORAGE"));
    // One letter more than a service name is enough to fail, so a matching start does not count.
    EXPECT_FALSE(Server.IsServiceObjectName("WYB$REPORTSX"));

    QList<int32_t> kinds;
    Server.ListNodeKindsEx(nullptr, kinds, false, true);
    EXPECT_EQ(kinds, (QList<int32_t>{32, 187, 375, 377, 29}));
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    EXPECT_EQ(Server.GetExtraFolderKinds(db.get()), (QList<int32_t>{32, 187, 375, 29}));
    // 377 is listed for a database only with VCEnabled set. It then goes in at index 3, before 29,
    // and the count rises from 4 to 5, which makes 5 the first index out of range.
    db->VCEnabled = true;
    EXPECT_EQ(Server.GetExtraFolderCount(db.get()), 5);
    EXPECT_EQ(Server.GetExtraFolderKind(db.get(), 3), 377);
    EXPECT_THROW(Server.GetExtraFolderKind(db.get(), 5), EListError);
    EXPECT_THROW(Server.GetExtraFolderKind(db.get(), -1), EListError);
    // A null database has no kinds, and asking for one gives 19, the kind captioned Unknown, where
    // the folder lookup above raises.
    EXPECT_EQ(Server.GetNodeKindCountOf(nullptr), 0);
    EXPECT_EQ(Server.GetNodeKindOf(nullptr, 0), 19);
}

TEST_F(Names, ServerTypeCodes)
{
    using T = TServerTypes;
    struct Case {
        int kind;
        double version;
        T::TServerType type;
    };
    // A version gets the highest known type that is not above it: Firebird 3.0 stays at 2.1,
    // InterBase 6.6 at 6.5 and 9.0 at 8. Firebird 0.9 and Yaffil 1.0 both end at InterBase 6, the
    // type also given when there is no database.
    const Case cases[] = {
        {skFirebird, 2.0, T::sqlFirebird2},   {skFirebird, 2.1, T::sqlFirebird21},
        {skFirebird, 3.0, T::sqlFirebird21},  {skFirebird, 1.0, T::sqlFirebird1},
        {skFirebird, 1.5, T::sqlFirebird15},  {skFirebird, 0.9, T::sqlInterbase6},
        {skInterBase, 7.5, T::sqlInterbase75}, {skInterBase, 6.6, T::sqlInterbase65},
        {skInterBase, 6.0, T::sqlInterbase6},  {skInterBase, 7.1, T::sqlInterbase71},
        {skInterBase, 9.0, T::sqlInterbase8},  {skYaffil, 1.0, T::sqlInterbase6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TIFServer::ServerTypeOf(c.kind, c.version), c.type) << c.kind << " " << c.version;
    EXPECT_EQ(Server.GetServerVersionKind(nullptr), T::sqlInterbase6);
}

TEST_F(Names, PayloadConstructionAndCopy)
{
    auto withParent = TExplorerObject::CreateForNode(nullptr, 5, "IX", "ORDERS");
    // No parent kind was passed; it is derived from kind 5.
    EXPECT_EQ(withParent->ParentKind, 2);
    auto check = TExplorerObject::CreateForNode(nullptr, 62, "CHK", "T", "OWNER");
    // The item type is not simply the kind: 62 gives 3, while 32 keeps its number. Kind 62 also
    // drops the owner it was given.
    EXPECT_EQ(check->ItemType, 3);
    EXPECT_TRUE(check->OwnerName.isEmpty());
    EXPECT_EQ(TExplorerObject::CreateForNode(nullptr, 32, "R")->ItemType, 32);
    EXPECT_EQ(dynamic_cast<TIFExplorerObject*>(check.get()) != nullptr, true);

    TExplorerObject source;
    source.Kind = 2;
    source.Name = "T";
    source.ConnectionState = 1;
    source.ErrorText = "bad";
    TExplorerObject copy;
    // Assign takes over the name but neither the connection state nor the error text. CreateCopy,
    // used on the same source below, does keep the state.
    copy.Assign(&source);
    EXPECT_EQ(copy.Name, "T");
    EXPECT_EQ(copy.ConnectionState, 0);
    EXPECT_TRUE(copy.ErrorText.isEmpty());
    auto flavour = TExplorerObject::CreateCopy(&source);
    EXPECT_EQ(flavour->ConnectionState, 1);

    auto favorite = TExplorerObject::CreateFavorite(nullptr, "Q", "Reports\\Monthly", -1);
    EXPECT_EQ(favorite->Kind, 187);
    EXPECT_EQ(favorite->GetFullPath(), "Reports\\Monthly\\Q");
    auto host = TExplorerObject::CreateHost("srv", "3050", 1);
    EXPECT_EQ(host->GetHostOrParentName(), "srv");
    EXPECT_EQ(host->GetParentKindCode(), 1);
    auto field = TExplorerObject::CreateForNode(nullptr, 4, "ID", "ORDERS");
    // GetFullPath puts the parent first with a dot, and GetPath uses the caption form. The two
    // BuildExplorer calls below do the same for plain text, turning ID on ORDERS into ID, and
    // ORDERS.ID into ID on ORDERS.
    EXPECT_EQ(field->GetFullPath(), "ORDERS.ID");
    EXPECT_EQ(field->GetPath(), "ID on ORDERS");
    EXPECT_EQ(BuildExplorerName(nullptr, "ID on ORDERS", 4), "ID");
    EXPECT_EQ(BuildExplorerPath(nullptr, "ORDERS.ID", 4), "ID on ORDERS");
}

TEST_F(Names, AddObjectNodeMakesPayloadsByKind)
{
    TTestNode root;
    auto* favorite = static_cast<TTestNode*>(Server.AddObjectNode(&root, "Q1", nullptr, 187));
    EXPECT_EQ(favorite->Image, 187);
    EXPECT_EQ(favorite->Payload->ParentName, "\\");
    EXPECT_EQ(favorite->Payload->Name, "Q1");
    auto* nested = static_cast<TTestNode*>(Server.AddObjectNode(&root, "A\\B\\Q2", nullptr, 187));
    EXPECT_EQ(nested->Payload->ParentName, "\\A\\B\\");
    auto* field = static_cast<TTestNode*>(Server.AddObjectNode(&root, "ID on T", nullptr, 4));
    EXPECT_EQ(field->Payload->Name, "ID");
    EXPECT_EQ(field->Payload->ParentName, "T");
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->RefreshOnConnect = false;
    auto* table = static_cast<TTestNode*>(Server.AddObjectNode(&root, "T", db.get(), 2));
    EXPECT_TRUE(table->HasChildren);
    EXPECT_EQ(table->Payload->Database, db.get());
    // Four calls make four direct children; the folders A and B of the nested favorite get no
    // nodes of their own.
    EXPECT_EQ(root.GetChildCount(), 4);
}

TEST_F(Names, DropQuestionAndEntryFieldError)
{
    QStringList questions;
    // Notes each question and answers no, so the false results below show that the answer was
    // obeyed.
    ServerUIHooks().AskYesNo = [&](const QString& text) {
        questions << text;
        return false;
    };
    EXPECT_FALSE(ConfirmDropObjects(2, false, "ORDERS"));
    EXPECT_FALSE(ConfirmDropObjects(28, true, {}));
    EXPECT_EQ(questions, (QStringList{"Are you sure to drop table ORDERS?",
                                      "Are you sure to drop selected views?"}));
    Settings()->GetConfirmations()->DropObject = false;
    EXPECT_TRUE(ConfirmDropObjects(2, false, "ORDERS"));
    // Still 2: with DropObject off the drop is agreed to without a question.
    EXPECT_EQ(questions.size(), 2);
    // Without anyone to ask, a drop only goes ahead when asking is switched off.
    ServerUIHooks().AskYesNo = nullptr;
    EXPECT_TRUE(ConfirmDropObjects(2, false, "ORDERS"));
    Settings()->GetConfirmations()->DropObject = true;
    EXPECT_FALSE(ConfirmDropObjects(2, false, "ORDERS"));
    EXPECT_FALSE(ConfirmDropObjects(28, true, {}));

    // Returns the text of the error raised. The empty string at the end is reached only if nothing
    // was raised, and then fails both comparisons.
    auto message = [](const QString& caption) {
        try {
            RaiseInvalidFieldInput(caption);
        } catch (const EInvalidInputError& e) {
            return e.Message();
        }
        return QString();
    };
    // The caption is read like a Qt label: a single & marks a shortcut and is dropped, a doubled
    // one stands for the character itself.
    EXPECT_EQ(message("&Name && Type"), "There is an error in entry field 'Name & Type'.");
    EXPECT_EQ(message({}), "There is an error in entry field ''.");
}
