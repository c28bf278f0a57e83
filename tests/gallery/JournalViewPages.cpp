// The journal view in create mode and in view mode with archives, on a database that is
// taken for an InterBase 8 one.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBJournals.h"
#include "ibmodel/IBMeta.h"
#include "services/JournalViewF.h"
#include "shell/TolvBaseF.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <memory>
#include <stdexcept>

namespace harlock::gallery {
namespace {

// Builds the journal view twice, once on a database without a journal file and once on one with a
// journal and three archives. The subclass answers yes to the journal check, so the databases are
// filled in by hand and never connected here. Both pages skip the connect check before the
// database is set and activated.
class TGalleryJournalView : public TfmJournalView {
public:
    bool IsJournalDatabase(TIFDatabase*) const override { return true; }
};

TIFDatabase* JournalDatabase(bool withJournal)
{
    // Made at first use and kept for later calls; callers get a pointer they must not delete.
    static std::unique_ptr<TIFDatabase> databases[2];
    std::unique_ptr<TIFDatabase>& db = databases[withJournal ? 1 : 0];
    if (!db) {
        db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        db->SetAlias(withJournal ? "Ledger" : "Shop");
        db->SetName(withJournal ? "/data/ib/ledger.ib" : "/data/ib/shop.ib");
        if (withJournal)
            qobject_cast<TIBJournals*>(db->GetObjectCollection(ifobJournal))->Settings.JournalFile =
                QStringLiteral("/data/ib/journal/ledger");
    }
    return db.get();
}

TIBJournal* AddArchive(TIBJournals* journals, int64_t sequence, int type, int64_t dependsOn, const char* file,
                       double timestamp)
{
    auto* archive = new TIBJournal(journals);
    archive->SetName(file);
    archive->SetItemType(type);
    archive->Sequence = sequence;
    archive->ArchiveTimestamp = timestamp;
    archive->SetDependedOnSequence(dependsOn);
    return archive;
}

HARLOCK_GALLERY_PAGE("JournalView", "create", [] {
    auto* view = CreateForm<TGalleryJournalView>();
    view->resize(720, 520);
    view->SetSkipConnectCheck(true);
    view->SetDatabase(JournalDatabase(false));
    view->DatabaseActivated();
    return view;
});

HARLOCK_GALLERY_PAGE("JournalView", "view", [] {
    // Has to be in place before DatabaseActivated, so that the read gets these rows. The values
    // agree with the settings given below: 500, 100 and 8192.
    JournalViewHooks().ReadStatistics = [](TIFDatabase*, const std::function<bool()>&) {
        return QStringList{"\tCheck Point Length\t500", "\tNumber of Journal buffers\t100",
                           "\tJournal buffer Size\t8192"};
    };
    auto* view = CreateForm<TGalleryJournalView>();
    view->resize(720, 520);
    view->SetSkipConnectCheck(true);
    view->SetDatabase(JournalDatabase(true));
    view->DatabaseActivated();
    // The reading thread hands back before the stand-in reader it calls goes.
    WaitFor([view] { return !view->IsReadingStatistics(); }, "the statistics' read");
    TIBJournals* journals = view->Journals();
    journals->Settings.Length = 2000;
    journals->Settings.CheckpointLength = 500;
    journals->Settings.PageCache = 100;
    journals->Settings.PageSize = 8192;
    // Archives 1 and 3 depend on nothing (-1), while archive 2 depends on sequence 1.
    AddArchive(journals, 1, 3, -1, "/data/ib/archive/ledger.jnl.1", 46020.5);
    AddArchive(journals, 2, 1, 1, "/data/ib/archive/ledger.db.2", 46021.25);
    AddArchive(journals, 3, 3, -1, "/data/ib/archive/ledger.jnl.3", 46022.75);
    // Comes after the settings and archives are added, since the view was activated before they
    // existed.
    view->FillFields();
    JournalViewHooks() = {};
    return view;
});

} // namespace
} // namespace harlock::gallery
