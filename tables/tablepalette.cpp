/*
 * Returns one of two fixed palettes; each is built once on first use and then kept, so callers may
 * hold on to the reference.
 */
#include "tablepalette.h"

const TablePalette& TablePalette::For(bool colourDisplay) {
    static const TablePalette soft{
        QColor(131, 165, 210), QColor(0, 0, 0),      QColor(236, 234, 230), QColor(120, 121, 154),
        QColor(133, 223, 161), QColor(229, 107, 79), QColor(255, 214, 153)};
    static const TablePalette plain{
        QColor(0, 0, 255), QColor(255, 255, 255), QColor(128, 128, 128), QColor(0, 0, 128),
        QColor(0, 128, 0), QColor(255, 0, 0),     QColor(255, 255, 0)};
    return colourDisplay ? soft : plain;
}
