#pragma once

#include <QString>

class QWidget;
class SettingsFile;

// A window's position, size and state ("Left", "Top", "Width", "Height", "State": 0 normal,
// 1 minimised, 2 maximised) in a section of the settings file. Works for the main window
// and for a window inside a multi-document area (its QMdiSubWindow).
namespace WindowPlacement {

void Save(SettingsFile& settings, const QString& section, const QWidget* window);
// Applies what the section holds; a missing or unusable entry leaves the window as it is.
void Apply(const SettingsFile& settings, const QString& section, QWidget* window);

} // namespace WindowPlacement
