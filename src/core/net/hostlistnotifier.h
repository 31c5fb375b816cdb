// Presence notices to the hosts of the host list (QMiplist.cfg), worked through from the event
// loop a slice at a time.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class HostListReader;

// An administrator may list thousands of hosts, by address or by computer name. Sending to all
// of them in one go would hold the program up for as long as that takes and, for names, queue
// one name lookup per line. So a run reads the list a slice at a time, sends to addresses at
// once, and looks names up a few at a time; memory stays bounded whatever the size of the list.
class HostListNotifier : public QObject
{
    Q_OBJECT
public:
    // Sends one notice to one address.
    using Send = std::function<void(const QHostAddress& address, const QByteArray& notice)>;
    // Resolves a computer name and calls done, later and on this thread, with its IPv4 address
    // (a null address when the name is unknown).
    using Lookup = std::function<void(const QString& name, std::function<void(const QHostAddress&)> done)>;

    explicit HostListNotifier(Send send, QObject* parent = nullptr);
    ~HostListNotifier() override;

    // Replaces the name lookup (tests).
    void setLookup(Lookup lookup) { m_lookup = std::move(lookup); }

    // Sends the notice to every host of the list in filePath: the first slice at once, the rest
    // from the event loop. A run still in progress is given up: the newer notice supersedes it,
    // and this run goes through the whole list again. A missing file is an empty list.
    void start(const QString& filePath, const QByteArray& notice);
    // Sends the notice to every address of the list now, in one go, and gives up any run: for
    // the notice that goes out as the program ends, when there is no later. A name goes to the
    // address its last lookup gave (a lookup now would answer too late); a name never looked up
    // is left out.
    void sendToAddressesNow(const QString& filePath, const QByteArray& notice);
    // Gives up the run in progress.
    void stop();
    bool isRunning() const;

    static constexpr int SliceHosts = 256;     // hosts taken from the list per event-loop turn
    static constexpr int MaxLookups = 16;      // name lookups under way at once
    static constexpr int MaxWaitingNames = 256; // names read but not yet looked up
    static constexpr int MaxResolvedNames = 4096; // answers kept for the leaving notice

Q_SIGNALS:
    // Every host of the list has had its notice (or its lookup failed).
    void finished();

private:
    void step();
    void startLookups();
    void lookupDone(quint64 run, const QString& name, const QHostAddress& address);
    void finishIfDone();

    Send m_send;
    Lookup m_lookup;
    std::unique_ptr<HostListReader> m_reader;
    QByteArray m_notice;
    QStringList m_names;  // waiting for a lookup, in list order
    QHash<QString, QHostAddress> m_resolved; // the last answer for each name
    int m_lookups = 0;    // lookups under way, of this run or of runs given up
    quint64 m_run = 0;    // answers of a run given up are dropped
    bool m_running = false;
    QTimer m_next;
};
