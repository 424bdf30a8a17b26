#pragma once

class QDateTimeEdit;

// Makes typing into a date or time picker fill its sections from the left, as the limit
// pickers do: typing that begins after the picker took the focus or was clicked starts in
// the first section, whichever section the click landed in; the picker then moves on by
// itself when a section is full, and the separator (":" or ".") moves on at once. Keys
// that move the cursor (Left, Right, Home, End) choose the section the typing goes into.
void TypeFromTheLeft(QDateTimeEdit* picker);
