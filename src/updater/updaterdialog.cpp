// The update window and its message boxes.
#include "updater/updaterdialog.h"

#include <QFile>
#include <QMessageBox>
#include <QStyle>
#include <QTimer>

UpdaterDialog::UpdaterDialog(const UpdaterStrings& strings, UpdateRun* run, QWidget* parent)
    : QDialog(parent), m_strings(strings), m_run(run)
{
    m_ui.setupUi(this);
    setWindowTitle(m_strings.text(UpdaterStrings::Title));
    m_ui.stepSearch->setText(m_strings.text(UpdaterStrings::StepSearch));
    m_ui.stepShutDown->setText(m_strings.text(UpdaterStrings::StepShutDown));
    m_ui.stepCopy->setText(m_strings.text(UpdaterStrings::StepCopy));
    m_ui.cancelButton->setText(m_strings.text(UpdaterStrings::Cancel));
    const QIcon icon = style()->standardIcon(QStyle::SP_BrowserReload);
    setWindowIcon(icon);
    m_ui.picture->setPixmap(style()->standardIcon(QStyle::SP_ArrowDown).pixmap(32, 32));
    m_ui.progress->setRange(0, UpdateRun::kSteps);
    m_ui.progress->setValue(0);
    m_ui.versions->hide();
    setFixedSize(sizeHint());

    connect(m_ui.cancelButton, &QPushButton::clicked, this, &UpdaterDialog::reject);
    connect(m_run, &UpdateRun::stepFinished, this, &UpdaterDialog::onStepFinished);
    connect(m_run, &UpdateRun::progressed, this, &UpdaterDialog::onProgressed);
    connect(m_run, &UpdateRun::message, this, &UpdaterDialog::onMessage);
    connect(m_run, &UpdateRun::versionsFound, this, [this](const QString& from, const QString& to) {
        m_ui.versions->setText(m_strings.format(UpdaterStrings::Versions, {from, to}));
        m_ui.versions->show();
        setFixedSize(sizeHint());
    });
    connect(m_run, &UpdateRun::finished, this, [this] {
        m_working = false;
        done(QDialog::Accepted);
    });
    QTimer::singleShot(kCancelWindowMs, this, &UpdaterDialog::begin);
}

void UpdaterDialog::reject()
{
    if (m_working)
        return;
    QDialog::reject();
}

void UpdaterDialog::begin()
{
    if (!isVisible())
        return; // cancelled
    m_working = true;
    m_ui.cancelButton->setEnabled(false);
    m_run->start();
}

void UpdaterDialog::markDone(QWidget* label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
}

void UpdaterDialog::onStepFinished(int step)
{
    switch (step) {
    case 1:
        markDone(m_ui.stepSearch);
        m_ui.stepShutDown->setEnabled(true);
        break;
    case 2:
        markDone(m_ui.stepShutDown);
        m_ui.stepCopy->setEnabled(true);
        break;
    default:
        markDone(m_ui.stepCopy);
        break;
    }
}

void UpdaterDialog::onProgressed(int stepsDone)
{
    m_ui.progress->setValue(qBound(0, stepsDone, m_ui.progress->maximum()));
    // The work runs between the event loop's turns: the bar is drawn now, not at the end.
    m_ui.progress->repaint();
}

int UpdaterDialog::progressValue() const
{
    return m_ui.progress->value();
}

QString UpdaterDialog::versionsText() const
{
    return m_ui.versions->isVisibleTo(this) ? m_ui.versions->text() : QString();
}

void UpdaterDialog::onMessage(UpdaterStrings::Id id, const QStringList& args, UpdateRun::Severity severity)
{
    // Failures to copy belong to this window; the rest stand on their own.
    const bool owned = id == UpdaterStrings::CouldNotCopy || id == UpdaterStrings::CouldNotRename;
    report(m_strings.format(id, args), severity, owned ? this : nullptr);
}

void UpdaterDialog::report(const QString& text, UpdateRun::Severity severity, QWidget* owner)
{
    const QString boxLog = qEnvironmentVariable("QUILLMERE_TEST") == QLatin1String("1")
                               ? qEnvironmentVariable("QUILLMERE_TEST_BOXLOG")
                               : QString();
    if (!boxLog.isEmpty()) {
        const char* kind = severity == UpdateRun::Severity::Information   ? "information"
                           : severity == UpdateRun::Severity::Exclamation ? "exclamation"
                                                                          : "error";
        QString line = QStringLiteral("qmupdate ") + QLatin1String(kind) + QStringLiteral(": ") + text;
        line.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        QFile log(boxLog);
        if (log.open(QIODevice::WriteOnly | QIODevice::Append))
            log.write((line + QLatin1Char('\n')).toUtf8());
        return;
    }
    const QMessageBox::Icon icon = severity == UpdateRun::Severity::Information   ? QMessageBox::Information
                                   : severity == UpdateRun::Severity::Exclamation ? QMessageBox::Warning
                                                                                  : QMessageBox::Critical;
    QMessageBox box(icon, QStringLiteral("Quillmere"), text, QMessageBox::Ok, owner);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}
