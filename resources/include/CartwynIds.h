// Dialog, control, menu and image numbers of Cartwyn.
#pragma once

namespace cid {
inline constexpr int IDD_TEST_DIALOG = 102;
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDR_MAINFRAME = 128;

// ---- Shopping program: pages, notes, about (cartwyn) ----
inline constexpr int IDS_ABOUTBOX = 101; // "关于 Test(&A)..."
inline constexpr int IDM_ABOUTBOX = 16;  // system-menu command of the about box

// Containers (tab pages hosted in tab control 3001, placeholder 1000)
inline constexpr int IDD_DLG_SHOP = 156;
inline constexpr int IDD_DLG_DIANPU = 164;
inline constexpr int IDD_DLG_SEARCH = 129;
inline constexpr int IDC_PLACEHOLDER = 1000;
inline constexpr int IDC_TABCTRL = 3001;

// Web pages and their browser control
inline constexpr int IDD_DLG_SHOP_MALL = 162;
inline constexpr int IDD_DLG_SHOP_TAOBAO = 163;
inline constexpr int IDD_DLG_SHOP_PAIHANGBANG = 169;
inline constexpr int IDD_DLG_DIANPU_FUSHI = 165;
inline constexpr int IDD_DLG_DIANPU_XIEBAO = 166;
inline constexpr int IDD_DLG_DIANPU_ZHUANGSHI = 167;
inline constexpr int IDD_DLG_DIANPU_SHENGHUO = 168;
inline constexpr int IDD_DLG_SEARCH_TMALL = 139;
inline constexpr int IDD_DLG_SEARCH_360BUY = 131;
inline constexpr int IDD_DLG_SEARCH_DANGDANG = 140;
inline constexpr int IDD_DLG_TUANGOU = 133;
inline constexpr int IDD_DLG_KUAIDI = 135;
inline constexpr int IDD_DLG_ZHIFU = 134;
inline constexpr int IDC_EXPLORER = 1002;

// Page control ids inside a container
inline constexpr int IDC_TAB_PAGE1 = 3010;
inline constexpr int IDC_TAB_PAGE2 = 3011;
inline constexpr int IDC_TAB_PAGE3 = 3012;
inline constexpr int IDC_TAB_PAGE4 = 3013;

// Notes page
inline constexpr int IDD_DLG_MEMO = 136;
inline constexpr int IDC_MEMO_LIST = 1004;
inline constexpr int IDC_MEMO_NEW = 1005;
inline constexpr int IDC_MEMO_CONTENT = 1006;
inline constexpr int IDC_MEMO_TITLE = 1007;
inline constexpr int IDC_MEMO_SAVE = 1008;
inline constexpr int IDC_MEMO_CLEAR = 1009;

// About page and about box
inline constexpr int IDD_DLG_ABOUT = 138;
inline constexpr int IDC_ABOUT_LINK = 1009;
inline constexpr int IDC_ABOUT_FOCUS = 1011;
inline constexpr int IDC_ABOUT_OK = 1; // IDOK

// Frame navigation (button ids 10..17) and caption buttons
inline constexpr int IDC_NAV_SHOP = 10;
inline constexpr int IDC_NAV_DIANPU = 11;
inline constexpr int IDC_NAV_TUANGOU = 12;
inline constexpr int IDC_NAV_SEARCH = 13;
inline constexpr int IDC_NAV_KUAIDI = 14;
inline constexpr int IDC_NAV_ZHIFU = 15;
inline constexpr int IDC_NAV_MEMO = 16;
inline constexpr int IDC_NAV_ABOUT = 17;

// Pictures (:/png/<n>.png)
inline constexpr int IDB_PNG_NAV_SHOP = 143;
inline constexpr int IDB_PNG_NAV_DIANPU = 144;
inline constexpr int IDB_PNG_NAV_TUANGOU = 145;
inline constexpr int IDB_PNG_NAV_SEARCH = 146;
inline constexpr int IDB_PNG_NAV_KUAIDI = 147;
inline constexpr int IDB_PNG_NAV_ZHIFU = 148;
inline constexpr int IDB_PNG_NAV_MEMO = 149;
inline constexpr int IDB_PNG_NAV_ABOUT = 157;
inline constexpr int IDB_PNG_CLOSE_NORMAL = 152;
inline constexpr int IDB_PNG_CLOSE_HOVER = 151;
inline constexpr int IDB_PNG_CLOSE_PRESSED = 150;
inline constexpr int IDB_PNG_MIN_NORMAL = 155;
inline constexpr int IDB_PNG_MIN_HOVER = 154;
inline constexpr int IDB_PNG_MIN_PRESSED = 153;
inline constexpr int IDB_PNG_MEMO_NEW = 138;
inline constexpr int IDB_PNG_MEMO_SAVE = 140;
inline constexpr int IDB_PNG_MEMO_CLEAR = 139;
// ---- end cartwyn ----
} // namespace cid
