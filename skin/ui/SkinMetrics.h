// The skin's measures, named once: the frames' sizes, where a page sits in
// its frame, the colours the pages and frames are painted in, the size of
// the picture buttons and the sizes of the skin's fonts. Every page, dialog
// and frame takes them from here:
//
//   setGeometry(skin::kPageRect);                    // a page of Kestrova's frame
//   pal.setColor(QPalette::Window, skin::kPageColour);
//   button->setGeometry(skin::ButtonRect(769, 1));   // a 63 x 24 picture button
//   label->setFont(SkinFont(skin::kTitleFontPixels));
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace skin {

// ---- frames and pages ------------------------------------------------------
// Kestrova's frame (its first and smallest size) and Cartwyn's.
inline constexpr QSize kFrameSize{920, 680};
inline constexpr QSize kCartwynFrameSize{850, 622};
// Where a page or tab container sits in the frame: below the navigation
// buttons (which end at 95), one pixel in from the left, right and bottom
// edges.
inline constexpr int kPageTop = 96;
constexpr QRect PageRectIn(QSize frame)
{
    return QRect(1, kPageTop, frame.width() - 2, frame.height() - kPageTop - 1);
}
inline constexpr QRect kPageRect = PageRectIn(kFrameSize);               // 1, 96, 918, 583
inline constexpr QRect kCartwynPageRect = PageRectIn(kCartwynFrameSize); // 1, 96, 848, 525
static_assert(kPageRect == QRect(1, 96, 918, 583));
static_assert(kCartwynPageRect == QRect(1, 96, 848, 525));

// ---- colours ---------------------------------------------------------------
// The pages, the dialogs, their labels and the selected tab.
inline constexpr QColor kPageColour{218, 225, 230};
// Kestrova's frame (its bottom band), and titles and the selected tab's text
// on the page colour.
inline constexpr QColor kFrameColour{0x10, 0x3C, 0x5D};
// The headings of the category lists and of Cartwyn's notes list; Cartwyn's
// frame and notes page are painted in it too.
inline constexpr QColor kListHeadingColour{0x69, 0xA1, 0xBF};
// The category lists beside the record grids (and Cartwyn's notes list).
inline constexpr QColor kListColour{76, 85, 89};

// A colour as a style sheet writes it: "rgb(218,225,230)".
inline QString CssRgb(const QColor &c)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// ---- buttons -----------------------------------------------------------------
// The picture buttons of the pages' top rows and of the dialogs (新增, 修改,
// 删除, 导出, 保存, 取消...).
inline constexpr QSize kButtonSize{63, 24};
constexpr QRect ButtonRect(int left, int top)
{
    return QRect(QPoint(left, top), kButtonSize);
}

// ---- fonts -----------------------------------------------------------------
// SkinFont's sizes: the frame's caption and the controls; the about page's
// title. SkinPointFont's size of the tabs.
inline constexpr int kFontPixels = 12;
inline constexpr int kTitleFontPixels = 16;
inline constexpr int kTabFontPoints = 10;

} // namespace skin
