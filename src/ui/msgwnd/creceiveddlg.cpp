// The received-message window.
#include "ui/msgwnd/creceiveddlg.h"

#include <QCloseEvent>
#include <QIcon>
#include <QKeySequence>
#include <QLocale>
#include <QShortcut>

#include "core/app/appcore.h"
#include "core/mainui/treesender.h"
#include "core/mainui/usertreemodel.h"
#include "core/msgwnd/messagerules.h"
#include "core/net/incomingqueue.h"
#include "ui/msgwnd/ccomposedlg.h"
#include "ui/widgets/windowappearance.h"
#include "ui_creceiveddlg.h"

namespace {
constexpr int kFromCaption = 32789;
constexpr int kOkCaption = 32790;
constexpr int kAnswerCaption = 32791;
constexpr int kTitlePrefix = 57368;
constexpr int kInfoCaption = 32861;
} // namespace

CReceivedDlg::CReceivedDlg(const MessageContext& context, bool singleWindow, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<Ui::CReceivedDlg>()),
      m_single(singleWindow)
{
    m_ui->setupUi(this);
    if (!m_single)
        setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const Settings& settings = m_context.core.settings();

    m_ui->text->setFont(WindowAppearance::messageFont(settings, m_ui->text->font()));
    m_ui->fromLabel->setText(m_context.core.LoadLangString(kFromCaption));
    m_ui->okButton->setText(m_context.core.LoadLangString(kOkCaption));
    m_ui->answerButton->setText(m_context.core.LoadLangString(kAnswerCaption));
    WindowAppearance::setButtonImage(m_ui->infoButton, QStringLiteral(":/images/info-166.svg"), QSize(34, 34));
    // The picture alone does not say what the button does.
    m_ui->infoButton->setToolTip(m_context.core.LoadLangString(kInfoCaption));
    m_ui->infoButton->setAccessibleName(m_ui->infoButton->toolTip());
    WindowAppearance::setButtonImage(m_ui->okButton, QStringLiteral(":/images/ok-220.svg"), QSize(32, 32));
    WindowAppearance::setButtonImage(m_ui->answerButton, QStringLiteral(":/images/answer-218.svg"), QSize(32, 32));
    setWindowTitle(m_context.core.LoadLangString(kTitlePrefix).trimmed());
    // The sender's name has room for two lines.
    const QFontMetrics fm(m_ui->senderNick->font());
    m_ui->senderNick->setFixedHeight(2 * fm.lineSpacing() + 2 * m_ui->senderNick->frameWidth()
                                     + 2 * static_cast<int>(m_ui->senderNick->document()->documentMargin()));
    m_ui->nextButton->setVisible(m_single);
    setWaitingCount(0);

    const WindowAppearance colours = WindowAppearance::read(settings, SettingKey::ResBC,
                                                            SettingKey::ResBCtxt, SettingKey::ResBCform);
    colours.applyToWindow(this);
    colours.applyToTextArea(m_ui->text);
    colours.applyToFormField(m_ui->senderNick);

    connect(m_ui->okButton, &QAbstractButton::clicked, this, &CReceivedDlg::ok);
    connect(m_ui->answerButton, &QAbstractButton::clicked, this, &CReceivedDlg::writeAnswer);
    connect(m_ui->infoButton, &QAbstractButton::clicked, this, &CReceivedDlg::requestInfo);
    connect(m_ui->nextButton, &QPushButton::clicked, this, &CReceivedDlg::next);
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_I), this), &QShortcut::activated, this,
            &CReceivedDlg::requestInfo);
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_W), this), &QShortcut::activated, this,
            &CReceivedDlg::writeAnswer);
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_N), this), &QShortcut::activated, this, [this] {
        if (m_ui->nextButton->isVisible() && m_ui->nextButton->isEnabled())
            next();
    });
}

CReceivedDlg::~CReceivedDlg() = default;

QString CReceivedDlg::titleFor(const QString& prefix, const QDateTime& time)
{
    if (!time.isValid())
        return prefix;
    // The locale's time of day with seconds, without a time zone.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return prefix + QLocale::system().toString(time.time(), format.trimmed());
}

void CReceivedDlg::showPacket(const Packet& packet)
{
    m_senderNick = packet.nick;
    m_text = packet.text;
    m_messageId = packet.id.isEmpty() ? QStringLiteral("0") : packet.id;
    m_senderComputer = packet.computer;
    m_flag = packet.flag;
    m_connection = packet.connection;
    m_receiptOwed = MessageRules::wantsReadReceipt(m_flag);
    setWindowTitle(titleFor(m_context.core.LoadLangString(kTitlePrefix), packet.time));
    // Plain text only: a nickname or message is shown as the characters it holds.
    m_ui->senderNick->setPlainText(m_senderNick);
    m_ui->text->setPlainText(MessageRules::toEditText(m_text));
    m_context.tree.ClearUnreadMark(m_senderComputer);
}

void CReceivedDlg::setWaitingCount(int count)
{
    if (m_single && count > 0) {
        m_ui->nextButton->setText(QStringLiteral("%1 >>").arg(count));
        m_ui->nextButton->setEnabled(true);
    } else {
        m_ui->nextButton->setText(QStringLiteral(">>"));
        m_ui->nextButton->setEnabled(false);
    }
}

void CReceivedDlg::sendReadReceipt()
{
    // Once per message, whichever way the reader leaves it first.
    if (!m_receiptOwed)
        return;
    m_receiptOwed = false;
    m_context.sender.sendPacket(PacketKind::Confirmation, m_senderComputer, m_connection.data(),
                                PacketFlag::NotifyRead, QString(), QString(), QStringLiteral("0"),
                                QDateTime());
}

void CReceivedDlg::leave()
{
    // Whether the window stays for the next message is the mode chosen now, not at creation.
    m_single = m_context.core.settings().number(SettingKey::OneWndR) == 1 && m_single;
    if (m_single) {
        hide();
    } else {
        setAttribute(Qt::WA_DeleteOnClose);
        close();
    }
}

void CReceivedDlg::ok()
{
    sendReadReceipt();
    leave();
}

void CReceivedDlg::reject()
{
    ok();
}

void CReceivedDlg::closeEvent(QCloseEvent* event)
{
    // The window's close box reads the message as OK does.
    sendReadReceipt();
    if (m_single && m_context.core.settings().number(SettingKey::OneWndR) == 1) {
        event->ignore();
        hide();
        return;
    }
    m_single = false;
    setAttribute(Qt::WA_DeleteOnClose);
    event->accept();
}

void CReceivedDlg::next()
{
    if (!m_single)
        return;
    auto packet = m_context.queue.takeMessage();
    if (!packet) {
        setWaitingCount(0);
        return;
    }
    sendReadReceipt();
    showPacket(*packet);
    setWaitingCount(m_context.queue.messageCount());
    Q_EMIT steppedToNext();
}

CComposeDlg* CReceivedDlg::writeAnswer()
{
    sendReadReceipt();
    auto* compose = new CComposeDlg(m_context.core, m_context.sender, m_context.tree);
    ComposeTarget target;
    target.destination = m_senderComputer;
    target.replyTo = m_messageId;
    target.recipientNick = m_senderNick;
    target.connection = m_connection;
    if (m_context.core.settings().number(SettingKey::AddOld) == 1)
        target.text = MessageRules::toEditText(MessageRules::quoted(m_text));
    compose->fill(target);
    compose->show();
    compose->raise();
    compose->activateWindow();
    Q_EMIT answerOpened(compose);
    leave();
    return compose;
}

void CReceivedDlg::requestInfo()
{
    if (m_senderComputer.isEmpty() || m_senderComputer == MessageRules::kAllDestination
        || m_senderComputer == MessageRules::kGroupDestination)
        return;
    m_context.sender.sendPacket(PacketKind::InfoRequest, m_senderComputer, m_connection.data(), 0,
                                QString(), QString(), QStringLiteral("0"), QDateTime());
}
