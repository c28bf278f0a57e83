#pragma once

#include "importkit/xls/XlsFile.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace harlock::sorrel {

// A value of the evaluator: Null, an integer, a number, a boolean, a text, or a reference
// array (column, row [, sheet] or first column, first row, last column, last row [, sheet]).
struct TxlsValue {
    enum TKind { xvNull, xvInteger, xvFloat, xvBoolean, xvText, xvRef };
    TKind Kind = xvNull;
    int64_t Integer = 0;
    double Float = 0;
    bool Boolean = false;
    QString Text;
    std::vector<int> Ref;

    static TxlsValue OfInteger(int64_t v);
    static TxlsValue OfFloat(double v);
    static TxlsValue OfBoolean(bool v);
    static TxlsValue OfText(const QString& v);
    static TxlsValue OfRef(std::vector<int> v);
    static TxlsValue FromVariant(const QVariant& v);
    QVariant ToVariant() const;
    bool IsNumber() const { return Kind == xvInteger || Kind == xvFloat; }
    double AsDouble() const;
};

// One evaluation of a formula cell's tokens.
class TxlsCalculator {
public:
    explicit TxlsCalculator(const TbiffCell& cell) : FCell(cell) {}

    void Push(TxlsValue v);
    TxlsValue Pop();
    const TxlsValue& Peek() const;
    int Top() const { return FTop; }
    TxlsValue Evaluate(const uchar* tokens, int count);

private:
    void Operator(uint8_t token);
    void Aggregate(int op);
    void BuiltIn(int number, int argc);
    void UnknownFunction(const QString& name, int argc);
    std::vector<TxlsValue> PopArgs(int argc);
    TxlsValue CellValue(int row, int col) const;
    // Numbers of the cells a reference covers (only cells present are visited).
    void VisitNumbers(const TxlsValue& ref, const std::function<void(double)>& visit) const;

    const TbiffCell& FCell;
    std::vector<TxlsValue> FStack;
    int FTop = -1;
};

// The value of the tokens of a formula cell, for a preview; Null for an empty stack.
QVariant EvaluateFormula(const TbiffCell& cell, const uchar* tokens, int count);
// The cell's own tokens, bounded by its record.
QVariant EvaluateFormula(const TbiffFormula& cell);
// The name of built-in function number (0-367); its number when unknown.
QString FunctionName(int number);

} // namespace harlock::sorrel
