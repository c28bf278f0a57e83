/*
 * Keeps a trigger's messages as two parallel lists, texts and stored numbers, and writes the SQL
 * that stores them. Every edit changes both lists at the same index or, for a replaced text,
 * leaves the number alone, and then reports itself to the change list through Record. Loading and
 * assigning bypass that recording. The free functions at the end turn the lists into DELETE and
 * INSERT statements.
 */
#include "ibmodel/IBTriggerMessages.h"

#include "ibmodel/IBNames.h"

#include <algorithm>

namespace harlock {

QString TIFTriggerMessages::Text() const
{
    QString text;
    // Every line ends with CR LF, the last one included; an empty list gives an empty text.
    for (const QString& line : FTexts)
        text += line + QStringLiteral("\r\n");
    return text;
}

bool TIFTriggerMessages::Recording() const
{
    // OwnerUpdating is optional, so it is tested before it is called.
    return !Suppressed && !FAssigning && !(OwnerUpdating && OwnerUpdating());
}

void TIFTriggerMessages::Record(uint8_t kind, const QString& text)
{
    if (Recording())
        FChanges.AddModification(kind, text);
}

int32_t TIFTriggerMessages::NextNumber() const
{
    if (FNumbers.isEmpty())
        return 0;
    // The maximum is searched because Insert can leave the numbers out of order: with 0, 1 and 5
    // stored, the next is 6.
    return *std::max_element(FNumbers.begin(), FNumbers.end()) + 1;
}

void TIFTriggerMessages::Put(int32_t index, const QString& text)
{
    // Writing the same text again leaves no change entry.
    if (FTexts.at(index) == text)
        return;
    FTexts[index] = text;
    Record(3, QString::number(index));
}

void TIFTriggerMessages::Add(const QString& text)
{
    FNumbers.append(NextNumber());
    FTexts.append(text);
    Record(12, QString::number(FTexts.size() - 1));
}

void TIFTriggerMessages::Insert(int32_t index, const QString& text)
{
    // The new message takes the next free number, not its neighbour's: inserting at 1 into numbers
    // 0, 1, 5 gives 0, 6, 1, 5.
    FNumbers.insert(index, NextNumber());
    FTexts.insert(index, text);
    // Runs after the insertion, so it is true only when messages follow the new one. Inserting at
    // 1 into three messages records "I1" and then "1"; appending at 3 records only "3".
    if (index < FTexts.size() - 1)
        Record(5, QStringLiteral("I") + QString::number(index));
    Record(12, QString::number(index));
}

void TIFTriggerMessages::Delete(int32_t index)
{
    FTexts.removeAt(index);
    FNumbers.removeAt(index);
    Record(4, QString::number(index));
    if (index < FTexts.size() - 1)
        Record(5, QStringLiteral("D") + QString::number(index));
}

void TIFTriggerMessages::Clear()
{
    const bool had = !FTexts.isEmpty();
    FTexts.clear();
    FNumbers.clear();
    // Clearing an already empty list records nothing.
    if (had)
        Record(4, QStringLiteral("0"));
}

void TIFTriggerMessages::AddStored(int32_t number, const QString& text)
{
    FNumbers.append(number);
    FTexts.append(text.trimmed());
}

void TIFTriggerMessages::Assign(const TIFTriggerMessages& source)
{
    // Without this check, clearing the change list below would also empty the source's before it
    // is copied.
    if (&source == this)
        return;
    FAssigning = true;
    FTexts = source.FTexts;
    FNumbers = source.FNumbers;
    // The receiver's mode decides; in other modes its own change list stays as it was.
    if (AssignMode == 1 || AssignMode == 2) {
        FChanges.Clear();
        for (int32_t i = 0; i < source.FChanges.Count(); ++i)
            FChanges.AddModification(source.FChanges.Item(i)->Kind, source.FChanges.Item(i)->Text);
    }
    FAssigning = false;
}

void TIFTriggerMessages::Assign(const QStringList& texts)
{
    FAssigning = true;
    FTexts.clear();
    FNumbers.clear();
    // FNumbers was cleared first, so Add numbers the texts from 0 in list order.
    for (const QString& t : texts)
        Add(t);
    FAssigning = false;
}

void TIFTriggerMessages::ClearChanges(bool keep)
{
    if (!keep)
        FChanges.Clear();
}

QString TriggerMessageInsertSQL(const QString& triggerName, const QString& message, int32_t number)
{
    return QStringLiteral("INSERT INTO RDB$TRIGGER_MESSAGES (\r\nRDB$MESSAGE,\r\n"
                          "RDB$TRIGGER_NAME,\r\nRDB$MESSAGE_NUMBER\r\n)\r\n"
                          "VALUES(\r\n'%1',\r\n'%2',\r\n%3\r\n);")
        .arg(EscapeSqlString(message), EscapeSqlString(triggerName))
        .arg(number);
}

QStringList TriggerMessageInserts(const QString& triggerName, const TIFTriggerMessages& messages)
{
    QStringList result;
    for (int32_t i = 0; i < messages.Count(); ++i)
        result.append(TriggerMessageInsertSQL(triggerName, messages.Get(i), messages.Number(i)));
    return result;
}

QString TriggerMessagesDeleteSQL(const QString& triggerName)
{
    return QStringLiteral("DELETE FROM RDB$TRIGGER_MESSAGES\r\nWHERE RDB$TRIGGER_NAME = '%1';")
        .arg(EscapeSqlString(triggerName));
}

QStringList TriggerMessagesRewriteSQL(const QString& triggerName,
                                      const TIFTriggerMessages& messages)
{
    // The DELETE has to come first, since after the INSERTs it would remove the new rows as well.
    // An empty list yields the DELETE alone.
    QStringList result{TriggerMessagesDeleteSQL(triggerName)};
    result += TriggerMessageInserts(triggerName, messages);
    return result;
}

} // namespace harlock
