// The zoom of Cartwyn's pages: the steps Ctrl++ and Ctrl+- go through (the
// ones every browser offers) and each page's zoom, kept in a small settings
// file so that it survives a restart.
#pragma once

#include <QString>

namespace cartwyn {

// The next zoom factor from current: one step up (direction > 0) or down
// (direction < 0); a factor between two steps goes to the nearer one in
// that direction. Stays within 25 % and 500 %.
double NextZoomStep(double current, int direction);

class PageZoomStore
{
public:
    // iniPath: the file that holds the zooms; made on the first change.
    explicit PageZoomStore(QString iniPath);

    // The zoom kept for a page (by its address path); 1.0 when none is kept
    // or the file holds something unusable.
    double Zoom(const QString &page) const;
    // Keeps the zoom; 1.0 forgets the page. False when it could not be
    // written.
    [[nodiscard]] bool SetZoom(const QString &page, double factor) const;

private:
    QString m_iniPath;
};

} // namespace cartwyn
