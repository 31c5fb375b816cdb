// Command loop and event lines of the headless peer.
#include "nodeapp.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <chrono>
#include <cstdio>
#include <optional>
#include <unistd.h>

#include "nodefiles.h"

#include "core/app/messengersession.h"
#include "core/chat/chatsession.h"
#include "core/files/filetransfermanager.h"
#include "core/mainui/maincontroller.h"
#include "core/mainui/usertreemodel.h"
#include "core/net/inforecord.h"
#include "core/net/network.h"
#include "core/store/archivebatch.h"
#include "core/store/archivestore.h"

namespace {

QString joinFrom(const QStringList& words, int first)
{
    return words.mid(first).join(QLatin1Char(' '));
}

} // namespace

NodeApp::NodeApp(const CAppCore::Options& options, QObject* parent)
    : QObject(parent), m_core(std::make_unique<CAppCore>(options)),
      m_timestamps(qEnvironmentVariableIntValue("QUILLMERE_NODE_TIMESTAMPS") != 0)
{
    m_core->setUserInterface(this);
}

NodeApp::~NodeApp()
{
    stop();
    delete m_fileCommands;
    m_fileCommands = nullptr;
    m_session.reset();
}

bool NodeApp::start()
{
    CAppCore& core = *m_core;
    core.LoadSettings();
    ArchiveStore::CheckArchiveAtStartup(core);

    m_session = std::make_unique<MessengerSession>(core);
    m_tree = &m_session->tree();
    m_network = &m_session->network();
    m_session->LoadGroups();

    // Users as "All" lists them.
    connect(m_tree, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (parent != m_tree->allItem())
                    return;
                for (int r = first; r <= last; ++r)
                    emitUser(m_tree->index(r, 0, parent));
            });
    connect(m_tree, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (parent != m_tree->allItem())
                    return;
                for (int r = first; r <= last; ++r)
                    emitEvent(QStringLiteral("left"),
                              {{QStringLiteral("computer"), m_tree->computerName(m_tree->index(r, 0, parent))}});
            });
    connect(m_tree, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                if (topLeft.parent() != m_tree->allItem())
                    return;
                for (int r = topLeft.row(); r <= bottomRight.row(); ++r)
                    emitUser(m_tree->index(r, 0, topLeft.parent()));
            });

    connect(m_network, &CNetwork::confirmationReceived, this, [this](quint8 flag, const QString& nick) {
        emitEvent(QStringLiteral("confirmation"),
                  {{QStringLiteral("type"), flag == 1 ? QStringLiteral("received") : QStringLiteral("read")},
                   {QStringLiteral("nick"), nick}});
    });
    connect(&m_session->chat(), &ChatSession::lineAppended, this,
            [this](const QString& line) { emitEvent(QStringLiteral("chat"), {{QStringLiteral("text"), line}}); });
    connect(&m_session->controller(), &MainController::showNextMessage, this, &NodeApp::showNextMessage);
    connect(&m_session->controller(), &MainController::showNextInfo, this, &NodeApp::showNextInfo);

    m_fileCommands = new NodeFiles(m_session->files(), [this](const QString& name, QJsonObject fields) {
        emitEvent(name, std::move(fields));
    }, this);

    m_session->StartEngine();
    m_started = true;

    m_stdin = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_stdin, &QSocketNotifier::activated, this, &NodeApp::readCommands);
    emitEvent(QStringLiteral("ready"), {{QStringLiteral("computer"), core.GetLocalComputerName()},
                                        {QStringLiteral("nick"), core.GetNickname()}});
    return true;
}

void NodeApp::stop()
{
    if (m_stopped || !m_started)
        return;
    m_stopped = true;
    if (m_stdin)
        m_stdin->setEnabled(false);
    m_session->Shutdown();
}

QString NodeApp::statusName(int image) const
{
    switch (image) {
    case UserTreeModel::AwayImage:
        return QStringLiteral("away");
    case UserTreeModel::BusyImage:
        return QStringLiteral("busy");
    case UserTreeModel::OfflineImage:
        return QStringLiteral("offline");
    default:
        return QStringLiteral("online");
    }
}

void NodeApp::emitUser(const QModelIndex& item)
{
    if (!m_tree->isUser(item))
        return;
    emitEvent(QStringLiteral("user"),
              {{QStringLiteral("computer"), m_tree->computerName(item)},
               {QStringLiteral("nick"), item.data(Qt::DisplayRole).toString()},
               {QStringLiteral("status"), statusName(item.data(UserTreeModel::ImageRole).toInt())},
               {QStringLiteral("connected"), item.data(UserTreeModel::HasConnectionRole).toBool()}});
}

void NodeApp::showNextMessage()
{
    // Without a window to fill, every waiting message is shown at once (up to the next info).
    while (m_network->incoming().head() && m_network->incoming().head()->kind == PacketKind::Message)
        showOneMessage();
}

void NodeApp::showOneMessage()
{
    auto p = m_network->incoming().takeHead();
    if (!p)
        return;
    m_tree->ClearUnreadMark(p->computer);
    emitEvent(QStringLiteral("message"),
              {{QStringLiteral("id"), p->id}, {QStringLiteral("computer"), p->computer},
               {QStringLiteral("nick"), p->nick}, {QStringLiteral("text"), p->text},
               {QStringLiteral("flag"), p->flag}, {QStringLiteral("reply"), p->replyTo},
               {QStringLiteral("via"), p->cameByConnection ? QStringLiteral("connection") : QStringLiteral("datagram")}});
    m_shown.push_back(*p);
    m_shownBytes += IncomingQueue::bytesOf(*p);
    // Bounded like the queue: a flood of messages nobody reads must not grow without end. The
    // oldest goes first, closed without a read receipt.
    while (m_shown.size() > size_t(IncomingQueue::kMaxEntries) || m_shownBytes > IncomingQueue::kMaxBytes) {
        m_shownBytes -= IncomingQueue::bytesOf(m_shown.front());
        m_shown.pop_front();
    }
}

void NodeApp::showNextInfo()
{
    auto p = m_network->incoming().takeHead();
    if (!p)
        return;
    const InfoRecord info = InfoRecord::split(p->text);
    emitEvent(QStringLiteral("info"),
              {{QStringLiteral("computer"), p->computer}, {QStringLiteral("nick"), p->nick},
               {QStringLiteral("name"), info.name}, {QStringLiteral("department"), info.department},
               {QStringLiteral("job"), info.job}, {QStringLiteral("room"), info.room},
               {QStringLiteral("phone"), info.phone}, {QStringLiteral("version"), info.version},
               {QStringLiteral("hidden"), info.hideComputer}});
}

void NodeApp::emitEvent(const QString& name, QJsonObject fields)
{
    fields.insert(QStringLiteral("event"), name);
    if (m_timestamps) {
        // CLOCK_MONOTONIC on Linux, the clock other processes of the machine read as well (the
        // benchmarks compare it with their own), in milliseconds with microsecond digits.
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
        fields.insert(QStringLiteral("t"), static_cast<double>(us) / 1000.0);
    }
    const QByteArray line = QJsonDocument(fields).toJson(QJsonDocument::Compact) + '\n';
    fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    fflush(stdout);
}

void NodeApp::showMessage(const QString& text, Icon icon)
{
    // Confirmations have their own event; everything else a window would show is reported.
    if (text.startsWith(m_core->LoadLangString(57370)) || text.startsWith(m_core->LoadLangString(57371)))
        return;
    emitEvent(icon == Icon::Information ? QStringLiteral("notice") : QStringLiteral("error"),
              {{QStringLiteral("text"), text}});
}

void NodeApp::ask(const QString& text, std::function<void(bool)> answer)
{
    emitEvent(QStringLiteral("question"), {{QStringLiteral("text"), text}});
    answer(false);
}

void NodeApp::readCommands()
{
    char buf[4096];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
        // End of input: a script that closes stdin means "quit".
        m_stdin->setEnabled(false);
        runCommand(QStringLiteral("quit"));
        return;
    }
    m_pending.append(buf, n);
    // A run of send commands archives its messages in one transaction, committed before they
    // leave (their bytes go out from the event loop). Other commands run outside it: "quit"
    // saves the groups in a transaction of its own.
    std::optional<ArchiveBatch> batch;
    qsizetype nl;
    while ((nl = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(nl)).trimmed();
        m_pending.remove(0, nl + 1);
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("send")) || line.startsWith(QLatin1String("reply"))) {
            if (!batch)
                batch.emplace(m_core->database());
        } else {
            batch.reset();
        }
        runCommand(line);
    }
    if (m_pending.size() > 1 << 20)
        m_pending.clear(); // a line this long is no command
}

void NodeApp::runCommand(const QString& line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString verb = words.value(0);
    auto fail = [this](const QString& text) { emitEvent(QStringLiteral("error"), {{QStringLiteral("text"), text}}); };
    auto userConnection = [this](const QString& computer) -> CPeerConnection* {
        const QModelIndex item = m_tree->FindUserItem(computer);
        return item.isValid() ? m_tree->UserConnection(item) : nullptr;
    };
    auto displayName = [this](const QString& computer) {
        const QModelIndex item = m_tree->FindUserItem(computer);
        return item.isValid() ? item.data(Qt::DisplayRole).toString() : computer;
    };

    if (verb == QLatin1String("quit")) {
        stop();
        emitEvent(QStringLiteral("stopped"));
        QCoreApplication::quit();
    } else if (verb == QLatin1String("status") && words.size() == 2) {
        const QString s = words[1];
        const quint8 code = s == QLatin1String("away") ? 5 : s == QLatin1String("busy") ? 6 : 3;
        if (s != QLatin1String("online") && code == 3)
            return fail(QStringLiteral("status must be online, away or busy"));
        m_session->controller().SetStatus(code);
    } else if ((verb == QLatin1String("send") || verb == QLatin1String("reply")) && words.size() >= 3) {
        // send COMPUTER FLAG TEXT... | reply FLAG TEXT... (answers the oldest shown message)
        QString to, replyTo = QStringLiteral("0");
        int flagAt = 2;
        if (verb == QLatin1String("reply")) {
            if (m_shown.empty())
                return fail(QStringLiteral("no message to answer"));
            to = m_shown.front().computer;
            replyTo = m_shown.front().id;
            flagAt = 1;
        } else {
            to = words[1].toUpper();
        }
        bool ok = false;
        const int flag = words.value(flagAt).toInt(&ok);
        if (!ok || flag < 0 || flag > 3)
            return fail(QStringLiteral("flag must be 0 to 3"));
        const QString text = joinFrom(words, flagAt + 1);
        if (!m_network->SendPacket(0, to, userConnection(to), static_cast<quint8>(flag), displayName(to), text, replyTo))
            fail(QStringLiteral("message not accepted"));
    } else if (verb == QLatin1String("send-burst") && words.size() >= 4) {
        // send-burst COMPUTER COUNT TEXTPREFIX: COUNT messages "TEXTPREFIX 1".."TEXTPREFIX COUNT"
        // with flag 0, each through SendPacket as "send" does, without a command line apiece.
        const QString to = words[1].toUpper();
        bool ok = false;
        const int count = words[2].toInt(&ok);
        if (!ok || count < 1 || count > 1000000)
            return fail(QStringLiteral("count must be 1 to 1000000"));
        const QString prefix = joinFrom(words, 3);
        int refused = 0;
        for (int i = 1; i <= count; ++i) {
            if (!m_network->SendPacket(0, to, userConnection(to), 0, displayName(to),
                                       prefix + QLatin1Char(' ') + QString::number(i)))
                ++refused;
        }
        if (refused > 0)
            fail(QStringLiteral("%1 of %2 messages not accepted").arg(refused).arg(count));
    } else if (verb == QLatin1String("send-later") && words.size() >= 4) {
        const QString to = words[1].toUpper();
        const QDateTime when = QDateTime::fromString(words[2], Qt::ISODate);
        if (!when.isValid())
            return fail(QStringLiteral("time must be YYYY-MM-DDTHH:MM:SS"));
        if (!m_network->SendPacket(0, to, userConnection(to), 0, displayName(to), joinFrom(words, 3),
                                   QStringLiteral("0"), when))
            fail(QStringLiteral("message not accepted"));
    } else if (verb == QLatin1String("send-all") && words.size() >= 2) {
        m_tree->SendToGroup(m_tree->allItem(), joinFrom(words, 1), 0, QDateTime());
    } else if (verb == QLatin1String("send-group") && words.size() >= 3) {
        for (int r = 0; r < m_tree->rowCount(); ++r) {
            const QModelIndex g = m_tree->index(r, 0);
            if (m_tree->isGroup(g) && g.data(Qt::DisplayRole).toString() == words[1]) {
                m_tree->SendToGroup(g, joinFrom(words, 2), 0, QDateTime());
                return;
            }
        }
        fail(QStringLiteral("no such group: ") + words[1]);
    } else if (verb == QLatin1String("read")) {
        if (m_shown.empty())
            return fail(QStringLiteral("no message to read"));
        const Packet p = m_shown.front();
        m_shown.pop_front();
        m_shownBytes -= IncomingQueue::bytesOf(p);
        if (p.flag == 2 || p.flag == 3)
            m_network->SendPacket(9, p.computer, p.connection, 2);
    } else if (verb == QLatin1String("info") && words.size() == 2) {
        const QString to = words[1].toUpper();
        m_network->SendPacket(7, to, userConnection(to), 0);
    } else if (verb == QLatin1String("file")) {
        m_fileCommands->runCommand(line.section(QLatin1Char(' '), 1));
    } else if (verb == QLatin1String("users")) {
        const QModelIndex all = m_tree->allItem();
        for (int r = 0; r < m_tree->rowCount(all); ++r)
            emitUser(m_tree->index(r, 0, all));
        emitEvent(QStringLiteral("users-end"), {{QStringLiteral("count"), m_tree->rowCount(all)}});
    } else if (verb == QLatin1String("chat") && words.size() >= 2) {
        runChatCommand(words);
    } else {
        fail(QStringLiteral("unknown command: ") + line.left(80));
    }
}

void NodeApp::runChatCommand(const QStringList& words)
{
    ChatSession& chat = m_session->chat();
    auto fail = [this](const QString& text) { emitEvent(QStringLiteral("error"), {{QStringLiteral("text"), text}}); };
    const QString what = words[1];
    if (what == QLatin1String("join")) {
        if (chat.isOpen())
            return fail(QStringLiteral("already in the chat"));
        chat.Open();
    } else if (what == QLatin1String("leave")) {
        chat.Close();
    } else if (what == QLatin1String("say")) {
        if (!chat.isOpen())
            return fail(QStringLiteral("not in the chat"));
        chat.SendChatLine(joinFrom(words, 2));
    } else if (what == QLatin1String("members")) {
        QJsonArray computers, nicks;
        for (const auto& p : chat.participants().participants()) {
            computers.append(p.name);
            nicks.append(p.displayName);
        }
        emitEvent(QStringLiteral("chat-members"),
                  {{QStringLiteral("computers"), computers}, {QStringLiteral("nicks"), nicks},
                   {QStringLiteral("open"), chat.isOpen()}});
    } else {
        fail(QStringLiteral("chat join|say TEXT|leave|members"));
    }
}
