#pragma once

#include <QRect>
#include <QString>

class QWidget;
class SettingsFile;

// A window's position, size and state ("Left", "Top", "Width", "Height", "State": 0 normal,
// 1 minimised, 2 maximised) in a section of the settings file. Works for the main window
// and for a window inside a multi-document area (its QMdiSubWindow).
namespace WindowPlacement {

void Save(SettingsFile& settings, const QString& section, const QWidget* window);
// Applies what the section holds; a missing or unusable entry leaves the window as it is.
// A saved size is held to the available screen, and a main window's place to a screen,
// before it is used: a file carried over from another screen, or edited by hand, never
// makes a window larger than what shows it.
void Apply(const SettingsFile& settings, const QString& section, QWidget* window);

// The rectangle moved, and shrunk where it is larger, so that it lies inside bounds.
QRect FitInto(const QRect& rect, const QRect& bounds);
// Brings a window that is not minimised wholly into view: a child window into its
// parent's area (the main window's area for a table window), a main window onto the
// screen it is on. False when the parent has no size yet, so nothing could be done.
bool KeepInView(QWidget* window);

} // namespace WindowPlacement
