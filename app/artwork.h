#pragma once
// The program's own picture, drawn rather than shipped.
#include <QPixmap>
#include <QSize>

QPixmap quorvel_picture(const QSize &size);
