#pragma once

#include <QIcon>

// The program's icon, drawn rather than shipped as an image file.
QIcon quarvoIcon();
