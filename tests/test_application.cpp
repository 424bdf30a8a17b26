#include "application.h"
#include "modaldriver.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <stdexcept>

// An exception that escapes an event handler is shown in an error box, and the program
// goes on: later events are still delivered.
class TestApplication : public QObject {
    Q_OBJECT

  private slots:
    void exceptionShownAndLoopGoesOn_data() {
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QString>("message");
        QTest::newRow("std::exception") << true << "Plik jest uszkodzony: wiersz 12";
        QTest::newRow("anything else") << false << "Nieznany błąd.";
    }
    void exceptionShownAndLoopGoesOn() {
        QFETCH(bool, standard);
        QFETCH(QString, message);
        QStringList boxes;
        ModalDriver driver([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                return false;
            }
            boxes << box->windowTitle() + QLatin1Char('|') + box->text() +
                         (box->icon() == QMessageBox::Critical ? "|error" : "|?");
            return ClickButton(box, box->buttons().value(0)->text().remove(QLatin1Char('&')));
        });
        QTimer::singleShot(0, this, [standard, message] {
            if (standard) {
                throw std::runtime_error(message.toStdString());
            }
            throw 42;
        });
        bool later = false;
        QTimer::singleShot(50, this, [&] { later = true; });
        QTRY_VERIFY(later);
        QTRY_COMPARE(boxes,
                     QStringList{QStringLiteral("KVN80|") + message + QStringLiteral("|error")});
    }
};

int main(int argc, char** argv) {
    Kvn80Application app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_application.moc"
