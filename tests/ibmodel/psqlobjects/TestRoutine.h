/*
 * Provides a concrete routine, and a typed collection of it, for exercising the PSQL base classes.
 * The two parameter lists feed both outputs: BuildHeader turns them into parameter clauses, and
 * GetCreateSQL hands them, with declarations, header and body text, to the procedure DDL builder.
 */
#pragma once

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBPsqlObjects.h"

namespace harlock::test {

// A procedure-shaped module over the PSQL bases: input and output lists, the
// header from the parameters, the DDL from the procedure builder.
class TTestRoutine : public TIFContextMetaItem {
    Q_OBJECT
public:
    explicit TTestRoutine(TCollection* collection = nullptr)
        : TIFContextMetaItem(collection),
          FInputs(TIFParameters::Create<TIFInputParameter>(this)),
          FOutputs(TIFParameters::Create<TIFOutputParameter>(this))
    {
    }
    TIFParameters* Inputs() const { return FInputs; }
    TIFParameters* Outputs() const { return FOutputs; }
    TIFParameters* GetParameters(int index) const override
    {
        // Index 1 gives the inputs and 2 the outputs; any other value, 0 and negatives included,
        // falls through to the variables.
        return index == 1 ? FInputs : index == 2 ? FOutputs : GetVariables();
    }
    void BuildHeader(QStringList& lines) override
    {
        BuildParameterClauses(FInputs, FOutputs, lines, false);
    }
    void GetCreateSQL(QString& text) override
    {
        QStringList declarations = GetDeclare();
        QStringList header = GetHeader();
        // The builder takes outputs before inputs, the reverse of BuildParameterClauses; both have
        // the same type, so a swap would compile unnoticed.
        text = BuildProcedureDDL(GetIFDatabase(), false, QString::fromUtf8(GetName()),
                                 &declarations, &header, false, {}, LinesText(GetBody()),
                                 GetVariables(), FOutputs, FInputs);
    }

private:
    TIFParameters* FInputs;
    TIFParameters* FOutputs;
};

class TTestRoutines : public TIFTypedItemsCollection<TTestRoutine> {
    Q_OBJECT
public:
    explicit TTestRoutines(QObject* owner) : TIFTypedItemsCollection(owner) {}
};

} // namespace harlock::test
