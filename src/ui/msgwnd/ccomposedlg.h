// The compose window: one short message to a user, a group or everybody, at once or later,
// with the notification requests. Modeless; deletes itself when it closes.
#pragma once

#include <QDialog>
#include <memory>

#include "ui/msgwnd/composetarget.h"

class CAppCore;
class TreeSender;
class UserTreeModel;
namespace Ui {
class CComposeDlg;
}

class CComposeDlg : public QDialog
{
    Q_OBJECT
public:
    CComposeDlg(CAppCore& core, TreeSender& sender, UserTreeModel& tree, QWidget* parent = nullptr);
    ~CComposeDlg() override;

    // Copies the target to the controls and puts the focus into the text field.
    void fill(const ComposeTarget& target);
    const ComposeTarget& target() const { return m_target; }

    // Whether the mailslot length limit applies to this window now.
    bool isLengthLimited() const;

    // Send (Alt+S): validates, sends or stores, and closes; stays open when the text is too
    // long, a later time cannot be kept, or the message was neither sent nor kept.
    void send();
    // Asks the recipient for his info card (Alt+I); nothing for a group or everybody.
    void requestInfo();

private:
    void keepAfterFailedSend();
    void updateStatusLine();
    void updateLength();
    void clearPickers();

    CAppCore& m_core;
    TreeSender& m_sender;
    UserTreeModel& m_tree;
    std::unique_ptr<Ui::CComposeDlg> m_ui;
    ComposeTarget m_target;
};
