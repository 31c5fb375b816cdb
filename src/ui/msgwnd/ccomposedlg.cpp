// The compose window.
#include "ui/msgwnd/ccomposedlg.h"

#include <QCoreApplication>
#include <QIcon>
#include <QKeySequence>
#include <QShortcut>

#include "core/app/appcore.h"
#include "core/mainui/treesender.h"
#include "core/mainui/usertreemodel.h"
#include "core/msgwnd/messagerules.h"
#include "core/net/packet.h"
#include "ui/widgets/windowappearance.h"
#include "ui_ccomposedlg.h"

namespace {
constexpr int kSendCaption = 32781;
constexpr int kForgetCaption = 32782;
constexpr int kTitle = 32783;
constexpr int kToCaption = 32784;
constexpr int kSendLaterCaption = 32785;
constexpr int kNotifyReceivedCaption = 32786;
constexpr int kNotifyReadCaption = 32787;
constexpr int kMaximumHint = 57373;
constexpr int kInfoCaption = 32861;
constexpr int kCannotKeepForLater = 61207;
constexpr int kKeptUntilOnline = 61208;
} // namespace

CComposeDlg::CComposeDlg(CAppCore& core, TreeSender& sender, UserTreeModel& tree, QWidget* parent)
    : QDialog(parent), m_core(core), m_sender(sender), m_tree(tree),
      m_ui(std::make_unique<Ui::CComposeDlg>())
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const Settings& settings = m_core.settings();

    m_ui->text->setFont(WindowAppearance::messageFont(settings, m_ui->text->font()));
    m_ui->notifyRead->setChecked(settings.number(SettingKey::NotifyRd) != 0);
    m_ui->notifyReceived->setChecked(settings.number(SettingKey::NotifyRv) != 0);

    setWindowTitle(m_core.LoadLangString(kTitle));
    m_ui->toLabel->setText(m_core.LoadLangString(kToCaption));
    m_ui->sendButton->setText(m_core.LoadLangString(kSendCaption));
    m_ui->forgetButton->setText(m_core.LoadLangString(kForgetCaption));
    m_ui->sendLaterLabel->setText(m_core.LoadLangString(kSendLaterCaption));
    m_ui->notifyReceived->setText(m_core.LoadLangString(kNotifyReceivedCaption));
    m_ui->notifyRead->setText(m_core.LoadLangString(kNotifyReadCaption));
    WindowAppearance::setButtonImage(m_ui->infoButton, QStringLiteral(":/images/info-166.svg"), QSize(34, 34));
    // The picture alone does not say what the button does.
    m_ui->infoButton->setToolTip(m_core.LoadLangString(kInfoCaption));
    m_ui->infoButton->setAccessibleName(m_ui->infoButton->toolTip());
    WindowAppearance::setButtonImage(m_ui->sendButton, QStringLiteral(":/images/send-214.svg"), QSize(44, 27));
    WindowAppearance::setButtonImage(m_ui->forgetButton, QStringLiteral(":/images/forget-215.svg"), QSize(32, 32));

    // No send-later time in a new window; the pickers start at now so that checking one picks
    // a sensible value.
    const QDateTime now = QDateTime::currentDateTime();
    m_ui->timePicker->setTime(now.time());
    m_ui->datePicker->setDate(now.date());
    clearPickers();
    // Changing a picker means the user wants that time: its box goes on with it.
    connect(m_ui->timePicker, &QTimeEdit::timeChanged, this, [this] { m_ui->timeCheck->setChecked(true); });
    connect(m_ui->datePicker, &QDateEdit::dateChanged, this, [this] { m_ui->dateCheck->setChecked(true); });
    // Later times are kept in the message database: without it there is no later.
    const bool canKeep = m_core.IsDatabaseOpen();
    for (QWidget* w : {static_cast<QWidget*>(m_ui->timeCheck), static_cast<QWidget*>(m_ui->timePicker),
                       static_cast<QWidget*>(m_ui->dateCheck), static_cast<QWidget*>(m_ui->datePicker)})
        w->setEnabled(canKeep);

    const WindowAppearance colours = WindowAppearance::read(settings, SettingKey::NewBC,
                                                            SettingKey::NewBCtxt, SettingKey::NewBCform);
    colours.applyToWindow(this);
    colours.applyToTextArea(m_ui->text);
    colours.applyToFormField(m_ui->recipientBox);
    colours.applyToFormField(m_ui->recipientNick);
    colours.applyToFormField(m_ui->statusLine);

    connect(m_ui->sendButton, &QAbstractButton::clicked, this, &CComposeDlg::send);
    connect(m_ui->forgetButton, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_ui->infoButton, &QAbstractButton::clicked, this, &CComposeDlg::requestInfo);
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_S), this), &QShortcut::activated, this,
            &CComposeDlg::send);
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_I), this), &QShortcut::activated, this,
            &CComposeDlg::requestInfo);
    connect(m_ui->text, &QPlainTextEdit::textChanged, this, &CComposeDlg::updateLength);
}

CComposeDlg::~CComposeDlg() = default;

void CComposeDlg::fill(const ComposeTarget& target)
{
    m_target = target;
    m_ui->recipientNick->setText(m_target.recipientNick);
    m_ui->recipientNick->setCursorPosition(0);
    m_ui->recipientNick->setToolTip(m_target.recipientNick); // a long name is cut in the field
    m_ui->text->setPlainText(m_target.text);
    const bool toUser = !m_target.destination.isEmpty()
                        && m_target.destination != MessageRules::kAllDestination
                        && m_target.destination != MessageRules::kGroupDestination;
    m_ui->infoButton->setEnabled(toUser);
    updateLength();
    m_ui->text->moveCursor(QTextCursor::End);
    m_ui->text->setFocus();
}

bool CComposeDlg::isLengthLimited() const
{
    return MessageRules::isLengthLimited(m_target.destination, !m_target.connection.isNull(),
                                         m_core.GetLocalComputerName());
}

void CComposeDlg::updateStatusLine()
{
    if (!m_target.statusLine.isEmpty())
        m_ui->statusLine->setText(m_target.statusLine);
    else if (isLengthLimited())
        m_ui->statusLine->setText(m_core.LoadLangString(kMaximumHint));
    else
        m_ui->statusLine->clear();
}

void CComposeDlg::updateLength()
{
    updateStatusLine();
    const bool limited = isLengthLimited();
    m_ui->lengthLabel->setVisible(limited);
    if (!limited)
        return;
    const int n = MessageRules::wireLength(MessageRules::toWireText(m_ui->text->toPlainText()));
    m_ui->lengthLabel->setText(QStringLiteral("%1 / %2").arg(n).arg(MessageRules::kMailslotTextLimit));
    QFont f = m_ui->lengthLabel->font();
    f.setBold(n > MessageRules::kMailslotTextLimit);
    m_ui->lengthLabel->setFont(f);
}

void CComposeDlg::clearPickers()
{
    m_ui->timeCheck->setChecked(false);
    m_ui->dateCheck->setChecked(false);
}

void CComposeDlg::send()
{
    const QString text = MessageRules::toWireText(m_ui->text->toPlainText());
    if (isLengthLimited() && MessageRules::wireLength(text) > MessageRules::kMailslotTextLimit) {
        if (UserInterface* ui = m_core.userInterface())
            ui->showMessage(QCoreApplication::translate("CComposeDlg", "Please enter no more than %1 characters.")
                                .arg(MessageRules::kMailslotTextLimit),
                            UserInterface::Icon::Exclamation);
        m_ui->text->setFocus();
        return;
    }

    QDateTime sendTime;
    const bool timeChecked = m_ui->timeCheck->isChecked();
    const bool dateChecked = m_ui->dateCheck->isChecked();
    if (timeChecked || dateChecked) {
        if (!m_core.IsDatabaseOpen()) {
            m_core.showMessage(kCannotKeepForLater, UserInterface::Icon::Information);
            clearPickers();
            return;
        }
        sendTime = MessageRules::sendLaterTime(
            dateChecked ? std::optional<QDate>(m_ui->datePicker->date()) : std::nullopt,
            timeChecked ? std::optional<QTime>(m_ui->timePicker->time()) : std::nullopt,
            QDateTime::currentDateTime());
    }
    const quint8 flag = MessageRules::flagFromBoxes(m_ui->notifyReceived->isChecked(),
                                                    m_ui->notifyRead->isChecked());
    const QString& to = m_target.destination;
    CPeerConnection* connection = m_target.connection.data();

    if (to.isEmpty() || text.isEmpty()) {
        // Nothing to send: not even the connection check below, which would keep an empty
        // message and tell the user it will be sent.
    } else if (connection && connection->isBroken()) {
        // The recipient's connection failed: a status packet knocks on his door, and the
        // message waits in the store until he is heard again.
        m_sender.sendPacket(m_sender.currentStatus(), to, connection, 0, QString(), QString(),
                            QStringLiteral("0"), QDateTime());
        if (!m_sender.sendPacket(PacketKind::Message, to, connection, flag, m_target.recipientNick, text,
                                 m_target.replyTo, QDateTime::currentDateTime())) {
            keepAfterFailedSend();
            return;
        }
        m_core.showMessage(kKeptUntilOnline, UserInterface::Icon::Information);
    } else if (to == MessageRules::kAllDestination || to == MessageRules::kGroupDestination) {
        if (m_target.treeItem.isValid()) {
            m_tree.SendToGroup(m_target.treeItem, text, flag, sendTime);
        } else if (to == MessageRules::kAllDestination) {
            // No tree to walk (it shows the network error): one packet to everybody.
            m_sender.sendPacket(PacketKind::Message, to, nullptr, flag, m_target.recipientNick, text,
                                m_target.replyTo, sendTime);
        } else {
            // The group was deleted while the window was open: nobody to send to. The window
            // stays, so the text is not lost.
            return;
        }
    } else if (!m_sender.sendPacket(PacketKind::Message, to, connection, flag, m_target.recipientNick, text,
                                    m_target.replyTo, sendTime)) {
        keepAfterFailedSend();
        return;
    }
    close();
}

void CComposeDlg::keepAfterFailedSend()
{
    // Neither sent nor kept for later (a full disk, no database, the network stopped): the
    // window stays with its text, so nothing the user wrote is lost. The store says why when it
    // refused; without a database nobody has.
    if (!m_core.IsDatabaseOpen())
        m_core.showMessage(kCannotKeepForLater, UserInterface::Icon::Information);
    m_ui->text->setFocus();
}

void CComposeDlg::requestInfo()
{
    const QString& to = m_target.destination;
    if (to.isEmpty() || to == MessageRules::kAllDestination || to == MessageRules::kGroupDestination)
        return;
    m_sender.sendPacket(PacketKind::InfoRequest, to, m_target.connection.data(), 0, QString(),
                        QString(), QStringLiteral("0"), QDateTime());
}
