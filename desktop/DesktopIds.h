// Numbers of the desktop tools: the workspace page's controls,
// the odometer's displays and the hotkey identifiers.
#pragma once

#include "KestrovaIds.h"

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
inline constexpr int HOTKEY_SHOW_HIDE = 52010;
} // namespace kid
