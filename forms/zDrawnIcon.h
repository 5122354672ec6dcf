#pragma once

#include <QIcon>

#include <functional>
#include <initializer_list>

class QPainter;

// An icon of the program's own drawing: `paint` draws on a 16 x 16 grid (with
// antialiasing), rendered at each of the sizes so that it stays sharp on a
// screen of twice the density.
QIcon RenderIcon(const std::function<void(QPainter&)>& paint, std::initializer_list<int> sizes = {16, 24, 32, 48});
