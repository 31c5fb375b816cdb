// The update program's one window: three steps that turn blue when done, a progress bar, and
// Cancel for the first second, before anything has changed.
//
// Test hook (needs QUILLMERE_TEST=1): when QUILLMERE_TEST_BOXLOG names a file, every message
// box becomes one line appended to it ("qmupdate <kind>: <text>", line breaks written as \n)
// instead of a box on the screen, so that a test can run the update without a person.
#pragma once

#include <QDialog>

#include "updater/updaterstrings.h"
#include "updater/updaterun.h"
#include "ui_updaterdialog.h"

class UpdaterDialog : public QDialog
{
    Q_OBJECT
public:
    // How long the user may still cancel before the work begins.
    static constexpr int kCancelWindowMs = 1000;

    UpdaterDialog(const UpdaterStrings& strings, UpdateRun* run, QWidget* parent = nullptr);

    // A message box of the update program (or its line in the test hook's log); `owner` may be
    // null.
    static void report(const QString& text, UpdateRun::Severity severity, QWidget* owner);

    int progressValue() const;
    QString versionsText() const;

protected:
    // Cancel and the close box end the program only while nothing has been done yet.
    void reject() override;

private:
    void begin();
    void onStepFinished(int step);
    void onProgressed(int stepsDone);
    void onMessage(UpdaterStrings::Id id, const QStringList& args, UpdateRun::Severity severity);
    void markDone(QWidget* label);

    Ui::UpdaterDialog m_ui;
    const UpdaterStrings& m_strings;
    UpdateRun* m_run;
    bool m_working = false;
};
