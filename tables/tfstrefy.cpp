#include "tfstrefy.h"

TFStrefy::TFStrefy(Session& session, QWidget* parent)
    : TableWindow(session, TableId::Strefy, parent) {
    setWindowTitle(QStringLiteral("Strefy"));
}
