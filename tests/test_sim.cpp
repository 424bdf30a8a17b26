#include <QTest>
class TestSim : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TestSim)
#include "test_sim.moc"
