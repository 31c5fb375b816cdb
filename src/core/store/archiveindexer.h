// Brings the archive's search index up to date in the background, on a connection of its own,
// in short transactions so that archiving and the delivery pass never wait long for it.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>

class QThread;

class ArchiveIndexer : public QObject
{
    Q_OBJECT
public:
    // Rows per transaction: a fraction of a second of work on an ordinary machine.
    static constexpr qint64 RowsPerStep = 5000;

    explicit ArchiveIndexer(const QString& databasePath, QObject* parent = nullptr);
    // Stops after the step under way; what was indexed stays indexed.
    ~ArchiveIndexer() override;

    // Starts the work unless it runs already. Returns at once.
    void start();
    void stop();
    bool isRunning() const;

Q_SIGNALS:
    // The work ended: complete (nothing missing), or stopped, or without full text.
    void finished(bool complete);

private:
    void run();

    QString m_path;
    QThread* m_thread = nullptr;
    std::atomic<bool> m_stop{false};
};
