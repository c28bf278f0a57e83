/*
 * Compares the comment statement of seven kinds of objects with the exact text expected for a
 * newer and an older Firebird. No server is contacted: the version is set by hand on a database
 * object, an item is added to the collection of its kind, and GetDescriptionSQL builds the text
 * from its name and comment.
 */
#include "ibmodel/IBCollations.h"
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBExternalItems.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBSmallObjects.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

std::unique_ptr<TIFDatabase> Server(double version)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    // The identity decides which statement form is generated, so it is set before any item is
    // asked for SQL.
    db->SetServerIdentity(skFirebird, version);
    db->SetIsParamCollationSupported(true);
    return db;
}

// A collection of each kind in the database.
struct TKinds {
    // The collections get the same raw database pointer, so the database has to outlive this
    // struct.
    explicit TKinds(TIFDatabase* db)
        : Domains(db), Collations(db), Filters(db), UDFs(db), Roles(db), Generators(db),
          Exceptions(db)
    {
    }
    TIFDomains Domains;
    TIFCollations Collations;
    TIFBlobFilters Filters;
    TIFUDFs UDFs;
    TIFRoles Roles;
    TIFGenerators Generators;
    TIFExceptions Exceptions;
};

} // namespace

// The comment of each kind: COMMENT ON from Firebird 2.1 on, before it an UPDATE of the kind's
// system table, with the name and the text quoted for their place.
TEST(CommentStatements, EachKindByServer)
{
    using TAdd = TIFMetaItem* (*)(TKinds&);
    struct Case {
        const char* kind;
        // A plain function pointer is enough because the lambdas capture nothing and get their
        // collections as an argument.
        TAdd add;
        const char* comment;
        const char* update;
    };
    // The name O'K keeps its single quote inside a double-quoted identifier but becomes 'O''K' as
    // a string in the WHERE clause. The comment it's is a string in both forms, so it is 'it''s'
    // in both.
    const Case cases[] = {
        {"domain", [](TKinds& k) -> TIFMetaItem* { return k.Domains.Add(); },
         "COMMENT ON DOMAIN \"O'K\" IS 'it''s';",
         "UPDATE RDB$FIELDS SET\r\nRDB$DESCRIPTION = 'it''s'\r\nWHERE RDB$FIELD_NAME = 'O''K';"},
        {"collation", [](TKinds& k) -> TIFMetaItem* { return k.Collations.Add(); },
         "COMMENT ON COLLATION \"O'K\" IS 'it''s';",
         "UPDATE RDB$COLLATIONS SET\r\nRDB$DESCRIPTION = 'it''s'\r\nWHERE RDB$COLLATION_NAME = "
         "'O''K';"},
        {"filter", [](TKinds& k) -> TIFMetaItem* { return k.Filters.Add(); },
         "COMMENT ON FILTER \"O'K\" IS 'it''s';",
         "UPDATE RDB$FILTERS SET\r\nRDB$DESCRIPTION = 'it''s'\r\nWHERE RDB$FUNCTION_NAME = "
         "'O''K';"},
        {"external function", [](TKinds& k) -> TIFMetaItem* { return k.UDFs.Add(); },
         "COMMENT ON EXTERNAL FUNCTION \"O'K\" IS 'it''s';",
         "UPDATE RDB$FUNCTIONS SET\r\nRDB$DESCRIPTION = 'it''s'\r\nWHERE RDB$FUNCTION_NAME = "
         "'O''K';"},
        {"role", [](TKinds& k) -> TIFMetaItem* { return k.Roles.Add(); },
         "COMMENT ON ROLE \"O'K\" IS 'it''s';",
         "UPDATE RDB$ROLES SET\r\nRDB$DESCRIPTION = 'it''s'\r\nWHERE RDB$ROLE_NAME = 'O''K';"},
        {"generator", [](TKinds& k) -> TIFMetaItem* { return k.Generators.Add(); },
         "COMMENT ON GENERATOR \"O'K\" IS 'it''s';",
         "UPDATE RDB$GENERATORS SET\r\nRDB$DESCRIPTION = 'it''s'\r\nWHERE RDB$GENERATOR_NAME = "
         "'O''K';"},
        {"exception", [](TKinds& k) -> TIFMetaItem* { return k.Exceptions.Add(); },
         "COMMENT ON EXCEPTION \"O'K\" IS 'it''s';",
         "UPDATE RDB$EXCEPTIONS SET\r\nRDB$DESCRIPTION = 'it''s'\r\nWHERE RDB$EXCEPTION_NAME = "
         "'O''K';"},
    };
    for (const Case& c : cases) {
        // One version on either side of the 2.1 boundary: 2.5 expects COMMENT ON, 2.0 expects the
        // UPDATE.
        for (const double version : {2.5, 2.0}) {
            // The same assertions run for fourteen combinations, so a failure has to name its kind
            // and version.
            SCOPED_TRACE(testing::Message() << c.kind << ' ' << version);
            // Declared before the collections and therefore destroyed after them.
            std::unique_ptr<TIFDatabase> db = Server(version);
            TKinds kinds(db.get());
            TIFMetaItem* item = c.add(kinds);
            ASSERT_NE(item, nullptr);
            item->SetName("O'K");
            item->SetComment(QStringLiteral("it's"));
            EXPECT_EQ(item->GetDescriptionSQL(false).toStdString(),
                      version > 2.1 ? c.comment : c.update);
        }
    }
}
