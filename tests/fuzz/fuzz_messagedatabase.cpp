// QMMail.db of any bytes: a file that is not ours is left byte for byte as it was; one that
// opens can be read (archive by day, messages kept for later, search) and written.
#include <cstdlib>
#include <QCoreApplication>
#include <QFile>

#include "core/store/archivesearch.h"
#include "core/store/archivestore.h"
#include "core/store/messagedatabase.h"
#include "core/store/suspendedstore.h"
#include "fuzzfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_messagedatabase";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = writeFuzzFile(QStringLiteral("QMMail.db"), bytes);
    if (path.isEmpty())
        return 0;
    // The previous input's journal and log files must not meet this one.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
    {
        MessageDatabase db;
        if (!db.open(path)) {
            QFile f(path);
            if (size > 0 && (!f.open(QIODevice::ReadOnly) || f.readAll() != bytes))
                abort();
            return 0;
        }
        ArchiveStore::messagesOfDay(db, QDate(2026, 12, 13));
        SuspendedStore::suspendedMessages(db);
        ArchiveSearch::search(db, QStringLiteral("a"), 50);
        ArchivedMessage row;
        row.dateTime = QDateTime(QDate(2026, 12, 13), QTime(4, 0));
        row.senderName = QStringLiteral("Fuzz");
        row.senderMachine = QStringLiteral("FUZZ");
        row.message = QStringLiteral("a");
        row.id = QStringLiteral("1");
        ArchiveStore::insert(db, row);
        ArchiveSearch::search(db, QStringLiteral("a"), 50);
    }
    return 0;
}
