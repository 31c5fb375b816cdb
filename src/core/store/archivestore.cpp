// Writing and reading the archive of messages.
#include "core/store/archivestore.h"

#include <QSqlQuery>
#include <QVariant>

#include "core/app/appcore.h"
#include "core/net/packet.h"
#include "core/store/messagedatabase.h"
#include "core/store/textlog.h"

namespace {

constexpr int kNameColumn = 255;
constexpr int kToNameColumn = 16;
constexpr int kToColumn = 16;
constexpr int kReplyColumn = 30;

// A text bound as itself: an empty text must reach the table as the empty string (which some
// columns refuse), never as NULL.
QVariant boundText(const QString& text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace

bool ArchiveStore::ArchiveMessage(CAppCore& core, const Packet& packet, const QString& toName)
{
    TextLog::appendMessage(core.settings(), core.GetDataDirectory(), packet);
    if (core.settings().number(SettingKey::NoSave) != 0)
        return true;
    MessageDatabase* db = core.database();
    if (!db || !db->isOpen())
        return false;
    ArchivedMessage row;
    // The viewer lists the archive by day: a stamp that is no date (month 13, letters) would
    // leave the message in no day at all, so it is kept under the time it arrived here.
    row.dateTime = packet.time.isValid() ? packet.time : QDateTime::currentDateTime();
    row.senderName = packet.nick.left(kNameColumn);
    row.senderMachine = packet.computer;
    // A received message is shown whatever its addressing fields hold; the archive keeps it
    // too, with fields longer than their columns cut (a row the table refuses would be a
    // message shown once and then lost). Sender and identifier are not cut: they name the
    // message, and a packet whose name does not fit is none a copy sent.
    row.to = packet.destination.left(kToColumn);
    row.toName = (toName.isEmpty() ? core.GetNickname() : toName).left(kToNameColumn);
    row.message = packet.text;
    row.id = packet.id;
    row.replyTo = packet.replyTo.left(kReplyColumn);
    return insert(*db, row);
}

bool ArchiveStore::ArchiveSystemNote(CAppCore& core, bool keepingOn, const QDateTime& now)
{
    Packet note;
    note.kind = PacketKind::Message;
    note.time = now;
    note.nick = QStringLiteral("System");
    note.computer = core.GetLocalComputerName();
    note.destination = QStringLiteral("");
    note.text = core.LoadLangString(keepingOn ? 57363 : 57364);
    note.id = now.toString(QStringLiteral("yyyyMMddHHmmss")) + core.GetLocalComputerName();
    note.replyTo = QStringLiteral("0");
    TextLog::appendMessage(core.settings(), core.GetDataDirectory(), note);
    MessageDatabase* db = core.database();
    if (!db || !db->isOpen())
        return false;
    ArchivedMessage row;
    row.dateTime = note.time;
    row.senderName = note.nick;
    row.senderMachine = note.computer;
    row.to = note.destination;
    row.toName = core.GetNickname().left(kToNameColumn);
    row.message = note.text;
    row.id = note.id;
    row.replyTo = note.replyTo;
    return insert(*db, row);
}

bool ArchiveStore::insert(MessageDatabase& db, const ArchivedMessage& row)
{
    if (!db.isOpen())
        return false;
    db.prepareWrite();
    QSqlQuery* q = db.preparedQuery(QStringLiteral("INSERT INTO Messages (\"DateTime\", SenderName, "
                                                   "SenderMachine, \"To\", ToName, \"Message\", m_Msg_ID, "
                                                   "m_Msg_Reply_ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    if (!q)
        return false;
    q->bindValue(0, MessageDatabase::toStoredTime(row.dateTime));
    q->bindValue(1, boundText(row.senderName));
    q->bindValue(2, boundText(row.senderMachine));
    q->bindValue(3, boundText(row.to));
    q->bindValue(4, boundText(row.toName));
    q->bindValue(5, boundText(row.message));
    q->bindValue(6, boundText(row.id));
    q->bindValue(7, boundText(row.replyTo));
    const bool ok = q->exec();
    q->finish();
    return ok;
}

QList<ArchivedMessage> ArchiveStore::messagesOfDay(const MessageDatabase& db, QDate day)
{
    QList<ArchivedMessage> rows;
    if (!db.isOpen() || !day.isValid())
        return rows;
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT \"DateTime\", SenderName, SenderMachine, \"To\", ToName, "
                                  "\"Message\", m_Msg_ID, m_Msg_Reply_ID FROM Messages "
                                  "WHERE \"DateTime\" >= ? AND \"DateTime\" < ? "
                                  "ORDER BY \"DateTime\", rowid")))
        return rows;
    // Both bounds as text: the stored form compares as text, and a clock change that skips local
    // midnight must not move the edge of the day.
    q.addBindValue(day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"));
    q.addBindValue(day.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"));
    if (!q.exec())
        return rows;
    while (q.next()) {
        ArchivedMessage row;
        row.dateTime = MessageDatabase::fromStoredTime(q.value(0));
        row.senderName = q.value(1).toString();
        row.senderMachine = q.value(2).toString();
        row.to = q.value(3).toString();
        row.toName = q.value(4).toString();
        row.message = q.value(5).toString();
        row.id = q.value(6).toString();
        row.replyTo = q.value(7).toString();
        rows.append(row);
    }
    return rows;
}

void ArchiveStore::CheckArchiveAtStartup(CAppCore& core)
{
    // A read-only file opens, for the viewers, but keeps nothing: as good as none for keeping.
    const bool usable = core.IsDatabaseOpen() && core.database()->isWritable();
    if (usable || core.settings().number(SettingKey::NoSave) != 0)
        return;
    if (core.ReadConfigValue(QStringLiteral("Use_DAO"), QStringLiteral("QMMain")) != QLatin1String("FALSE"))
        core.showMessage(57372, UserInterface::Icon::Exclamation);
    core.settings().setNumber(SettingKey::NoSave, 1);
}
