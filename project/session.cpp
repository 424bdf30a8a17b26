/*
 * Default answers of the session's user interface, the texts of its numbered connection errors,
 * and the reporting of an error through its dialog.
 */
#include "session.h"

SessionUi::~SessionUi() = default;

// By default a send goes ahead even with findings.
bool SessionUi::ConfirmSendWithFindings(const PlanCheck&, const std::vector<int>&) {
    return true;
}

// By default the rest is not offered for sending.
bool SessionUi::OfferSendRest(int, int, const QString&) {
    return false;
}

// Kinds 1 to 4 each have a message; any other kind gives an empty text.
QString ErrorMessage(int errorKind) {
    switch (errorKind) {
    case 1:
        return QStringLiteral("Wystąpił bład podczas próby połączna z portem szeregowym. \n"
                              "Sprawdź w opcjach programu ustawienia portu szeregowego oraz czy z "
                              "portu tego nie korzysta inny program.");
    case 2:
        return QStringLiteral("Wystąpił bład podczas próby połączna z centralą. \n"
                              "Sprawdź czy wszystkie kable są dobrze połączone.");
    case 3:
        return QStringLiteral("Wystąpił bład podczas próby połączna z centralą.");
    case 4:
        return QStringLiteral("Wystąpił bład podczas próby załadowania pliku. \n"
                              "Zostanie stworzony nowy pusty projekt.");
    }
    return {};
}

void Session::ReportError(int errorKind, const QString& detail) {
    ErrorKind = errorKind;
    ErrorDetail = detail;
    if (ui) {
        ui->ShowErrorDialog();
    }
    // The detail is kept only while the dialog is shown; ErrorKind stays set after it.
    ErrorDetail.clear();
}
