// The message viewers: the archive of one day (today's at first, any day picked in the date
// field) with a search across all days, or, built as the suspended-messages viewer, the
// messages waiting to be sent, where a selected one can be deleted. Both are read-only
// snapshots: they do not follow the database while open.
#pragma once

#include <QDate>
#include <QDialog>
#include <QList>

#include "core/store/suspendedstore.h"

class ArchiveIndexer;
class CAppCore;
class MessageListModel;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

class CArchiveDlg : public QDialog
{
    Q_OBJECT
public:
    enum class Kind { Archive, Suspended };

    // Control ids of the window, kept as object names.
    static constexpr const char* ListName = "list1012";
    static constexpr const char* DateName = "date1013";
    static constexpr const char* PromptName = "prompt1015";
    static constexpr const char* ShowDayName = "ok1014";
    static constexpr const char* CloseName = "close1";
    static constexpr const char* SearchPromptName = "searchPrompt";
    static constexpr const char* SearchName = "search";
    static constexpr const char* FindName = "find";
    static constexpr const char* DeleteName = "delete";

    // A top-level window (no owner) that deletes itself when closed; filled at once (today's
    // archive, or every waiting message).
    CArchiveDlg(CAppCore& core, Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    MessageListModel& model() const { return *m_model; }
    QTreeView* list() const { return m_list; }

    // The archive of one day, as the OK button shows the picked one.
    void ShowDay(QDate day);
    // The messages containing the text, across all days (the Find button).
    void Search(const QString& text);
    // The waiting message of the selected row, after the user confirmed (the Delete button).
    void DeleteSelected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fillSuspended();
    void showRecords(const QList<QStringList>& records);
    void layoutControls();
    void updateDeleteButton();
    QString text(int id) const;

    CAppCore& m_core;
    const Kind m_kind;
    MessageListModel* m_model = nullptr;
    QTreeView* m_list = nullptr;
    QLabel* m_prompt = nullptr;
    QDateEdit* m_date = nullptr;
    QPushButton* m_showDay = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_searchPrompt = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_find = nullptr;
    QPushButton* m_delete = nullptr;
    // Brings the search index up to date while the archive viewer is open.
    ArchiveIndexer* m_indexer = nullptr;
    // The suspended viewer's snapshot, one entry per record of the list.
    QList<SuspendedMessage> m_waiting;
};
