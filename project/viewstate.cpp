/*
 * Each accessor reaches the table's field through a member pointer from Describe, so one body
 * serves every table.
 */
#include "viewstate.h"

#include "tabledescription.h"

int& ViewState::Filter(TableId table) {
    return this->*Describe(table).filterChoice;
}

int ViewState::Filter(TableId table) const {
    return this->*Describe(table).filterChoice;
}

int& ViewState::SortColumn(TableId table) {
    return this->*Describe(table).sortColumn;
}

int ViewState::SortColumn(TableId table) const {
    return this->*Describe(table).sortColumn;
}
