// What makes the skinned windows usable with a screen reader and the
// keyboard, for both programs:
//
//   QApplication app(argc, argv);
//   skin::InstallAccessibility();   // once, before the first window
//
// - The frame's painted buttons (eight navigation buttons, minimise, close)
//   become accessible push buttons of the frame, named by their labels, with
//   a press action; they are not widgets, so the frame's accessible object
//   lists them beside its child widgets.
// - Each time one of our windows is shown, every field without a name is
//   named after the label before it (left on its row, else just above) and
//   becomes that label's buddy, and the Tab chain is put in reading order:
//   top to bottom, left to right within a row. Qt's own dialogs (those with
//   a layout) keep their chains.
#pragma once

class QWidget;

namespace skin {

void InstallAccessibility();

// The two passes run when a window is shown; exposed for tests.
void NameFieldsByLabels(QWidget *window);
void OrderTabChain(QWidget *window);

// Gives the keyboard focus to the first control of `container` in reading
// order (a page just chosen with its key); false when it has none.
bool FocusFirstControl(QWidget *container);

} // namespace skin
