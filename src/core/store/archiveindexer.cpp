// The background step loop of the search index.
#include "core/store/archiveindexer.h"

#include <QFile>
#include <QThread>

#include "core/store/archivesearch.h"
#include "core/store/messagedatabase.h"

ArchiveIndexer::ArchiveIndexer(const QString& databasePath, QObject* parent)
    : QObject(parent), m_path(databasePath)
{
}

ArchiveIndexer::~ArchiveIndexer()
{
    stop();
}

void ArchiveIndexer::start()
{
    if (isRunning() || m_path.isEmpty())
        return;
    delete m_thread;
    m_stop = false;
    m_thread = QThread::create([this] { run(); });
    m_thread->start(QThread::LowPriority);
}

void ArchiveIndexer::stop()
{
    if (!m_thread)
        return;
    m_stop = true;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

bool ArchiveIndexer::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void ArchiveIndexer::run()
{
    bool complete = false;
    {
        // A connection of this thread's own; the file is opened only if it is there already.
        MessageDatabase db;
        if (QFile::exists(m_path) && db.OpenMessageDatabase(m_path)) {
            qint64 left = 1;
            while (!m_stop && left > 0)
                left = ArchiveSearch::updateIndex(db, RowsPerStep);
            complete = left == 0;
        }
    }
    // Queued to whoever listens on the owner's thread.
    QMetaObject::invokeMethod(this, [this, complete] { Q_EMIT finished(complete); }, Qt::QueuedConnection);
}
