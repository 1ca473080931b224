#pragma once

class QTableView;

namespace zak {

// The grids are narrow: their cells keep `margin` pixels (0 or 1) beside the text
// instead of the style's wider margins, and a text too long for its cell is cut at the edge, never
// shortened with an ellipsis; a character that would break the line is drawn as a blank.
void useNarrowCells(QTableView* t, int margin);

}  // namespace zak
