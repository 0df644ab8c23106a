#include "TestSupport.h"

class TestSandbox : public QObject {
    Q_OBJECT
private slots:
    void homeIsSandboxed()
    {
        QVERIFY(!GwTest::sandboxHome().isEmpty());
        QCOMPARE(QDir::homePath(), GwTest::sandboxHome());
    }
};

GW_TEST_MAIN(TestSandbox)
#include "tst_smoke.moc"
