#include "tfmuw.h"

TFMUW::TFMUW(Session& session, QWidget* parent) : TableWindow(session, TableId::MUW, parent) {
    setWindowTitle(QStringLiteral("Urządzenia wykonawcze"));
}
