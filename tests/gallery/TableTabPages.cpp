// The table editor's columns, constraints and indices tabs over an offline table, and the
// InterBase/Firebird column order dialog.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "shell/ImagesDm.h"
#include "subeditors/ConstraintsFm.h"
#include "subeditors/FieldsFm.h"
#include "subeditors/IBReorderColumnsF.h"
#include "subeditors/IndicesFm.h"
#include "tests/subeditors/helpers/TableTabHost.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <memory>

using namespace harlock;

namespace {

// Builds an ORDERS table in memory, in a database marked offline, and opens one of the table
// editor's three tabs on it. The constructor fills columns, then constraints, then indices, clears
// the modification marks, adds one further column and at last creates the frame, so the frame
// meets a finished table. The pages at the end choose the tab and, for constraints, the page
// within it. Everything hangs on one database object that the frame is given as a raw pointer, so
// the destructor takes the frame down first.
class TGalleryTableTabs : public test::TTableTabHost {
public:
    enum TTab { tbFields, tbConstraints, tbIndices };

    // The page argument reaches the constraints tab alone; the fields and indices tabs ignore it,
    // and their pages pass 0.
    TGalleryTableTabs(TTab tab, int page)
    {
        resize(760, 400);
        // An image module is made only when none exists yet. The member then keeps it alive as
        // long as this host.
        if (!dmImages())
            Images = std::make_unique<TdmImages>();
        Database.reset(CreateMetaObject<TIFDatabase>(nullptr));
        Database->SetAlias("Orders");
        Database->SetOffline(true);
        // Version 3.0 suits the sample data: identity columns such as SEQ came in with Firebird 3.
        Database->SetServerIdentity(skFirebird, 3.0);
        TIFTable* table = Database->GetTables()->Add();
        // The table's refreshing flag stays up until all columns, constraints and indices are in.
        // Each child also raises and lowers a flag of its own around its setters, so a new child
        // needs the same pair of calls.
        table->SetStateFlag(mstRefreshing, true);
        table->SetName("ORDERS");
        struct TColumn {
            const char* Name;
            TIFFieldType Type;
            // Character length for a varchar, precision for a numeric, and 0 where the type takes
            // neither.
            int Size;
            // Names of the form RDB$n are what Firebird gives the domains it creates itself; DM_ID
            // stands for a domain the user named.
            const char* Domain;
            bool NotNull;
            const char* Default;
            const char* Computed;
            bool Identity;
            const char* Comment;
        };
        const TColumn columns[] = {
            {"ID", ibftInteger, 0, "RDB$1", true, "", "", false, "Order number"},
            {"CUSTOMER_ID", ibftInteger, 0, "DM_ID", false, "", "", false, ""},
            {"CODE", ibftVarchar, 10, "RDB$3", false, "DEFAULT 'abc'", "", false, "Shown on the invoice"},
            {"QTY", ibftInteger, 0, "RDB$4", true, "DEFAULT 1", "", false, ""},
            {"PRICE", ibftNumeric, 9, "RDB$5", false, "", "", false, ""},
            {"TOTAL", ibftNumeric, 18, "RDB$6", false, "", "(QTY * PRICE)", false, ""},
            {"SEQ", ibftInteger, 0, "RDB$7", true, "", "", true, ""},
        };
        // Positions count from 0 in the order of the rows above, so ID gets 0 and SEQ gets 6.
        int position = 0;
        for (const TColumn& c : columns) {
            TIFField* field = table->GetFields()->Add();
            field->SetStandaloneDatabase(Database.get());
            field->SetStandaloneOwnerName("ORDERS");
            field->SetStateFlag(mstRefreshing, true);
            field->SetName(c.Name);
            field->FieldType()->SetDataType(c.Type);
            // A numeric takes Size as its precision and a fixed scale of -2, meaning two decimal
            // places: PRICE with 9 becomes NUMERIC(9,2). CODE goes through the other branch and
            // gets length 10, and the integers, with 0, skip both.
            if (c.Type == ibftNumeric) {
                field->FieldType()->SetPrecision(c.Size);
                field->FieldType()->SetScale(-2);
            } else if (c.Size) {
                field->FieldType()->SetSize(c.Size);
            }
            field->SetDomain(c.Domain);
            field->SetNotNull(c.NotNull);
            field->SetDefaultSource(QString::fromLatin1(c.Default));
            field->SetComputedBy(QString::fromLatin1(c.Computed));
            field->SetIdentity(c.Identity);
            field->SetComment(QString::fromLatin1(c.Comment));
            field->SetPos(position++);
            field->SetStateFlag(mstRefreshing, false);
        }
        // Adds a constraint that rests on key fields and returns it for further setup. The cast is
        // unchecked, so the type passed must be one whose object is a TIFKey; primary, foreign and
        // unique are used here. The index gets the constraint's own name, which is why the same
        // three names come back among the index rows below.
        auto key = [&](TIFConstraintType type, const char* name, const QStringList& fields) {
            auto* made = static_cast<TIFKey*>(table->GetConstraints()->AddConstraint(type));
            made->SetStateFlag(mstRefreshing, true);
            made->SetName(name);
            made->SetKeyFields(fields);
            made->SetIndexName(name);
            made->SetStateFlag(mstRefreshing, false);
            return made;
        };
        key(ibctPrimary, "PK_ORDERS", {"ID"});
        auto* foreign = static_cast<TIFForeign*>(key(ibctForeign, "FK_ORDERS_CUSTOMER", {"CUSTOMER_ID"}));
        // The helper has already lowered the flag, so it is raised again for the two setters that
        // a foreign key has beyond the other keys.
        foreign->SetStateFlag(mstRefreshing, true);
        foreign->SetRefTableName("CUSTOMERS");
        foreign->SetRefFields({"ID"});
        foreign->SetStateFlag(mstRefreshing, false);
        key(ibctUnique, "UQ_ORDERS_CODE", {"CODE"});
        // The two checks show both kinds of name: one chosen by a user, and one in the INTEG_n
        // form that Firebird gives to unnamed constraints.
        for (const auto& [name, condition] : {std::pair{"CHK_QTY", "(QTY > 0)"}, std::pair{"INTEG_12", "(PRICE >= 0)"}}) {
            auto* check = static_cast<TIFCheck*>(table->GetConstraints()->AddConstraint(ibctCheck));
            check->SetStateFlag(mstRefreshing, true);
            check->SetName(name);
            check->SetCheckSource(QString::fromLatin1(condition));
            check->SetStateFlag(mstRefreshing, false);
        }
        struct TIndexRow {
            const char* Name;
            // Empty for an index on an expression: IX_ORDERS_NOTE has no fields and carries
            // UPPER(CODE) instead.
            QStringList Fields;
            const char* Expression;
            bool Unique, Desc, Inactive;
            bool System = false; // behind a key: not on the indices tab
        };
        // The last three rows repeat the names and fields of the primary, foreign and unique
        // constraints and are marked as system. The first three are the user's own: a plain one
        // over two fields, one on an expression, and one that is unique, descending and inactive
        // at once.
        const TIndexRow indices[] = {
            {"IX_ORDERS_CODE_QTY", {"CODE", "QTY"}, "", false, false, false},
            {"IX_ORDERS_NOTE", {}, "UPPER(CODE)", false, false, false},
            {"IX_ORDERS_PRICE", {"PRICE"}, "", true, true, true},
            {"PK_ORDERS", {"ID"}, "", true, false, false, true},
            {"FK_ORDERS_CUSTOMER", {"CUSTOMER_ID"}, "", false, false, false, true},
            {"UQ_ORDERS_CODE", {"CODE"}, "", true, true, false, true},
        };
        for (const TIndexRow& row : indices) {
            TIFIndex* index = table->GetIndices()->Add();
            index->SetStandaloneDatabase(Database.get());
            index->SetStandaloneOwnerName("ORDERS");
            index->SetStateFlag(mstRefreshing, true);
            index->SetName(row.Name);
            index->SetFieldList(row.Fields);
            index->SetExpressionValue(QString::fromLatin1(row.Expression));
            index->SetUnique(row.Unique);
            index->SetDesc(row.Desc);
            index->SetInactive(row.Inactive);
            index->SetSystem(row.System);
            index->SetStateFlag(mstRefreshing, false);
        }
        table->SetStateFlag(mstRefreshing, false);
        table->SetRefreshed(true);
        // The position of this call matters: the sample above is complete, and DISCOUNT comes
        // after it, so the clearing does not cover the new column.
        Database->ClearModifications(false);
        // A column still to be created shows in bold.
        TIFField* fresh = table->NewField("DISCOUNT");
        fresh->FieldType()->SetDataType(ibftNumeric);
        fresh->FieldType()->SetPrecision(5);
        fresh->FieldType()->SetScale(-2);

        switch (tab) {
        case tbFields:
            Frame = Open<TFieldsFrame>(Database.get(), "ORDERS");
            break;
        case tbConstraints: {
            TConstraintFrame* constraints = nullptr;
            // The pointer goes in as null and the call sets it by reference, so Frame has to be
            // assigned afterwards.
            CreateConstraintsTab(constraints, this, nullptr, false, "ORDERS", {}, Database.get(), ClientPanel(), page);
            Frame = constraints;
            break;
        }
        case tbIndices:
            Frame = Open<TIndicesFrame>(Database.get(), "ORDERS");
            // Selects the one row with the unique, descending and inactive marks all set.
            Frame->SelectItemByName("IX_ORDERS_PRICE");
            break;
        }
    }
    ~TGalleryTableTabs() override
    {
        // The frame works on the database through a raw pointer, so it must go before the database
        // does. Deleting a null Frame would do nothing.
        delete Frame;
        Database.reset();
    }

    // The installer holds pointers to the two objects declared before it. Members are destroyed in
    // reverse order, so it goes before the server and the factory; keep the three in this order.
    TIFServer Server;
    TIBClassFactory Factory;
    TServerKindInstaller Installer{&Server, &Factory};
    std::unique_ptr<TdmImages> Images;
    std::unique_ptr<TIFDatabase> Database;
    TIFSubObjFrame* Frame = nullptr;
};

} // namespace

HARLOCK_GALLERY_PAGE("FieldsFrame", "columns", [] { return new TGalleryTableTabs(TGalleryTableTabs::tbFields, 0); });
HARLOCK_GALLERY_PAGE("ConstraintFrame", "primary", [] {
    return new TGalleryTableTabs(TGalleryTableTabs::tbConstraints, TConstraintFrame::piPrimary);
});
HARLOCK_GALLERY_PAGE("ConstraintFrame", "foreign", [] {
    return new TGalleryTableTabs(TGalleryTableTabs::tbConstraints, TConstraintFrame::piForeign);
});
HARLOCK_GALLERY_PAGE("ConstraintFrame", "checks", [] {
    return new TGalleryTableTabs(TGalleryTableTabs::tbConstraints, TConstraintFrame::piCheck);
});
HARLOCK_GALLERY_PAGE("ConstraintFrame", "uniques", [] {
    return new TGalleryTableTabs(TGalleryTableTabs::tbConstraints, TConstraintFrame::piUnique);
});
HARLOCK_GALLERY_PAGE("IndicesFrame", "inactive-index", [] {
    return new TGalleryTableTabs(TGalleryTableTabs::tbIndices, 0);
});
