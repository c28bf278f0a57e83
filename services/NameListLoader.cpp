/*
 * Reads object names on a worker thread and feeds them to a dual list, and keeps such name lists
 * in templates. TNameListPicker starts a read through TNameListLoader, which runs a
 * TNameListThread on a copy of the database; the rows come back by a queued signal and enter the
 * list on the main thread. The loader's serial number decides whether a result still counts, while
 * the picker's FPending holds the names to choose when it arrives. A picker needs AddRow set
 * before its first rows arrive.
 */
#include "services/NameListLoader.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/IniFiles.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBQueryBrackets.h"
#include "platform/fib/FibQuery.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/WaitingFm.h"
#include "shell/wizards/WizardF.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QVBoxLayout>

namespace harlock {

void WriteTemplateNames(TMemIniFile& ini, const QByteArray& section, const QByteArray& countKey,
                        const QStringList& names)
{
    // Entries of an earlier, longer list may stay in the section; the count keeps
    // ReadTemplateNames from reading past the new end.
    ini.WriteInteger(section, countKey, int(names.size()));
    for (int i = 0; i < names.size(); ++i)
        ini.WriteString(section, "Index" + QByteArray::number(i), names.at(i).toUtf8());
}

QStringList ReadTemplateNames(TMemIniFile& ini, const QByteArray& section, const QByteArray& countKey)
{
    QStringList names;
    const int count = ini.ReadInteger(section, countKey, 0);
    for (int i = 0; i < count; ++i) {
        // A missing or blank entry is skipped without ending the loop: with a count of 3 and an
        // empty Index1 the result is Index0 and Index2.
        const QString name = QString::fromUtf8(ini.ReadString(section, "Index" + QByteArray::number(i), {})).trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

namespace {

// Reads the rows on its own database copy; it never touches the window. Delivered comes
// from the worker: listeners on the main thread connect queued.
class TNameListThread : public TWizardThread {
    Q_OBJECT
public:
    explicit TNameListThread(QString sql) : TWizardThread(nullptr, nullptr), FSql(std::move(sql)) {}

signals:
    void Delivered(const QList<harlock::TNamedObject>& rows, const QString& error);

protected:
    // A std::exception ends the read but not the method: its text is delivered together with the
    // rows read before it, so a listener can get both.
    void run() override
    {
        QList<TNamedObject> rows;
        QString error;
        auto* db = qobject_cast<TIFDatabase*>(DatabaseCopy.get());
        try {
            if (!db)
                throw Exception(LocalizeString(QStringLiteral("sNoDatabase"), QStringLiteral("There is no database.")));
            db->RaiseConnectErrors = true;
            db->Connect();
            WithInternalQuery(db, TBracketsFailure::Commit, [&](TFIBQuery& q) {
                q.SetSQLText(FSql);
                q.ExecQuery();
                const int columns = q.FieldCount();
                while (!q.Eof() && !isInterruptionRequested()) {
                    TNamedObject row;
                    row.Name = q.Fields(0).AsString().trimmed();
                    if (columns > 1)
                        row.Flag1 = q.Fields(1).AsInteger();
                    if (columns > 2)
                        row.Flag2 = q.Fields(2).AsInteger();
                    rows << row;
                    q.Next();
                }
                q.Close();
            });
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // The copy is disconnected before the result is announced; an error in doing so is
        // swallowed, so it cannot take the place of the result.
        if (db && db->GetConnected()) {
            try {
                db->Disconnect();
            } catch (...) {
            }
        }
        emit Delivered(rows, error);
    }

private:
    QString FSql;
};

} // namespace

TNameListLoader::TNameListLoader(QWidget* cover, QObject* parent) : QObject(parent)
{
    FWaiting = Named("WaitingFrame", new TWaitingFrame(cover));
    FWaiting->SetCancelVisible(true);
    FWaiting->OnCancel = [this](TWaitingFrame*) { Cancel(); };
}

TNameListLoader::~TNameListLoader()
{
    ++FSerial;
}

// The worker is not told anything: the new serial makes its late result fail the comparison in
// Start, so done is not called for it.
void TNameListLoader::Cancel()
{
    ++FSerial;
    FLoading = false;
    FWaiting->HideWaiting();
}

void TNameListLoader::Start(TMetaDatabase* database, const QString& sql,
                            std::function<void(const QList<TNamedObject>&, const QString&)> done)
{
    Cancel();
    auto* thread = new TNameListThread(sql);
    thread->CopyDatabase(database);
    thread->SetFreeOnTerminate(true);
    // Cancel has already moved the serial on and this read takes the next one: from 4, Cancel
    // makes 5 and this read is 6, so a result still queued under 4 is dropped.
    const quint64 serial = ++FSerial;
    FLoading = true;
    FWaiting->ShowWaiting();
    // Queued; a loader gone takes the connection along.
    connect(thread, &TNameListThread::Delivered, this,
            [this, serial, done](const QList<TNamedObject>& rows, const QString& error) {
                if (FSerial != serial)
                    return;
                // Reset before done runs, so that done sees IsLoading() false and may start
                // another read.
                FLoading = false;
                FWaiting->HideWaiting();
                done(rows, error);
            });
    // Started last, once the database copy and the connection are in place; a quick read could
    // otherwise deliver before anything listens.
    thread->start();
}

TNameListPicker::TNameListPicker(TExtraDualList* list, QObject* parent)
    : QObject(parent), List(list), Loader(new TNameListLoader(list, this))
{
    List->AfterItemAdded = [this](TExtraDualList*) { NotifyChanged(); };
    List->AfterItemRemoved = [this](TExtraDualList*) { NotifyChanged(); };
}

QStringList TNameListPicker::Selected() const
{
    return List->SelectedTexts();
}

void TNameListPicker::Fill(TMetaDatabase* database, const QString& sql)
{
    if (!database)
        return;
    // Taken before Clear empties the list. Names still waiting win over Selected(), as the list
    // does not show them yet; since Cancel leaves FPending alone, they also survive a cancelled
    // read.
    const QStringList keep = Loader->IsLoading() || !FPending.isEmpty() ? FPending : Selected();
    FPending = keep;
    List->Clear();
    LoadError.clear();
    Loader->Start(database, sql, [this, keep](const QList<TNamedObject>& rows, const QString& error) {
        LoadError = error;
        Read(rows, keep);
    });
    NotifyChanged();
}

void TNameListPicker::FillChoosing(TMetaDatabase* database, const QString& sql, const QStringList& names)
{
    // The order matters when names is empty: Fill then falls back to Selected(), and without this
    // Clear the old choice would come back.
    List->Clear();
    FPending = names;
    Loader->Cancel();
    Fill(database, sql);
}

void TNameListPicker::Read(const QList<TNamedObject>& rows, const QStringList& keep)
{
    List->BeginUpdate();
    List->Clear();
    for (const TNamedObject& row : rows)
        AddRow(List, row);
    for (const QString& name : keep)
        List->IncludeItem(name);
    List->EndUpdate();
    // Cleared once the list itself holds the choice, so the next Fill takes its names from
    // Selected() again.
    FPending.clear();
    NotifyChanged();
}

void TNameListPicker::NotifyChanged()
{
    if (Changed)
        Changed();
}

// The picker is returned without AddRow, which the caller has to set before a read delivers.
// Changed is already taken by the wizard's button update; a caller that replaces it has to call
// UpdateButtons itself.
TNameListPage AddNameListPage(TfmWizard* wizard, const QString& pageName, const QString& listName,
                              const QString& available, const QString& selected)
{
    TNameListPage made;
    made.Page = new QWidget;
    made.Page->setObjectName(pageName);
    auto* layout = new QVBoxLayout(made.Page);
    made.List = new TExtraDualList(made.Page, listName);
    made.List->SetLeftCaption(available);
    made.List->SetRightCaption(selected);
    layout->addWidget(made.List);
    wizard->InsertPage(made.Page);
    made.Picker = new TNameListPicker(made.List, wizard);
    made.Picker->Changed = [wizard] { wizard->UpdateButtons(); };
    return made;
}

} // namespace harlock

#include "NameListLoader.moc"
