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

// Icons and menus
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDR_MENU_TRAY = 166;
} // namespace kid
