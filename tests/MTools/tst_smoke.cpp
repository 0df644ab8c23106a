/*
 * Checks that tests run with a home folder of their own and that nothing of it remains afterwards,
 * by starting this program again as a child in an empty temporary folder.
 */
#include "TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>

class TestSandbox : public QObject {
    Q_OBJECT
private slots:
    void homeIsSandboxed()
    {
        QVERIFY(!GwTest::sandboxHome().isEmpty());
        QCOMPARE(QDir::homePath(), GwTest::sandboxHome());
    }

    // Every test program makes a sandbox in the temporary folder; none may
    // stay behind when the program ends.
    void sandboxIsRemovedWhenTheProgramEnds()
    {
        QTemporaryDir temporary;
        QVERIFY(temporary.isValid());
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        child.setProcessEnvironment(environment);
        // Naming the one slot keeps the child from running this test too and starting children
        // without end.
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("homeIsSandboxed") });
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
};

GW_TEST_MAIN(TestSandbox)
#include "tst_smoke.moc"
