// Mouse, drag and drop and painting of the user tree.
#include "ui/mainui/usertreeview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QToolTip>

#include "core/mainui/usertreemodel.h"
#include "ui/mainui/usertreedelegate.h"

namespace {
// Items are dragged only inside the tree; the data says nothing, the view remembers what.
const QString kDragFormat = QStringLiteral("application/x-quillmere-tree-item");
// The drag image hangs this far right of and below the mouse pointer.
const QPoint kDragHotSpot(-12, -12);

int depthOf(QModelIndex index)
{
    int depth = 0;
    while ((index = index.parent()).isValid())
        ++depth;
    return depth;
}

bool hasNextSibling(const QModelIndex& index)
{
    return index.row() + 1 < index.model()->rowCount(index.parent());
}
} // namespace

UserTreeView::UserTreeView(QWidget* parent) : QTreeView(parent), m_delegate(new UserTreeDelegate(this))
{
    setHeaderHidden(true);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setIconSize(QSize(16, 16));
    setUniformRowHeights(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
    setAutoExpandDelay(700);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    m_beep = [] { QApplication::beep(); };
    connect(this, &QAbstractItemView::clicked, this, &UserTreeView::onClicked);
}

void UserTreeView::setUserTree(UserTreeModel* model)
{
    m_model = model;
    setModel(model);
    connect(model, &UserTreeModel::transportErrorShown, this, &UserTreeView::onTransportError);
    if (model->isTransportError())
        onTransportError();
}

QModelIndex UserTreeView::commandItem() const
{
    if (m_commandItem.isValid())
        return m_commandItem;
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

void UserTreeView::setCommandItem(const QModelIndex& item)
{
    m_commandItem = item;
}

void UserTreeView::setBranchLines(bool on)
{
    m_branchLines = on;
    viewport()->update();
}

void UserTreeView::setLinesAtRoot(bool on)
{
    setRootIsDecorated(on);
}

void UserTreeView::setSingleExpand(bool on)
{
    m_singleExpand = on;
}

void UserTreeView::setHotTracking(bool on)
{
    m_delegate->setHotTracking(on);
    viewport()->update();
}

bool UserTreeView::hotTracking() const
{
    return m_delegate->hotTracking();
}

void UserTreeView::onTransportError()
{
    // Three plain lines and nothing to click on until the program ends.
    setBranchLines(false);
    setLinesAtRoot(false);
    setHotTracking(false);
    setEnabled(false);
}

void UserTreeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_commandItem = indexAt(event->position().toPoint());
    QTreeView::mousePressEvent(event);
}

void UserTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex item = indexAt(event->position().toPoint());
    if (m_model && event->button() == Qt::LeftButton && m_model->isUser(item) && item.parent().isValid()) {
        m_commandItem = item;
        Q_EMIT userDoubleClicked(item);
        event->accept();
        return;
    }
    // Groups open and close.
    QTreeView::mouseDoubleClickEvent(event);
}

void UserTreeView::keyPressEvent(QKeyEvent* event)
{
    // Enter does on the current item what a double click does: writes to a user (or shows his
    // waiting message), opens or closes a group. While a name is typed it ends the editing.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QModelIndex item = currentIndex();
    if (enter && !isEditing() && m_model && item.isValid() && event->modifiers() == Qt::NoModifier) {
        if (m_model->isUser(item) && item.parent().isValid()) {
            m_commandItem = item;
            Q_EMIT userDoubleClicked(item);
        } else if (m_model->isGroup(item)) {
            setExpanded(item, !isExpanded(item));
        }
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

QString UserTreeView::cutText(const QModelIndex& item) const
{
    const QRect shown = item.isValid() ? visualRect(item) : QRect();
    if (!shown.isValid())
        return QString(); // not on the screen: nothing to tell
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = shown;
    const int needed = itemDelegate(item)->sizeHint(option, item).width();
    const int room = qMin(shown.right(), viewport()->width() - 1) - shown.left() + 1;
    return needed > room ? item.data(Qt::DisplayRole).toString() : QString();
}

bool UserTreeView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex item = indexAt(help->pos());
        const QString text = cutText(item);
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(item));
        return true;
    }
    return QTreeView::viewportEvent(event);
}

void UserTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint pos = event->pos();
    QPoint global = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // The menu key: the menu belongs to the current item and opens beside it.
        const QRect r = visualRect(currentIndex());
        pos = r.isValid() ? r.center() : QPoint(0, 0);
        global = viewport()->mapToGlobal(pos);
    }
    const QModelIndex item = indexAt(pos);
    m_commandItem = item;
    if (item.isValid())
        setCurrentIndex(item);
    Q_EMIT contextMenuRequested(item, global);
    event->accept();
}

void UserTreeView::onClicked(const QModelIndex& index)
{
    if (!m_singleExpand || !index.isValid())
        return;
    // Only the branch leading to the clicked item stays open; the clicked item opens, or
    // closes when it was open.
    for (QModelIndex on = index; on.isValid(); on = on.parent()) {
        const QModelIndex parent = on.parent();
        for (int r = 0; r < model()->rowCount(parent); ++r)
            if (r != on.row())
                collapse(model()->index(r, 0, parent));
    }
    if (model()->hasChildren(index))
        setExpanded(index, !isExpanded(index));
}

// ---- drag and drop ----------------------------------------------------------------------------

void UserTreeView::startDrag(Qt::DropActions)
{
    const QModelIndex item = m_commandItem.isValid() ? QModelIndex(m_commandItem) : currentIndex();
    if (!m_model || !m_model->canDrag(item))
        return;
    m_dragged = item;

    // The drag image: the item's picture and text as the tree shows them.
    QRect r = visualRect(item);
    const int textWidth = fontMetrics().horizontalAdvance(item.data(Qt::DisplayRole).toString());
    r.setWidth(std::min(r.width(), iconSize().width() + textWidth + 12));
    auto* mime = new QMimeData;
    mime->setData(kDragFormat, QByteArray());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(viewport()->grab(r));
    drag->setHotSpot(kDragHotSpot);
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    m_dragged = QPersistentModelIndex();
    setDropHighlight(QModelIndex());
}

void UserTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this && event->mimeData()->hasFormat(kDragFormat)) {
        setState(DraggingState);
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void UserTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() != this || !event->mimeData()->hasFormat(kDragFormat)) {
        event->ignore();
        return;
    }
    // The base class scrolls near the edges and opens a group held under the pointer; whether
    // the drop is allowed is decided by the tree's rules at the drop.
    QTreeView::dragMoveEvent(event);
    setDropHighlight(indexAt(event->position().toPoint()));
    event->accept();
}

void UserTreeView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropHighlight(QModelIndex());
    QTreeView::dragLeaveEvent(event);
}

void UserTreeView::dropEvent(QDropEvent* event)
{
    setDropHighlight(QModelIndex());
    setState(NoState);
    stopAutoScroll();
    if (event->source() != this || !event->mimeData()->hasFormat(kDragFormat)) {
        event->ignore();
        return;
    }
    dropItem(m_dragged, indexAt(event->position().toPoint()));
    // The tree has already done what the drop means; the drag's source removes nothing.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void UserTreeView::dropItem(const QModelIndex& dragged, const QModelIndex& hovered)
{
    // The dragged item may have gone while it was dragged (its user left the network).
    if (!m_model || !dragged.isValid())
        return;
    QModelIndex expandIt;
    switch (m_model->drop(dragged, hovered, &expandIt)) {
    case UserTreeModel::DropResult::Refused:
        m_beep();
        break;
    case UserTreeModel::DropResult::Done:
        if (expandIt.isValid())
            expand(expandIt);
        break;
    case UserTreeModel::DropResult::Ignored:
        break;
    }
}

void UserTreeView::setDropHighlight(const QModelIndex& index)
{
    if (QModelIndex(m_dropHighlight) == index)
        return;
    m_dropHighlight = index;
    viewport()->update();
}

// ---- painting ---------------------------------------------------------------------------------

void UserTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!m_dropHighlight.isValid() || QModelIndex(m_dropHighlight) != index) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    // The drop target looks selected while something hangs over it.
    QStyleOptionViewItem opt = option;
    opt.state |= QStyle::State_Selected;
    QTreeView::drawRow(painter, opt, index);
}

void UserTreeView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    if (m_branchLines && isEnabled()) {
        const int indent = indentation();
        const int depth = depthOf(index);
        const int cells = depth + (rootIsDecorated() ? 1 : 0);
        painter->save();
        QPen pen(palette().color(QPalette::Mid), 1, Qt::DotLine);
        painter->setPen(pen);
        const int midY = rect.center().y();
        // The item's own cell: a line from above (from the middle for the very first item),
        // across to the item, and on down when a sibling follows.
        if (cells > 0) {
            const int left = rect.right() + 1 - indent;
            const int midX = left + indent / 2;
            const int top = (depth == 0 && index.row() == 0) ? midY : rect.top();
            const int bottom = hasNextSibling(index) ? rect.bottom() : midY;
            painter->drawLine(midX, top, midX, bottom);
            painter->drawLine(midX, midY, left + indent - 2, midY);
        }
        // Cells of the ancestors: a line passes through where an ancestor has a sibling below.
        int k = 1;
        for (QModelIndex up = index.parent(); up.isValid() && k < cells; up = up.parent(), ++k) {
            if (!hasNextSibling(up))
                continue;
            const int midX = rect.right() + 1 - indent * (k + 1) + indent / 2;
            painter->drawLine(midX, rect.top(), midX, rect.bottom());
        }
        painter->restore();
    }
    QTreeView::drawBranches(painter, rect, index);
}
