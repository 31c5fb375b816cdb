// The archive and suspended-messages viewers.
#include "ui/store/carchivedlg.h"

#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>

#include "core/app/appcore.h"
#include "core/store/archiveindexer.h"
#include "core/store/archivesearch.h"
#include "core/store/archivestore.h"
#include "core/store/messagedatabase.h"
#include "core/store/messagelistmodel.h"
#include "ui/widgets/windowappearance.h"

namespace {

constexpr int kOk = 32790;
constexpr int kExit = 32795;
constexpr int kTitleToday = 32796;   // "Messages for current day"
constexpr int kPrompt = 32797;       // "Choose the date and click OK:"
constexpr int kTitleDay = 57356;     // "Messages for "
constexpr int kTime = 57357;
constexpr int kFrom = 57358;
constexpr int kTo = 57359;
constexpr int kMessage = 57360;
constexpr int kTitleSuspended = 57374;
constexpr int kTimeToSend = 57375;
constexpr int kSearchPrompt = 61300; // "Find in all days:"
constexpr int kFind = 61301;
constexpr int kTitleSearch = 61302;  // "Messages containing "
constexpr int kOnlyNewest = 61303;   // " (only the newest)"
constexpr int kDelete = 61304;
constexpr int kDeleteQuestion = 61305;
constexpr int kSentAlready = 61306;

// The window's template is 306 x 158 dialog units of an 8-point dialog font; it is made taller
// so that the search controls below the day controls fit.
constexpr QSize kInitialSize(459, 300);
// Width of the column of controls at the right.
constexpr int kSideWidth = 88;

} // namespace

CArchiveDlg::CArchiveDlg(CAppCore& core, Kind kind, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_core(core), m_kind(kind)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowIcon(QApplication::windowIcon());
    const bool archive = kind == Kind::Archive;
    setWindowTitle(text(archive ? kTitleToday : kTitleSuspended));

    m_model = new MessageListModel(this);
    m_list = new QTreeView(this);
    m_list->setObjectName(QLatin1String(ListName));
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setMouseTracking(true);
    m_list->header()->setSectionsMovable(true);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_prompt = new QLabel(text(kPrompt), this);
    m_prompt->setObjectName(QLatin1String(PromptName));
    m_prompt->setWordWrap(true);
    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setObjectName(QLatin1String(DateName));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    m_showDay = new QPushButton(text(kOk), this);
    m_showDay->setObjectName(QLatin1String(ShowDayName));
    m_close = new QPushButton(text(kExit), this);
    m_close->setObjectName(QLatin1String(CloseName));
    m_close->setAutoDefault(false);
    m_searchPrompt = new QLabel(text(kSearchPrompt), this);
    m_searchPrompt->setObjectName(QLatin1String(SearchPromptName));
    m_searchPrompt->setWordWrap(true);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QLatin1String(SearchName));
    m_search->setClearButtonEnabled(true);
    m_find = new QPushButton(text(kFind), this);
    m_find->setObjectName(QLatin1String(FindName));
    m_find->setAutoDefault(false);
    m_delete = new QPushButton(text(kDelete), this);
    m_delete->setObjectName(QLatin1String(DeleteName));
    m_delete->setAutoDefault(false);

    for (QWidget* w : {static_cast<QWidget*>(m_prompt), static_cast<QWidget*>(m_date),
                       static_cast<QWidget*>(m_showDay), static_cast<QWidget*>(m_searchPrompt),
                       static_cast<QWidget*>(m_search), static_cast<QWidget*>(m_find)})
        w->setVisible(archive);
    m_delete->setVisible(!archive);
    m_showDay->setDefault(archive);

    const Settings& settings = core.settings();
    m_list->setFont(WindowAppearance::messageFont(settings, m_list->font()));
    const WindowAppearance colours = archive
        ? WindowAppearance::read(settings, SettingKey::ArcBC, SettingKey::ArcBCtxt, SettingKey::ArcBCform)
        : WindowAppearance::read(settings, SettingKey::SusBC, SettingKey::SusBCtxt, SettingKey::SusBCform);
    colours.applyToWindow(this);
    for (QWidget* area : {static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_date),
                          static_cast<QWidget*>(m_search)})
        colours.applyToTextArea(area);

    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_showDay, &QPushButton::clicked, this, [this] { ShowDay(m_date->date()); });
    connect(m_find, &QPushButton::clicked, this, [this] { Search(m_search->text()); });
    // Enter in the search field finds, instead of pressing the default button.
    m_search->installEventFilter(this);
    connect(m_delete, &QPushButton::clicked, this, &CArchiveDlg::DeleteSelected);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CArchiveDlg::updateDeleteButton);
    connect(m_model, &QAbstractItemModel::modelReset, this, &CArchiveDlg::updateDeleteButton);

    resize(kInitialSize);
    layoutControls();

    if (archive) {
        // Today's messages; the title stays "for current day" until a day is picked.
        ShowDay(QDate::currentDate());
        setWindowTitle(text(kTitleToday));
        // A large archive's index is built meanwhile, so that searching it is quick; until it
        // is complete a search scans.
        if (core.IsDatabaseOpen()) {
            m_indexer = new ArchiveIndexer(core.database()->filePath(), this);
            m_indexer->start();
        }
    } else {
        fillSuspended();
    }
    updateDeleteButton();
}

QString CArchiveDlg::text(int id) const
{
    return m_core.LoadLangString(id);
}

void CArchiveDlg::showRecords(const QList<QStringList>& records)
{
    QStringList headers;
    if (m_kind == Kind::Archive)
        headers = {text(kTime), text(kFrom), text(kTo), text(kMessage)};
    else
        headers = {text(kTimeToSend), text(kTo), text(kMessage)};
    m_list->setUpdatesEnabled(false);
    m_model->setRecords(headers, records, int(headers.size()) - 1);
    // Each column as wide as its widest text, or its header when that is wider.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_list->resizeColumnToContents(c);
    m_list->setUpdatesEnabled(true);
}

void CArchiveDlg::ShowDay(QDate day)
{
    if (m_kind != Kind::Archive || !m_core.IsDatabaseOpen() || !day.isValid())
        return;
    QList<QStringList> records;
    for (const ArchivedMessage& m : ArchiveStore::messagesOfDay(*m_core.database(), day))
        records.append(MessageListModel::archiveFields(m, false));
    showRecords(records);
    const QString title = text(kTitleDay);
    if (!title.isEmpty())
        setWindowTitle(title + QLocale().toString(day, QLocale::ShortFormat));
}

void CArchiveDlg::Search(const QString& wanted)
{
    if (m_kind != Kind::Archive || !m_core.IsDatabaseOpen() || wanted.isEmpty())
        return;
    if (m_search->text() != wanted)
        m_search->setText(wanted);
    // The first search of a large archive builds its index: that may take a moment.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ArchiveSearch::Result result = ArchiveSearch::search(*m_core.database(), wanted);
    QApplication::restoreOverrideCursor();
    QList<QStringList> records;
    for (const ArchivedMessage& m : result.messages)
        records.append(MessageListModel::archiveFields(m, true));
    showRecords(records);
    QString title = text(kTitleSearch) + QLatin1Char('"') + wanted + QLatin1Char('"');
    if (result.truncated)
        title += text(kOnlyNewest);
    setWindowTitle(title);
}

void CArchiveDlg::fillSuspended()
{
    if (!m_core.IsDatabaseOpen())
        return;
    m_waiting = SuspendedStore::suspendedMessages(*m_core.database());
    QList<QStringList> records;
    for (const SuspendedMessage& m : std::as_const(m_waiting))
        records.append(MessageListModel::suspendedFields(m));
    showRecords(records);
}

void CArchiveDlg::updateDeleteButton()
{
    m_delete->setEnabled(m_kind == Kind::Suspended && m_list->selectionModel()->hasSelection());
}

void CArchiveDlg::DeleteSelected()
{
    if (m_kind != Kind::Suspended || !m_core.IsDatabaseOpen())
        return;
    const int record = m_model->recordOfRow(m_list->currentIndex().row());
    if (record < 0 || record >= m_waiting.size() || !m_list->selectionModel()->hasSelection())
        return;
    const qint64 rowId = m_waiting[record].rowId;
    UserInterface* ui = m_core.userInterface();
    if (!ui)
        return;
    QPointer<CArchiveDlg> self(this);
    ui->ask(text(kDeleteQuestion), [self, rowId](bool yes) {
        if (!yes || !self)
            return;
        const bool deleted = SuspendedStore::deleteSuspended(*self->m_core.database(), rowId);
        if (!deleted)
            self->m_core.showMessage(kSentAlready, UserInterface::Icon::Information);
        // Either way it no longer waits: it leaves the list, the rest of the snapshot stays.
        for (qsizetype i = 0; i < self->m_waiting.size(); ++i) {
            if (self->m_waiting[i].rowId == rowId) {
                self->m_waiting.removeAt(i);
                break;
            }
        }
        QList<QStringList> records;
        for (const SuspendedMessage& m : std::as_const(self->m_waiting))
            records.append(MessageListModel::suspendedFields(m));
        self->showRecords(records);
    });
}

bool CArchiveDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Search(m_search->text());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CArchiveDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutControls();
}

void CArchiveDlg::layoutControls()
{
    if (!m_list || !m_date)
        return;
    const int w = width();
    const int h = height();
    // The column of controls is as wide as the date field needs (a long date format or a
    // large font), never narrower than the template's.
    const int sw = m_kind == Kind::Archive ? qMax(kSideWidth, m_date->sizeHint().width()) : kSideWidth;
    const int x = w - sw - 5;
    m_list->setGeometry(0, 0, qMax(0, w - sw - 7), h);
    if (m_kind == Kind::Suspended) {
        m_close->setGeometry(x, 5, sw, 50);
        m_delete->setGeometry(x, 60, sw, 30);
        return;
    }
    // The prompt's own height; what follows moves down when a longer text needs more lines.
    const int promptHeight = m_prompt->heightForWidth(sw);
    m_prompt->setGeometry(x, 5, sw, promptHeight);
    const int dateTop = qMax(33, 5 + promptHeight + 3);
    m_date->setGeometry(x, dateTop, sw, 22);
    m_showDay->setGeometry(w - sw + 35, dateTop + 27, sw - 40, 22);
    const int closeTop = qMax(110, dateTop + 77);
    m_close->setGeometry(x, closeTop, sw, 50);
    const int searchTop = closeTop + 60;
    const int searchPromptHeight = m_searchPrompt->heightForWidth(sw);
    m_searchPrompt->setGeometry(x, searchTop, sw, searchPromptHeight);
    m_search->setGeometry(x, searchTop + searchPromptHeight + 3, sw, 22);
    m_find->setGeometry(w - sw + 35, searchTop + searchPromptHeight + 30, sw - 40, 22);
}
