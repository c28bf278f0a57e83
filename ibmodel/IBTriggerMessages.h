#pragma once

#include "metamodel/core/MetaObjects.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace harlock {

// The messages of one trigger (RDB$TRIGGER_MESSAGES), one text a line, each with the
// number it is stored under. Edits keep the numbers; new messages continue after the
// highest. Changes are recorded in the own modification list unless suppressed.
class TIFTriggerMessages {
public:
    int32_t Count() const { return int32_t(FTexts.size()); }
    QString Get(int32_t index) const { return FTexts.at(index); }
    int32_t Number(int32_t index) const { return FNumbers.at(index); }
    const QStringList& Texts() const { return FTexts; }
    const QList<int32_t>& Numbers() const { return FNumbers; }
    QString Text() const;

    void Put(int32_t index, const QString& text);
    void Add(const QString& text);
    void Insert(int32_t index, const QString& text);
    void Delete(int32_t index);
    void Clear();
    // A message read from the database: its text trimmed, no change recorded.
    void AddStored(int32_t number, const QString& text);

    // The plain copy without recording; with assignment mode 1 or 2 the changes of a
    // message list are taken over as well.
    void Assign(const TIFTriggerMessages& source);
    void Assign(const QStringList& texts);
    uint8_t AssignMode = 0;

    bool HasChanges() const { return !FChanges.IsEmpty(); }
    void ClearChanges(bool keep);
    TModifyList& Changes() { return FChanges; }

    // Recording is off while set, while the owner updates, or during an assignment.
    bool Suppressed = false;
    std::function<bool()> OwnerUpdating;

private:
    bool Recording() const;
    void Record(uint8_t kind, const QString& text);
    int32_t NextNumber() const;

    QStringList FTexts;
    QList<int32_t> FNumbers;
    TModifyList FChanges;
    bool FAssigning = false;
};

// INSERT of one message, one item a line; texts as SQL strings with quotes doubled.
QString TriggerMessageInsertSQL(const QString& triggerName, const QString& message, int32_t number);
// The INSERTs of all messages, under their numbers.
QStringList TriggerMessageInserts(const QString& triggerName, const TIFTriggerMessages& messages);
QString TriggerMessagesDeleteSQL(const QString& triggerName);
// The rewrite of an edited list: the DELETE, then every message under its number.
QStringList TriggerMessagesRewriteSQL(const QString& triggerName,
                                      const TIFTriggerMessages& messages);

} // namespace harlock
