// The web-sites grid: name, address (a link), remark; in the database's
// order. The address under the pointer is marked blue with the hand pointer;
// releasing the left button over it opens it in the user's browser. An
// address that begins with "-" is never handed over (the browser would take
// it as an option): a notice says so instead.
#pragma once

#include "organiser/ui/RecordGrid.h"

#include <functional>

class CUGWebsite : public RecordGrid
{
    Q_OBJECT
public:
    static constexpr int kLinkColumn = 2;

    explicit CUGWebsite(Database &database, QWidget *parent = nullptr);
    static GridLayoutSpec Layout();

    int MarkedLinkRow() const { return m_linkRow; }
    // Hands an address to the browser (OpenInBrowser; tests replace it).
    std::function<void(const QString &address)> openAddress;
    // Says why an address was not opened (the "提示" box; tests replace it).
    std::function<void(const QString &text)> notice;

protected:
    bool RunEditDialog(const QString &id) override;
    void OnButton(int row, int column, int number) override;
    void OnReloaded() override { m_linkRow = -1; }

private:
    void OnHover(int row, int column);
    void OnLeftClick(int row, int column, bool released);

    int m_linkRow = -1;
};
