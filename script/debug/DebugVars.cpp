/*
 * Keeps the run-time state of a stepped PSQL program and turns variable values into text.
 * LoadContext parses a source once and caches it with variable templates; Push copies those
 * templates into a new activation and places it on the first statement. Advance then moves the top
 * activation through the statement tree by NextStatement, with the caller supplying the outcome of
 * a condition or loop as the direction. Pop hands outputs to the calling activation and steps it
 * past the call. Activations point into cached objects and their parse trees, so a cached object
 * has to outlive its activations. The remaining functions write a value either for display or as
 * an SQL constant.
 */
#include "script/debug/DebugVars.h"

#include "ibmodel/IBDataTypes.h"
#include "platform/db/DBTypes.h"
#include "platform/fib/FibQuery.h"

#include <cstdlib>
#include <QDate>
#include <QDateTime>
#include <QTime>

namespace harlock {

namespace {

// The kinds to which ContinueAfter returns at the end of a body and which a LEAVE can target.
// skAutonomous also has a body but is not among them: its body runs once and control passes on.
bool IsLoop(const TStatement* s)
{
    return s && (s->Kind == TStatement::skForSelect || s->Kind == TStatement::skWhile ||
                 s->Kind == TStatement::skForExecStmt);
}

// Looks through blocks so that a position rests on a statement that does something: for BEGIN
// BEGIN X = 1; END END it answers the assignment. An empty block yields whatever follows it.
TStatement* Enter(TStatement* s)
{
    return s && s->Kind == TStatement::skBlock ? NextStatement(s, sdStep) : s;
}

// Finds what runs once s is finished: its next sibling if there is one, else the answer comes from
// the parent. Null means the whole body is done.
TStatement* ContinueAfter(TStatement* s)
{
    if (s->Next)
        return Enter(s->Next);
    TStatement* parent = s->Parent;
    if (!parent)
        return nullptr;
    if (IsLoop(parent))
        return parent; // the loop runs again
    // sdLeave matters here. With sdStep, the end of a THEN branch would run into the ELSE branch
    // of the same IF, and the end of a block would enter that block again.
    return NextStatement(parent, sdLeave);
}

} // namespace

// Climbs the parents from the inside out, so an unlabelled LEAVE gets the innermost loop and a
// labelled one passes over loops whose label differs. The label comparison is exact.
TStatement* FindLeaveTarget(TStatement* statement)
{
    for (TStatement* p = statement ? statement->Parent : nullptr; p; p = p->Parent)
        if (IsLoop(p) && (statement->Label.isEmpty() || p->Label == statement->Label))
            return p;
    return nullptr;
}

// Decides only from the tree and the direction and evaluates nothing. Whoever calls it must
// already know whether an IF condition held or a loop has another round, and pass sdEnter in that
// case.
TStatement* NextStatement(TStatement* s, int direction)
{
    // Nothing follows an EXIT, so the activation ends with a null position. Kind 0 and kinds
    // beyond skAutonomous end it as well, which makes the order of the kind values significant.
    if (!s || s->Kind == 0 || s->Kind == TStatement::skExit || s->Kind > TStatement::skAutonomous)
        return nullptr;
    switch (s->Kind) {
    case TStatement::skBlock:
        if (direction != sdLeave && s->FirstChild)
            return Enter(s->FirstChild);
        return ContinueAfter(s);
    case TStatement::skIf:
        if (direction == sdEnter)
            return Enter(s->FirstChild);
        // A failed condition arrives as sdStep and takes the ELSE branch. Without one, control
        // goes on behind the IF.
        if (direction == sdStep && s->SecondChild)
            return Enter(s->SecondChild);
        return ContinueAfter(s);
    case TStatement::skForSelect:
    case TStatement::skWhile:
    case TStatement::skForExecStmt:
    case TStatement::skAutonomous:
        if (direction == sdEnter && s->FirstChild)
            return Enter(s->FirstChild);
        return ContinueAfter(s);
    case TStatement::skLeave: {
        TStatement* loop = FindLeaveTarget(s);
        // Leaving the loop from outside its body gives the statement behind it, or the enclosing
        // loop itself when the left loop was the last statement there.
        return loop ? NextStatement(loop, sdLeave) : nullptr;
    }
    default:
        return ContinueAfter(s);
    }
}

// --- objects and activations -----------------------------------------------------------------

TStatement* TIFObjectSaveContext::FirstStatement() const
{
    TStatement* root = ParserContext ? ParserContext->Body : nullptr;
    return Enter(root);
}

// The result points into the Breakpoints list, so it should not be kept across additions to or
// removals from that list.
TIFObjectSaveContext::TBreakpoint* TIFObjectSaveContext::BreakpointAt(const TStatement* statement)
{
    for (TBreakpoint& b : Breakpoints)
        if (b.Statement == statement)
            return &b;
    return nullptr;
}

// Answers -1 for an unknown name. An index found here also fits the Variables of an activation,
// which start as a copy of Templates and get additions only at the end through EnsureVariable.
int TIFObjectSaveContext::VariableIndex(const QString& name) const
{
    for (size_t i = 0; i < Templates.size(); ++i)
        if (Templates[i].Name == name)
            return int(i);
    return -1;
}

// Needs a non-null object. Each activation has its own copy of the variables, so recursive calls
// of one object do not overwrite each other's values.
TActivation::TActivation(TIFObjectSaveContext* object) : Object(object), Variables(object->Templates)
{
    for (TVarInfo& v : Variables)
        v.Value = QVariant();
}

TActivation::~TActivation()
{
    CloseCursors();
}

TVarInfo* TActivation::FindVariable(const QString& name)
{
    for (TVarInfo& v : Variables)
        if (v.Name == name)
            return &v;
    return nullptr;
}

// An existing variable is returned as it is; fieldType and size count only for a new one. Adding
// one may reallocate the vector, so pointers and references obtained earlier from FindVariable or
// from here must not be used afterwards.
TVarInfo& TActivation::EnsureVariable(const QString& name, int32_t fieldType, int32_t size)
{
    if (TVarInfo* v = FindVariable(name))
        return *v;
    TVarInfo v;
    v.Name = name;
    v.FieldType = fieldType;
    v.Size = size;
    v.IsContextVariable = true;
    Variables.push_back(v);
    return Variables.back();
}

// An exception from one Close is swallowed so that the remaining cursors are still closed. The
// destructor relies on this too, since an exception leaving it would end the program.
void TActivation::CloseCursors()
{
    for (auto& [statement, query] : Cursors)
        if (query && query->Open())
            try {
                query->Close();
            } catch (const std::exception&) {
            }
    Cursors.clear();
}

// --- call stack ------------------------------------------------------------------------------

TIFObjectSaveContext* TCallStack::FindByName(const QString& name) const
{
    for (const auto& object : FCache)
        if (object->Name == name)
            return object.get();
    return nullptr;
}

// Lists a statement before its children and those before its next sibling, with the handlers of a
// block after its body. The seen set is shared by the whole recursion, so a statement reachable by
// two paths is listed once and a cycle cannot recurse forever.
void TCallStack::CollectStatements(TIFObjectSaveContext* object, TStatement* statement, QSet<TStatement*>& seen)
{
    for (TStatement* s = statement; s; s = s->Next) {
        if (seen.contains(s))
            continue;
        seen.insert(s);
        object->Statements.append(s);
        // OPEN, FETCH and CLOSE point at their cursor's declaration, not at children.
        if (s->Kind != TStatement::skOpen && s->Kind != TStatement::skFetch &&
            s->Kind != TStatement::skClose) {
            CollectStatements(object, s->FirstChild, seen);
            CollectStatements(object, s->SecondChild, seen);
        }
        if (s->Kind == TStatement::skBlock)
            for (TWhenDo* h = s->Handlers; h; h = h->Next)
                CollectStatements(object, h->Statement, seen);
    }
}

// On a cache hit the source and kind arguments are ignored, even if the text differs from the one
// loaded before. The returned pointer stays valid when the cache grows, because the vector holds
// owning pointers and not the objects themselves.
TIFObjectSaveContext* TCallStack::LoadContext(const QString& name, const QString& source, int32_t kind)
{
    if (TIFObjectSaveContext* cached = FindByName(name))
        return cached;
    TAnalyzeOptions options;
    options.Firebird = Firebird;
    options.Dialect = Dialect;
    std::unique_ptr<TIbSqlParserCtx> parsed = CreateAndAnalyze(source, -1, options);
    if (!parsed)
        throw EPrecompilerError({QStringLiteral("Precompiler Error: empty source."), 0, 0});
    if (!parsed->ErrorText.isEmpty())
        throw EPrecompilerError(parsed->GetPrecompilerError());
    auto object = std::make_unique<TIFObjectSaveContext>();
    object->Name = name;
    object->Kind = kind;
    object->SourceText = source;
    if (parsed->IsTrigger)
        object->TriggerEvents = DecodeTriggerType(parsed->TriggerType);
    const QString relation = parsed->TriggerRelation;
    for (int i = 0; i < parsed->Variables.Count(); ++i) {
        const TCtxVariable* c = parsed->Variables.Item(i);
        // Cursors are no values to watch or pass, so they get no template; an activation keeps
        // them in its own Cursors map.
        if (c->DataType == TCtxVariable::dtCursor)
            continue;
        TVarInfo v;
        v.Name = c->Name;
        v.FieldType = c->DataType == rftFbBoolean ? int32_t(rftBoolean) : int32_t(c->DataType);
        v.Size = c->Length;
        v.Precision = c->Precision;
        // A declared scale of 2 becomes -2. The absolute value makes the result the same if the
        // scale is already negative.
        v.Scale = -std::abs(int32_t(c->Scale)); // declared positive, kept as stored
        v.SubType = c->SubType;
        v.Declaration = c->Comment;
        v.CharacterSet = c->CharSet;
        v.Kind = c->Direction;
        v.IsContextVariable = c->Implicit;
        v.Default = c->Default;
        const bool column =
            v.Name.startsWith(QLatin1String("new.")) || v.Name.startsWith(QLatin1String("old."));
        if (Model) {
            if (c->DataType == TCtxVariable::dtDomain) {
                QString domain = c->Source;
                domain.remove(QLatin1Char('"'));
                Model->TypeFromDomain(domain, v);
            } else if (c->DataType == TCtxVariable::dtTypeOfColumn) {
                // Splits a source such as "T"."C" at the dot into T and C, with the quotes removed
                // from both. Without a dot after the first character the variable keeps the type
                // it had from the parser.
                const int dot = c->Source.indexOf(QLatin1Char('.'));
                if (dot > 0)
                    Model->TypeFromColumn(c->Source.left(dot).remove(QLatin1Char('"')),
                                          c->Source.mid(dot + 1).remove(QLatin1Char('"')), v);
            } else if (column && v.IsContextVariable) {
                // The name part starts at position 4, behind "new." or "old.", so new.ID is looked
                // up as ID in the trigger's relation. If the lookup fails, type code 1 makes
                // ValueToConstant go by the kind of the value held.
                if (!Model->TypeFromColumn(QString(relation).remove(QLatin1Char('"')),
                                           v.Name.mid(4), v))
                    v.FieldType = 1;
            }
        }
        if (column && v.IsContextVariable) {
            v.Kind = TVarInfo::vkInput; // set by the caller as the row values
            v.IsContextVariable = false;
        }
        object->Templates.push_back(v);
    }
    // The parse context moves into the object because Statements and every position point into its
    // tree. It must come after the loop, which still reads the variables through parsed.
    object->ParserContext = std::move(parsed);
    QSet<TStatement*> seen;
    CollectStatements(object.get(), object->ParserContext->Body, seen);
    FCache.push_back(std::move(object));
    return FCache.back().get();
}

// The position is null from the start when the body has nothing to run.
TActivation* TCallStack::Push(TIFObjectSaveContext* object)
{
    FStack.push_back(std::make_unique<TActivation>(object));
    TActivation* a = FStack.back().get();
    a->Current = object->FirstStatement();
    return a;
}

void TCallStack::Discard()
{
    if (FStack.empty())
        throw EOutOfStack();
    FStack.pop_back();
}

TActivation* TCallStack::Pop()
{
    if (FStack.empty())
        throw EOutOfStack();
    // The finished activation is taken off first so that Top answers the caller, but is kept alive
    // until its outputs have been copied. Its destruction on return closes its cursors.
    std::unique_ptr<TActivation> finished = std::move(FStack.back());
    FStack.pop_back();
    TActivation* caller = Top();
    if (!caller)
        return nullptr;
    TStatement* call = caller->Current;
    if (call) {
        int target = 0;
        // Outputs are matched by position, not by name: with outputs A = 1 and B = 2 and a call
        // returning into X and Y, X becomes 1 and Y becomes 2. Outputs beyond the targets of the
        // call are dropped.
        for (const TVarInfo& v : finished->Variables) {
            if (v.Kind != TVarInfo::vkOutput)
                continue;
            if (target >= call->OutputVars.size())
                break;
            TVarInfo* into = caller->FindVariable(call->OutputVars[target]->Name);
            if (!into)
                break;
            into->Value = v.Value;
            ++target;
        }
    }
    // The caller still stood on the call statement, which was needed above to find the targets;
    // only now may it move on.
    Advance();
    return caller;
}

void TCallStack::Clear()
{
    FStack.clear();
}

// Does nothing on an empty stack. An activation that has reached its end stays there, as null is
// followed by null.
void TCallStack::Advance(int direction)
{
    if (TActivation* a = Top())
        a->Current = NextStatement(a->Current, direction);
}

// --- value texts -----------------------------------------------------------------------------

namespace {

// Hours, minutes and seconds are not padded, so five past nine gives 9:5:0 before any fraction.
QString TimeText(const QTime& t, int digits)
{
    QString text = QStringLiteral("%1:%2:%3").arg(t.hour()).arg(t.minute()).arg(t.second());
    if (digits > 0) {
        // Milliseconds are the finest the value keeps.
        QString fraction = QString::number(t.msec()).rightJustified(3, QLatin1Char('0'));
        // Pads or cuts to the wanted width without rounding: 45 ms is "045", which becomes "04"
        // for two digits and "0450" for four.
        fraction = fraction.leftJustified(digits, QLatin1Char('0'), true);
        text += QLatin1Char('.') + fraction;
    }
    return text;
}

// A time in the shown pattern, with the fraction digits unless the pattern has its own.
QString ShownTime(const QTime& t, const TValueFormat& format)
{
    QString text = FormatDateTime(format.TimeFormat, TSQLTimeStamp::FromTime(t));
    if (format.FractionDigits > 0 && !format.TimeFormat.contains(QLatin1Char('z'), Qt::CaseInsensitive)) {
        // Milliseconds are the finest the value keeps.
        QString fraction = QString::number(t.msec()).rightJustified(3, QLatin1Char('0'));
        text += QLatin1Char('.') + fraction.leftJustified(format.FractionDigits, QLatin1Char('0'), true);
    }
    return text;
}

// The date, and the time when it is not midnight.
QString DateTimeConstant(const QDateTime& dt, const TValueFormat& format)
{
    QString text = dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (dt.time() != QTime(0, 0))
        text += QLatin1Char(' ') + TimeText(dt.time(), format.FractionDigits);
    return text;
}

// Doubles inner quotes, so O'Brien becomes 'O''Brien'. The display texts use it as well as the
// constants.
QString Quoted(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}

QString NumberText(const QVariant& value, const TValueFormat& format)
{
    QString text;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits are enough to read back the same double. The display text uses 15,
        // which shows 0.1 as 0.1 and not as 0.10000000000000001.
        text = QString::number(value.toDouble(), 'g', 17);
        break;
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Short:
        text = QString::number(value.toLongLong());
        break;
    default:
        text = value.toString().trimmed();
    }
    // SQL expects a point, so a text such as 12,5 held with a comma separator becomes 12.5.
    if (format.DecimalSeparator != QLatin1Char('.'))
        text.replace(format.DecimalSeparator, QLatin1Char('.'));
    return text;
}

} // namespace

// Meant for the eye and not for SQL: nulls, booleans and dates are written differently from
// ValueToConstant.
QString FormatVariableValue(const TVarInfo& v, const TValueFormat& format)
{
    if (v.Value.isNull() || !v.Value.isValid())
        return v.FieldType == rftBoolean ? QStringLiteral("Unknown") : QStringLiteral("< NULL >");
    switch (v.FieldType) {
    case rftSmallint:
    case rftInteger:
    case rftBigint:
        // Scaled numbers and values held as text are shown as they stand, since conversion to a
        // 64-bit integer would lose their decimals.
        if (v.Scale == 0 && v.Value.typeId() != QMetaType::QString)
            return QString::number(v.Value.toLongLong());
        return v.Value.toString();
    case rftFloat:
    case rftDouble:
        return QString::number(v.Value.toDouble(), 'g', 15);
    case rftDate:
        if (format.Dialect >= 2)
            return FormatDateTime(format.DateFormat, TSQLTimeStamp::FromDate(v.Value.toDate()));
        // In dialect 1 a DATE also carries a time of day, so both parts are shown.
        return FormatDateTime(format.DateFormat, TSQLTimeStamp::FromDate(v.Value.toDateTime().date())) +
               QLatin1Char(' ') + ShownTime(v.Value.toDateTime().time(), format);
    case rftTime:
        return ShownTime(v.Value.toTime(), format);
    case rftChar:
        return Quoted(v.Value.toString());
    case rftVarchar: {
        QString text = v.Value.toString();
        // Trailing spaces are trimmed for VARCHAR only; CHAR keeps its padding visible.
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        return Quoted(text);
    }
    case rftBoolean:
        return v.Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case rftTimestamp:
        return FormatDateTime(format.DateTimeFormat, TSQLTimeStamp::FromDateTime(v.Value.toDateTime()));
    default:
        return v.Value.toString();
    }
}

// An empty result means the type could not be determined; ValueToConstant then leaves out the
// CAST.
QString GetVariableTypeText(const TVarInfo& v, int32_t dialect)
{
    TIFTypeServer server;
    server.Dialect = dialect;
    int precision = v.Precision;
    const TIFFieldType type =
        FieldTypeCodeToDataType(v.FieldType, v.Scale, v.SubType, precision, server);
    if (type == ibftUnknown)
        return QString();
    return FormatDataType(type, v.SubType, v.Size, precision, v.Scale, v.Size, 80, dialect, true,
                          false);
}

QString ValueToConstant(const TVarInfo& v, bool cast, const TValueFormat& format)
{
    // An empty text in a non-character variable counts as unset: an INTEGER holding "" gives Null,
    // while a VARCHAR holding "" gives ''.
    if (v.Value.isNull() || !v.Value.isValid() ||
        (v.Value.typeId() == QMetaType::QString && v.Value.toString().isEmpty() &&
         v.FieldType != rftChar && v.FieldType != rftVarchar))
        return QStringLiteral("Null");
    QString constant;
    bool castable = cast;
    switch (v.FieldType) {
    case rftSmallint:
    case rftInteger:
    case rftFloat:
    case rftBigint:
    case rftDouble:
        constant = NumberText(v.Value, format);
        break;
    case rftDate:
        if (format.Dialect >= 2)
            constant = Quoted(v.Value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        else
            constant = Quoted(DateTimeConstant(v.Value.toDateTime(), format));
        break;
    case rftTime:
        constant = Quoted(TimeText(v.Value.toTime(), format.FractionDigits));
        break;
    case rftTimestamp:
        constant = Quoted(DateTimeConstant(v.Value.toDateTime(), format));
        break;
    case rftChar:
    case rftVarchar: {
        const QString text = v.Value.toString();
        bool control = false;
        // One character below 32, such as a tab or line break, turns the whole text into
        // hexadecimal UTF-8: "A" followed by a line feed gives x'410A'.
        for (QChar c : text)
            if (c.unicode() < 32)
                control = true;
        if (control) {
            constant =
                QStringLiteral("x'%1'").arg(QString::fromLatin1(text.toUtf8().toHex().toUpper()));
            castable = false;
        } else {
            constant = Quoted(text);
        }
        break;
    }
    case rftBoolean:
        if (format.Firebird3)
            constant = v.Value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        else
            constant = v.Value.toBool() ? QStringLiteral("1=1") : QStringLiteral("1=0");
        // Without Firebird 3 the constant is a condition such as 1=1, not a value of a type, so it
        // is never wrapped in CAST.
        castable = castable && format.Firebird3;
        break;
    case rftBlob:
        constant = v.SubType == 1 ? Quoted(v.Value.toString()) : v.Value.toString();
        castable = false;
        break;
    // Codes above 1 that have no case of their own give Null whatever value is held. Code 1 comes
    // from LoadContext for a trigger column that was not found.
    default:
        // A type the debugger could not learn: written as the value's own kind.
        if (v.FieldType > 1)
            return QStringLiteral("Null");
        castable = false;
        if (v.Value.typeId() == QMetaType::Bool)
            constant = v.Value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        else if (v.Value.typeId() == QMetaType::QString)
            constant = Quoted(v.Value.toString());
        else if (v.Value.canConvert<double>() && v.Value.typeId() != QMetaType::QDate &&
                 v.Value.typeId() != QMetaType::QDateTime && v.Value.typeId() != QMetaType::QTime)
            constant = NumberText(v.Value, format);
        else
            constant = Quoted(v.Value.toString());
    }
    if (castable) {
        const QString type = GetVariableTypeText(v, format.Dialect);
        if (!type.isEmpty())
            return QStringLiteral("CAST(%1 AS %2)").arg(constant, type);
    }
    return constant;
}

// The labels hang on literal codes and not on the vk names of TVarInfo, so renumbering those would
// not carry over here. Codes outside 0 to 2 give an empty text.
QString GetVariableKindText(int32_t kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("Variable");
    case 1:
        return QStringLiteral("Input");
    case 2:
        return QStringLiteral("Output");
    default:
        return QString();
    }
}

} // namespace harlock
