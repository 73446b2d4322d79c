#pragma once

#include <functional>

#include <QIcon>
#include <QString>

namespace ui {

//! An icon read from \a file (a picture of the program's resources) the first time it is painted or
//! measured. Windows build many buttons and pages that are not on screen yet, and parsing every SVG up
//! front was a good part of building them.
QIcon lazyIcon(const QString& file);

//! The same for an icon that \a load makes (a style's standard icon).
QIcon lazyIcon(std::function<QIcon()> load);

} // namespace ui
