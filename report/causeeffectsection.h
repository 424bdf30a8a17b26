#pragma once

#include <QString>

#include <vector>

#include <QFontMetricsF>

class QPaintDevice;
class Project;
struct CauseEffectMatrix;

// The cause-and-effect matrix in the documents: the devices in groups of columns as many as
// fit beside the row heads, one table per group, so that a page never cuts a name; each
// table repeats its heads and the devices' conditions on every page it runs over, and every
// row carries its head.

// The devices (indexes of the matrix's columns) in groups that fit `width` beside the row
// heads, measured with `metrics` in the same units; every group holds at least one.
std::vector<std::vector<int>> MatrixColumnGroups(const CauseEffectMatrix& matrix,
                                                 const QFontMetricsF& metrics, double width);

// The section as HTML: its heading, the legend and the tables, for a page body `width` wide
// (in the units of `metrics`, which measures the matrix's text).
QString CauseEffectSection(const Project& project, const QFontMetricsF& metrics, double width);

// The point size of the matrix's text.
constexpr double kMatrixPoints = 7.0;

// The matrix's text measured on the device a document prints on (none: the screen), and
// the width of a page's body there (none: an A4 page's, 180 mm, on the screen).
QFontMetricsF MatrixMetrics(QPaintDevice* device);
double MatrixWidth(QPaintDevice* device);
