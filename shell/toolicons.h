// The small pictures of the tool buttons and menus, drawn by the program.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// A rounded square of the colour with one or two letters on it.
QIcon letterIcon(const QString& letters, const QColor& colour);
// The picture of a special keyword in its menus.
QIcon specialKeywordIcon();
