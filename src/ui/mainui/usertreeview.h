// The main window's view of the user tree. It shows the model and forwards what the user does;
// the rules (who may be renamed, deleted, dragged where) are the model's.
#pragma once

#include <QPersistentModelIndex>
#include <QTreeView>
#include <functional>

class UserTreeDelegate;
class UserTreeModel;

class UserTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit UserTreeView(QWidget* parent = nullptr);

    void setUserTree(UserTreeModel* model);
    UserTreeModel* userTree() const { return m_model; }

    // The item the commands act on: the one under the last left click or right click, else
    // the selected one.
    QModelIndex commandItem() const;
    void setCommandItem(const QModelIndex& item);

    // Looks, from the appearance settings.
    void setBranchLines(bool on);         // dotted lines between items
    void setLinesAtRoot(bool on);         // lines and expand buttons for the root items
    void setSingleExpand(bool on);        // a click expands its item and folds the others
    void setHotTracking(bool on);         // the item under the mouse is underlined
    bool branchLines() const { return m_branchLines; }
    bool singleExpand() const { return m_singleExpand; }
    bool hotTracking() const;

    // Drops `dragged` on `hovered` by the model's rules: a refused drop beeps, a done one
    // opens the target group. Public so that tests can drop without a mouse.
    void dropItem(const QModelIndex& dragged, const QModelIndex& hovered);
    // What a refusal sounds like (tests count it).
    void setBeeper(std::function<void()> beep) { m_beep = std::move(beep); }

    // Whether a label is being edited.
    bool isEditing() const { return state() == EditingState; }

    // The item's full text when the view shows it cut short, else empty: its tooltip.
    QString cutText(const QModelIndex& item) const;

    // The item drawn as the drop target while something is dragged over it.
    QModelIndex dropHighlight() const { return m_dropHighlight; }

Q_SIGNALS:
    // Right click (or the menu key). `item` is invalid over empty space.
    void contextMenuRequested(const QModelIndex& item, const QPoint& globalPos);
    // Double click on a user item inside a group, or Enter on it.
    void userDoubleClicked(const QModelIndex& item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
    void onClicked(const QModelIndex& index);
    void onTransportError();
    void setDropHighlight(const QModelIndex& index);

    UserTreeModel* m_model = nullptr;
    UserTreeDelegate* m_delegate;
    QPersistentModelIndex m_commandItem;
    QPersistentModelIndex m_dragged;
    QPersistentModelIndex m_dropHighlight;
    std::function<void()> m_beep;
    bool m_branchLines = true;
    bool m_singleExpand = false;
};
