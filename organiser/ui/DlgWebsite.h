// The web-sites page (dialog 3145, tab "自定义网址"): categories, search,
// import from Internet shortcuts, the sites grid, and the search bar that is
// built hidden but keeps its engine settings in config.ini.
#pragma once

#include "organiser/logic/SearchSettings.h"
#include "organiser/ui/RecordPage.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class CUGWebsite;

class CDlgWebsite : public RecordPage
{
    Q_OBJECT
public:
    explicit CDlgWebsite(Database &database, QWidget *parent = nullptr);
    CUGWebsite *WebsiteGrid() const;

    // Button 1001: the import dialog, then a reload on saved.
    void OnImport();
    // Check boxes 1053-1056: write the clicked engine's setting.
    void OnEngineClicked(SearchEngine engine);
    // Button 1063: open each checked engine's search, Google first.
    void OnSearch();
    QCheckBox *EngineBox(SearchEngine engine) const;

    // How a search address reaches the browser (tests replace it).
    std::function<void(const QString &)> openAddress;

protected:
    bool RunAddDialog() override;

private:
    QLineEdit *m_searchText = nullptr;
    QCheckBox *m_engines[4] = {};
};
