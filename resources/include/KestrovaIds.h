// Dialog, control, menu and image numbers of Kestrova. Every numbered widget
// carries its number as its object name, so tests and screenshots find it.
#pragma once

namespace kid {
// Frame and pages
inline constexpr int IDD_KESTROVA_DIALOG = 102;
inline constexpr int IDD_DLG_MEMO = 136;
inline constexpr int IDD_DLG_ADDRESSBOOK = 137;
inline constexpr int IDD_DLG_JIZHANG = 3156;
inline constexpr int IDD_DLG_WEB = 3157;
inline constexpr int IDD_DLG_TOOL = 3158;
inline constexpr int IDD_DLG_SET = 153;
inline constexpr int IDD_DLG_ABOUT = 3139;
inline constexpr int IDD_DLG_ZIJINLIUSHUI = 317;
inline constexpr int IDD_DLG_PROJECT = 319;
inline constexpr int IDD_DLG_DESKTOP = 3142;
inline constexpr int IDD_DLG_KEYBOARD = 3159;
inline constexpr int IDD_DLG_NAVIGATION = 3160;
inline constexpr int IDD_DLG_WEBSITE = 3145;
inline constexpr int IDD_DLG_TONGJITU = 3161;

// Icons and menus
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDR_MENU_TRAY = 166;

// Settings page (153): backup, restore, start at login
inline constexpr int IDC_SET_CHECK_AUTOSTART = 1024;
inline constexpr int IDC_SET_STATIC_BACKUP_PATH = 1075;
inline constexpr int IDC_SET_EDIT_BACKUP_FOLDER = 1067;
inline constexpr int IDC_SET_BUTTON_BACKUP = 1001;
inline constexpr int IDC_SET_STATIC_BACKUP_TIP = 1076;
inline constexpr int IDC_SET_STATIC_RESTORE_FILE = 1077;
inline constexpr int IDC_SET_EDIT_RESTORE_FILE = 1068;
inline constexpr int IDC_SET_BUTTON_RESTORE = 1005;
inline constexpr int IDC_SET_STATIC_RESTORE_WARN = 1078;
inline constexpr int IDB_PNG_SET_BACKUP = 232;
inline constexpr int IDB_PNG_SET_RESTORE = 233;
inline constexpr int IDB_PNG_SET_FILE = 155;
inline constexpr int IDB_PNG_SET_FOLDER = 156;
} // namespace kid

// Skin: pictures (PNG resources, :/png/<n>.png) and frame/container numbers
namespace kid {
inline constexpr int IDB_PNG_NAV_MEMO = 207;        // 记事
inline constexpr int IDB_PNG_NAV_ADDRESSBOOK = 208; // 人脉
inline constexpr int IDB_PNG_NAV_JIZHANG = 209;     // 记账
inline constexpr int IDB_PNG_NAV_SHOP = 210;        // 购物
inline constexpr int IDB_PNG_NAV_WEB = 211;         // 网址
inline constexpr int IDB_PNG_NAV_TOOL = 212;        // 工具
inline constexpr int IDB_PNG_NAV_SET = 213;         // 设置
inline constexpr int IDB_PNG_NAV_ABOUT = 214;       // 关于
inline constexpr int IDB_PNG_CLOSE = 217;           // normal; hover 216, pressed 215
inline constexpr int IDB_PNG_CLOSE_HOVER = 216;
inline constexpr int IDB_PNG_CLOSE_PRESSED = 215;
inline constexpr int IDB_PNG_MIN = 220; // normal; hover 219, pressed 218
inline constexpr int IDB_PNG_MIN_HOVER = 219;
inline constexpr int IDB_PNG_MIN_PRESSED = 218;
inline constexpr int IDB_PNG_XIUGAI = 221;      // 修改
inline constexpr int IDB_PNG_SHANCHU = 222;     // 删除
inline constexpr int IDB_PNG_XINZENG = 223;     // 新增
inline constexpr int IDB_PNG_QUXIAO = 225;      // 取消
inline constexpr int IDB_PNG_SHOUCANGJIA = 226; // 收藏夹
inline constexpr int IDB_PNG_CHAXUN = 227;      // 查询
inline constexpr int IDB_PNG_BAOCUN = 228;      // 保存
inline constexpr int IDB_PNG_JISHOURU = 229;    // 记收入
inline constexpr int IDB_PNG_TONGJI = 230;      // 统计
inline constexpr int IDB_PNG_JIZHICHU = 231;    // 记支出
inline constexpr int IDB_PNG_BACKUP = 232;      // 开始备份
inline constexpr int IDB_PNG_RESTORE = 233;     // 开始恢复
inline constexpr int IDB_PNG_CTRL = 234;        // the Ctrl key
inline constexpr int IDB_PNG_SCREEN1 = 235;     // a screen showing 1
inline constexpr int IDB_PNG_SCREEN2 = 236;     // a screen showing 2
inline constexpr int IDB_PNG_KEY1 = 237;
inline constexpr int IDB_PNG_KEY2 = 238;
inline constexpr int IDB_PNG_SHIFT = 239;
inline constexpr int IDB_PNG_FANXUAN = 241;  // 反选
inline constexpr int IDB_PNG_QUANXUAN = 242; // 全选
inline constexpr int IDB_PNG_DAOCHU = 243;   // 导出
inline constexpr int IDB_PNG_SEPARATOR = 244;
inline constexpr int IDB_PNG_QUANNIAN = 245;     // 全年
inline constexpr int IDB_PNG_BAOCUNTUPIAN = 246; // 保存图片
inline constexpr int IDB_PNG_HUANYUAN = 247;     // 还原
inline constexpr int IDB_PNG_QINGKONG = 248;     // 清空
inline constexpr int IDB_PNG_SEARCHBAR = 171;    // search bar background
inline constexpr int IDB_PNG_SEARCH = 173;       // search bar button
inline constexpr int IDB_PNG_BROWSE_FILE = 155;
inline constexpr int IDB_PNG_BROWSE_FOLDER = 156;
// search box faces (:/bmp/<n>.png): empty (magnifier) and with text (clear mark)
inline constexpr int IDB_SEARCH_EMPTY = 137;
inline constexpr int IDB_SEARCH_TEXT = 138;
// the frame's caption buttons and its eight navigation buttons, left to right
inline constexpr int IDC_FRAME_CLOSE = 1;
inline constexpr int IDC_FRAME_MINIMIZE = 4;
inline constexpr int IDC_NAV_MEMO = 10;        // 记事
inline constexpr int IDC_NAV_ADDRESSBOOK = 11; // 人脉
inline constexpr int IDC_NAV_JIZHANG = 12;     // 记账
inline constexpr int IDC_NAV_SHOP = 13;        // 购物: starts Cartwyn, shows no page
inline constexpr int IDC_NAV_WEB = 14;         // 网址
inline constexpr int IDC_NAV_TOOL = 15;        // 工具
inline constexpr int IDC_NAV_SET = 16;         // 设置
inline constexpr int IDC_NAV_ABOUT = 17;       // 关于
// the containers' tab control
inline constexpr int IDC_TAB = 3001;
inline constexpr int IDC_CONTAINER_PLACEHOLDER = 1066;
inline constexpr int IDC_PAGE_FIRST = 3010;
inline constexpr int IDC_PAGE_SECOND = 3011;
inline constexpr int IDC_PAGE_THIRD = 3012;
// tray menu commands
inline constexpr int ID_TRAY_SHOW = 32796;
inline constexpr int ID_TRAY_MAIN_DESKTOP = 32799;
inline constexpr int ID_TRAY_SECOND_DESKTOP = 32800;
inline constexpr int ID_TRAY_UPGRADE = 32802;
inline constexpr int ID_TRAY_EXIT = 32792;
// message from a search box's clear mark to its page
inline constexpr int WM_SEARCH_CLEAR = 4024;
} // namespace kid

// Bookkeeping: journal page (317), entry dialogs, items page (319) and its dialogs
namespace kid {
inline constexpr int IDD_DLG_ZIJINLIUSHUI_SHOURU = 326;         // 新增收入
inline constexpr int IDD_DLG_ZIJINLIUSHUI_ZHICHU = 327;         // 新增支出
inline constexpr int IDD_DLG_ZIJINLIUSHUI_SHOURU_CHANGE = 3138; // 修改
inline constexpr int IDD_DLG_PROJECT_NEW = 332;                 // 新增项目
inline constexpr int IDD_DLG_PROJECT_CHANGE = 3137;             // 修改项目
inline constexpr int IDD_DLG_BILL_IMPORT = 3170;                // 导入账单
inline constexpr int IDC_BOOK_GRID = 1234;
// journal page
inline constexpr int IDC_ZJLS_NEW_INCOME = 1006;
inline constexpr int IDC_ZJLS_NEW_EXPENSE = 1005;
inline constexpr int IDC_ZJLS_DATE_LABEL = 1075;
inline constexpr int IDC_ZJLS_PRESET = 1020;
inline constexpr int IDC_ZJLS_FROM = 1046;
inline constexpr int IDC_ZJLS_TO_LABEL = 1076;
inline constexpr int IDC_ZJLS_TO = 1047;
inline constexpr int IDC_ZJLS_QUERY = 1000;
inline constexpr int IDC_ZJLS_EXPORT = 1097;
inline constexpr int IDC_ZJLS_EDIT = 1041;
inline constexpr int IDC_ZJLS_DELETE = 1042;
inline constexpr int IDC_ZJLS_INCOME_LABEL = 1077;
inline constexpr int IDC_ZJLS_INCOME_TOTAL = 1022;
inline constexpr int IDC_ZJLS_EXPENSE_LABEL = 1078;
inline constexpr int IDC_ZJLS_EXPENSE_TOTAL = 1023;
inline constexpr int IDC_ZJLS_PROFIT_LABEL = 1079;
inline constexpr int IDC_ZJLS_PROFIT = 1024;
inline constexpr int IDC_ZJLS_TOTALS = 1093;
inline constexpr int IDC_ZJLS_IMPORT = 1099;
// bill import dialog
inline constexpr int IDC_IMPORT_PATH = 1201;
inline constexpr int IDC_IMPORT_BROWSE = 1202;
inline constexpr int IDC_IMPORT_READ = 1203;
inline constexpr int IDC_IMPORT_SUMMARY = 1204;
inline constexpr int IDC_IMPORT_DEFAULT_INCOME = 1205;
inline constexpr int IDC_IMPORT_DEFAULT_EXPENSE = 1206;
inline constexpr int IDC_IMPORT_PREVIEW = 1207;
// entry dialogs
inline constexpr int IDC_ENTRY_ITEM = 1037;
inline constexpr int IDC_ENTRY_DATE = 1038;
inline constexpr int IDC_ENTRY_COMPANY = 1032;
inline constexpr int IDC_ENTRY_AMOUNT = 1023;
inline constexpr int IDC_ENTRY_REMARK = 1030;
inline constexpr int IDC_ENTRY_AMOUNT_LABEL = 1065;
inline constexpr int IDC_ENTRY_ITEM_LABEL = 1066;
inline constexpr int IDC_BOOK_SAVE = 1010;
inline constexpr int IDC_BOOK_CANCEL = 1001;
// items page and dialogs
inline constexpr int IDC_PROJECT_ALL = 1060;
inline constexpr int IDC_PROJECT_INCOME = 1061;
inline constexpr int IDC_PROJECT_EXPENSE = 1062;
inline constexpr int IDC_PROJECT_NEW = 1000;
inline constexpr int IDC_PROJECT_EDIT = 1041;
inline constexpr int IDC_PROJECT_DELETE = 1042;
inline constexpr int IDC_PROJECT_NAME = 1063;
inline constexpr int IDC_PROJECT_KIND = 1050;
inline constexpr int IDC_PROJECT_NOTE = 1064;
// chart page (3161)
inline constexpr int IDC_TJT_YEAR_LABEL = 1110;
inline constexpr int IDC_TJT_YEAR = 1111;
inline constexpr int IDC_TJT_SCOPE = 1112; // 全年 or the month clicked
inline constexpr int IDC_TJT_WHOLE_YEAR = 1113;
inline constexpr int IDC_TJT_SAVE = 1114;
inline constexpr int IDC_TJT_CHARTS = 1115; // the area saved as a picture
inline constexpr int IDC_TJT_MONTHLY = 1116;
inline constexpr int IDC_TJT_EXPENSE_ITEMS = 1117;
inline constexpr int IDC_TJT_INCOME_ITEMS = 1118;
inline constexpr int IDC_TJT_INCOME_LABEL = 1119;
inline constexpr int IDC_TJT_INCOME_TOTAL = 1120;
inline constexpr int IDC_TJT_EXPENSE_LABEL = 1121;
inline constexpr int IDC_TJT_EXPENSE_TOTAL = 1122;
inline constexpr int IDC_TJT_PROFIT_LABEL = 1123;
inline constexpr int IDC_TJT_PROFIT = 1124;
} // namespace kid

// Organiser: notes (136), contacts (137), web sites (3145), navigation (3160),
// their grids, category lists, add/edit dialogs and the web-site import
namespace kid {
inline constexpr int IDD_DLG_MEMO_ADD = 152;            // 新增记事
inline constexpr int IDD_DLG_MEMO_CHANGE = 3141;        // 修改记事
inline constexpr int IDD_DLG_ADDRESSBOOK_ADD = 142;     // 新增联系人
inline constexpr int IDD_DLG_ADDRESSBOOK_CHANGE = 3140; // 修改联系人
inline constexpr int IDD_DLG_WEBSITE_ADD = 3146;        // 新增网址
inline constexpr int IDD_DLG_WEBSITE_CHANGE = 3147;     // 修改网址
inline constexpr int IDD_DLG_WEBSITE_IMPORT = 3153;     // 导入网址
// pages
inline constexpr int IDC_ORG_NEW = 1000;
inline constexpr int IDC_ORG_IMPORT = 1001; // web sites: 收藏夹
inline constexpr int IDC_ORG_SEARCH_KIND = 1002;
inline constexpr int IDC_ORG_SEARCH = 1003;
inline constexpr int IDC_ORG_EXPORT = 1097; // contacts: 导出
inline constexpr int IDC_ORG_EDIT = 1041;
inline constexpr int IDC_ORG_DELETE = 1042;
inline constexpr int IDC_ORG_CATEGORY_LIST = 1091;
inline constexpr int IDC_ORG_GRID = 1234;
// web sites: the hidden search bar
inline constexpr int IDC_WEB_SEARCH_TEXT = 1037;
inline constexpr int IDC_WEB_CHECK_GOOGLE = 1053;
inline constexpr int IDC_WEB_CHECK_BAIDU = 1054;
inline constexpr int IDC_WEB_CHECK_SOGOU = 1055;
inline constexpr int IDC_WEB_CHECK_YOUDAO = 1056;
inline constexpr int IDC_WEB_SEARCH_GO = 1063;
// navigation page: the browser
inline constexpr int IDC_NAV_BROWSER = 1103;
// add/edit dialogs
inline constexpr int IDC_MEMO_TIME = 1013;
inline constexpr int IDC_MEMO_TITLE = 1014;
inline constexpr int IDC_MEMO_CONTENT = 1012;
inline constexpr int IDC_REC_NAME = 1006;
inline constexpr int IDC_REC_TEL = 1007;
inline constexpr int IDC_REC_ADDRESS = 1008;
inline constexpr int IDC_REC_REMARK = 1009;
inline constexpr int IDC_REC_CATEGORY = 1098;
inline constexpr int IDC_REC_SAVE = 1010;
inline constexpr int IDC_REC_CANCEL = 1001;
// web-site import
inline constexpr int IDC_IMPORT_LIST = 1076;
inline constexpr int IDC_IMPORT_SELECT_ALL = 1097;
inline constexpr int IDC_IMPORT_INVERSE = 1093;
// grid button cells
inline constexpr int IDC_GRID_BUTTON_EDIT = 299;
inline constexpr int IDC_GRID_BUTTON_DELETE = 300;
inline constexpr int IDC_GRID_BUTTON_OPEN = 301;
} // namespace kid

// ---- desktop tools: workspace page, odometer displays, hotkey identifiers
namespace kid {
inline constexpr int IDC_BTN_DESKTOP_MAIN = 1097;
inline constexpr int IDC_BTN_DESKTOP_SECOND = 1093;
inline constexpr int IDC_PIC_MAIN_CTRL = 1021;
inline constexpr int IDC_PIC_MAIN_SEP1 = 1028;
inline constexpr int IDC_PIC_MAIN_SHIFT = 1022;
inline constexpr int IDC_PIC_MAIN_SEP2 = 1027;
inline constexpr int IDC_PIC_MAIN_KEY = 1075;
inline constexpr int IDC_PIC_SECOND_CTRL = 1024;
inline constexpr int IDC_PIC_SECOND_SEP1 = 1026;
inline constexpr int IDC_PIC_SECOND_SHIFT = 1025;
inline constexpr int IDC_PIC_SECOND_SEP2 = 1023;
inline constexpr int IDC_PIC_SECOND_KEY = 1076;
inline constexpr int IDC_LED_KEYBOARD = 1100;
inline constexpr int IDC_LED_LBUTTON = 1101;
inline constexpr int IDC_LED_RBUTTON = 1102;
inline constexpr int HOTKEY_DESKTOP_BASE = 52000; // plus the workspace's position
// the bin (回收站), a page of the tools container
inline constexpr int IDD_DLG_RECYCLE_BIN = 3400;
inline constexpr int IDC_BIN_KIND = 3401;    // kind shown: 全部, 资金流水, 记事...
inline constexpr int IDC_BIN_LIST = 3402;    // the entries
inline constexpr int IDC_BIN_RESTORE = 3403; // 还原
inline constexpr int IDC_BIN_EMPTY = 3404;   // 清空回收站
inline constexpr int IDC_BIN_NOTE = 3405;    // how long entries stay
// the line of a page that says what Ctrl+Z / Ctrl+Shift+Z did
inline constexpr int IDC_UNDO_NOTE = 3406;
// the journal page's text filter (company, item, remark)
inline constexpr int IDC_JOURNAL_FIND = 3407;
} // namespace kid
