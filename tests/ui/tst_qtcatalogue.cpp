// Qt's own texts in the module's language: every shipped module brings the standard dialog
// buttons into its language with the system's Qt catalogue, and English takes them back.
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "core/app/appcore.h"
#include "ui/app/qtcatalogue.h"

namespace {

const QList<QDialogButtonBox::StandardButton> kButtons = {
    QDialogButtonBox::Cancel, QDialogButtonBox::Yes, QDialogButtonBox::No, QDialogButtonBox::Close};

QStringList buttonTexts()
{
    QDialogButtonBox box;
    QStringList texts;
    for (QDialogButtonBox::StandardButton b : kButtons)
        texts << box.addButton(b)->text().remove(QLatin1Char('&'));
    return texts;
}

} // namespace

class TestQtCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shippedModules_data();
    void shippedModules();
};

void TestQtCatalogue::shippedModules_data()
{
    QTest::addColumn<QString>("module");
    const QStringList shipped =
        QDir(QStringLiteral(QM_SOURCE_DIR "/translations")).entryList({QStringLiteral("Lang*.ts")});
    QVERIFY(!shipped.isEmpty());
    for (const QString& ts : shipped) {
        const QString qm = QFileInfo(ts).completeBaseName() + QStringLiteral(".qm");
        QTest::newRow(qPrintable(qm)) << qm;
    }
}

void TestQtCatalogue::shippedModules()
{
    QFETCH(QString, module);
    QTemporaryDir dir;
    QVERIFY(QFile::copy(QStringLiteral(QM_TEST_LANG_DIR "/") + module, dir.filePath(module)));
    CAppCore core{CAppCore::Options{dir.path(), QStringLiteral("SELF"), QStringLiteral("me"), {}}};
    core.LoadSettings();
    QtCatalogue catalogue(core);
    const QStringList english = buttonTexts();
    QCOMPARE(english, (QStringList{"Cancel", "Yes", "No", "Close"}));

    QVERIFY(core.SetLanguage(module));
    QVERIFY2(!core.LanguageCode().isEmpty(), "the module names its language");
    QVERIFY2(!catalogue.installedLanguage().isEmpty(),
             qPrintable(QStringLiteral("no Qt catalogue for %1 in %2")
                            .arg(core.LanguageCode(), QtCatalogue::directory())));
    const QStringList translated = buttonTexts();
    for (int i = 0; i < english.size(); ++i)
        QVERIFY2(translated.at(i) != english.at(i),
                 qPrintable(module + QStringLiteral(": ") + english.at(i)));

    QVERIFY(core.SetLanguage(QString()));
    QCOMPARE(catalogue.installedLanguage(), QString());
    QCOMPARE(buttonTexts(), english);
}

QTEST_MAIN(TestQtCatalogue)
#include "tst_qtcatalogue.moc"
