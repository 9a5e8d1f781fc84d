// Start-up services of the window: Qt's own dialogs in Japanese.
#include "ui/common/startup.hpp"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QtTest>

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void standardButtonsSpeakJapanese() {
        QDialogButtonBox english(QDialogButtonBox::Cancel);
        QCOMPARE(english.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));

        QVERIFY(vantrel::ui::install_translations());
        QDialogButtonBox japanese(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
        QVERIFY2(japanese.button(QDialogButtonBox::Cancel)
                     ->text()
                     .startsWith(QStringLiteral("キャンセル")),
                 qPrintable(japanese.button(QDialogButtonBox::Cancel)->text()));
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
