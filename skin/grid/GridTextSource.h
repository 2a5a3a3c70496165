// A grid's texts as a reader outside the grid sees them (the export), in
// the grid's own numbering: row 0 is the heading row, column 0 the
// row-number column. `text` reads a copy of the grid as it was when the
// source was made, and may be called from any thread.
#pragma once

#include <QString>

#include <functional>

struct GridTextSource
{
    int rows = 0;
    int columns = 0;
    std::function<QString(int row, int column)> text;
};
