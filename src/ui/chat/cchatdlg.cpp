// The chat window: controls, layout, keys, colours, and the session it shows.
#include "ui/chat/cchatdlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "core/app/appcore.h"
#include "core/chat/chatsession.h"
#include "ui/widgets/windowappearance.h"

namespace {

constexpr int kTitle = 32794;     // "Common chat"
constexpr int kExit = 32795;      // "Exit"
constexpr int kSendCaption = 32790; // "OK"

// Size of the window's template (320 x 180 dialog units of an 8-point dialog font).
constexpr QSize kInitialSize(480, 292);

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

CChatDlg::CChatDlg(CAppCore& core, ChatSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window), m_core(core), m_session(&session)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(core.LoadLangString(kTitle));
    setWindowIcon(QApplication::windowIcon());

    m_history = new QPlainTextEdit(this);
    m_history->setObjectName(QLatin1String(HistoryName));
    m_history->setReadOnly(true);
    m_history->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_history->setMaximumBlockCount(ChatSession::MaxHistoryLines);
    m_history->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    m_participants = new QListView(this);
    m_participants->setObjectName(QLatin1String(ParticipantsName));
    m_participants->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_participants->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_participants->setMouseTracking(true);
    m_icons = new StatusIconProxy(this);
    m_icons->setSourceModel(&session.participants());
    m_participants->setModel(m_icons);

    m_input = new QLineEdit(this);
    m_input->setObjectName(QLatin1String(InputName));
    m_send = new QPushButton(core.LoadLangString(kSendCaption), this);
    m_send->setObjectName(QLatin1String(SendName));
    m_close = new QPushButton(core.LoadLangString(kExit), this);
    m_close->setObjectName(QLatin1String(CloseName));
    for (QWidget* w : {static_cast<QWidget*>(m_history), static_cast<QWidget*>(m_participants),
                       static_cast<QWidget*>(m_input), static_cast<QWidget*>(m_send), static_cast<QWidget*>(m_close)})
        w->installEventFilter(this);
    setTabOrder(m_input, m_send);
    setTabOrder(m_send, m_close);
    setTabOrder(m_close, m_history);
    setTabOrder(m_history, m_participants);

    const Settings& settings = core.settings();
    const QFont font = WindowAppearance::messageFont(settings, m_input->font());
    m_input->setFont(font);
    m_history->setFont(font);
    const WindowAppearance colours = WindowAppearance::read(settings, SettingKey::ChatBC, SettingKey::ChatBCtxt,
                                                  SettingKey::ChatBCform);
    colours.applyToWindow(this);
    for (QWidget* area : {static_cast<QWidget*>(m_history), static_cast<QWidget*>(m_participants),
                          static_cast<QWidget*>(m_input)})
        colours.applyToTextArea(area);

    connect(m_send, &QPushButton::clicked, this, &CChatDlg::OnSend);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_participants, &QListView::doubleClicked, this, &CChatDlg::PrefixParticipant);
    connect(&session, &ChatSession::lineAppended, this, &CChatDlg::appendLine);

    resize(kInitialSize);
    layoutControls();
    m_input->setFocus();

    // Joining: whatever the session already shows (it may have been opened without a window),
    // then the announcement and the own joining line.
    for (const QString& line : session.history())
        appendLine(line);
    session.Open();
}

CChatDlg::~CChatDlg()
{
    leaveChat();
}

void CChatDlg::setImageProvider(StatusIconProxy::ImageProvider provider)
{
    m_icons->setImageProvider(std::move(provider));
}

void CChatDlg::leaveChat()
{
    if (!m_session)
        return;
    disconnect(m_session, nullptr, this, nullptr);
    m_session->Close();
    m_session = nullptr;
}

void CChatDlg::closeEvent(QCloseEvent* event)
{
    leaveChat();
    event->accept();
}

void CChatDlg::OnSend()
{
    const QString text = m_input->text();
    if (m_session)
        m_session->SendChatLine(text);
    m_input->clear();
    m_input->setFocus();
}

void CChatDlg::PrefixParticipant(const QModelIndex& item)
{
    if (!item.isValid())
        return;
    m_input->setText(QLatin1Char('(') + item.data(Qt::DisplayRole).toString() + QStringLiteral(") ")
                     + m_input->text());
    m_input->setFocus();
}

void CChatDlg::appendLine(const QString& line)
{
    // Shown as plain text, line breaks of any kind as the history's own.
    QString text = line;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_history->appendPlainText(text);
    m_history->moveCursor(QTextCursor::End);
    m_history->verticalScrollBar()->setValue(m_history->verticalScrollBar()->maximum());
}

bool CChatDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == m_input) {
        if (isEnter(key)) {
            OnSend();
            return true;
        }
        if (key == Qt::Key_Escape || key == Qt::Key_Delete) {
            m_input->clear();
            return true;
        }
    } else if (watched == m_close && isEnter(key)) {
        close();
        return true;
    } else if (watched == m_send && isEnter(key)) {
        m_input->setFocus();
        m_send->click();
        return true;
    }
    // Escape never closes the chat, whatever has the focus.
    if (key == Qt::Key_Escape)
        return true;
    return QWidget::eventFilter(watched, event);
}

void CChatDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void CChatDlg::layoutControls()
{
    if (!m_history)
        return;
    const int w = width();
    const int h = height();
    const int e = m_input->sizeHint().height();
    // The conversation and the list fill the window above the input row; the buttons sit at
    // the right of the input line.
    m_history->setGeometry(0, 0, qMax(0, w - 125), qMax(0, h - e - 1));
    m_participants->setGeometry(qMax(0, w - 124), 0, 124, qMax(0, h - e - 1));
    m_input->setGeometry(0, h - e, qMax(0, w - 143), e);
    m_send->setGeometry(w - 142, h - e, 25, e);
    m_close->setGeometry(w - 55, h - e, 55, e);
}
