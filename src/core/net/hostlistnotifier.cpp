// Working through the host list without holding up the program.
#include "core/net/hostlistnotifier.h"

#include <QHostInfo>
#include <QPointer>

#include "core/app/hostlistreader.h"

HostListNotifier::HostListNotifier(Send send, QObject* parent) : QObject(parent), m_send(std::move(send))
{
    m_lookup = [this](const QString& name, std::function<void(const QHostAddress&)> done) {
        QHostInfo::lookupHost(name, this, [done = std::move(done)](const QHostInfo& info) {
            for (const QHostAddress& a : info.addresses())
                if (a.protocol() == QAbstractSocket::IPv4Protocol)
                    return done(a);
            done(QHostAddress());
        });
    };
    m_next.setSingleShot(true);
    m_next.setInterval(0);
    connect(&m_next, &QTimer::timeout, this, &HostListNotifier::step);
}

HostListNotifier::~HostListNotifier() = default;

bool HostListNotifier::isRunning() const
{
    return m_running;
}

void HostListNotifier::stop()
{
    ++m_run;
    m_running = false;
    m_reader.reset();
    m_names.clear();
    m_next.stop();
}

void HostListNotifier::start(const QString& filePath, const QByteArray& notice)
{
    stop();
    m_running = true;
    m_notice = notice;
    m_reader = std::make_unique<HostListReader>(filePath);
    step();
}

void HostListNotifier::sendToAddressesNow(const QString& filePath, const QByteArray& notice)
{
    stop();
    HostListReader reader(filePath);
    while (!reader.atEnd()) {
        for (const QString& host : reader.next(SliceHosts)) {
            QHostAddress address;
            if (address.setAddress(host))
                m_send(address, notice);
            else if (const auto known = m_resolved.constFind(host); known != m_resolved.cend())
                m_send(*known, notice);
        }
    }
}

void HostListNotifier::step()
{
    if (!m_running)
        return;
    int budget = SliceHosts;
    while (budget > 0 && m_reader && m_names.size() < MaxWaitingNames) {
        const QStringList hosts = m_reader->next(std::min<int>(budget, MaxWaitingNames - m_names.size()));
        if (m_reader->atEnd())
            m_reader.reset();
        budget -= hosts.size();
        for (const QString& host : hosts) {
            QHostAddress address;
            if (address.setAddress(host))
                m_send(address, m_notice);
            else
                m_names.append(host);
        }
        if (hosts.isEmpty())
            break;
    }
    startLookups();
    // More of the list to read: on the next turn of the event loop, unless too many names wait
    // (an answer to a lookup reads on).
    if (m_reader && m_names.size() < MaxWaitingNames)
        m_next.start();
    finishIfDone();
}

void HostListNotifier::startLookups()
{
    while (m_running && m_lookups < MaxLookups && !m_names.isEmpty()) {
        const QString name = m_names.takeFirst();
        ++m_lookups;
        const quint64 run = m_run;
        QPointer<HostListNotifier> self(this);
        m_lookup(name, [self, run, name](const QHostAddress& address) {
            if (self)
                self->lookupDone(run, name, address);
        });
    }
}

void HostListNotifier::lookupDone(quint64 run, const QString& name, const QHostAddress& address)
{
    --m_lookups;
    if (address.isNull())
        m_resolved.remove(name);
    else if (m_resolved.size() < MaxResolvedNames || m_resolved.contains(name))
        m_resolved.insert(name, address);
    // The answer to a run given up only frees its slot.
    if (run == m_run && !address.isNull())
        m_send(address, m_notice);
    startLookups();
    if (m_running && m_reader && m_names.size() < MaxWaitingNames && !m_next.isActive())
        m_next.start();
    finishIfDone();
}

void HostListNotifier::finishIfDone()
{
    // Lookups of runs given up may still be under way; they are not this run's business.
    if (!m_running || m_reader || !m_names.isEmpty())
        return;
    if (m_lookups > 0) {
        // Any lookup still counted could be ours; the last answer of this run comes through
        // lookupDone, which checks again.
        return;
    }
    m_running = false;
    Q_EMIT finished();
}
